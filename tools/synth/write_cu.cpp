#include "synth/writers.hpp"

namespace varnock::synth {

void write_cu(const Scenario& s, Model& m) {
  (void)s;
  (void)m;
}

}  // namespace varnock::synth
