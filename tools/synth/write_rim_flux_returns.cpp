#include "synth/writers.hpp"

namespace varnock::synth {

void write_rim_flux_returns(const Scenario& s, Model& m) {
  (void)s;
  (void)m;
}

}  // namespace varnock::synth
