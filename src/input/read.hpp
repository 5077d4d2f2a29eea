// READ: every input of the run, read once, in a fixed order.
#pragma once

#include "control/run_state.hpp"
#include "input/model.hpp"
#include "textio/units.hpp"

namespace varnock {

/// The grid and cell data, then the other inputs the switches call for. The
/// driver reads the table section of the control file just before.
void read_input(textio::Units& u, const RunState& st, InputModel& model);

}  // namespace varnock
