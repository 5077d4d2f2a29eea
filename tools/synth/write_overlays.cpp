#include "synth/writers.hpp"

namespace varnock::synth {

void write_overlays(const Scenario& s, Model& m) {
  (void)s;
  (void)m;
}

}  // namespace varnock::synth
