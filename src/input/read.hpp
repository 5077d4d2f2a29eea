// READ: every input of the run, read once, in a fixed order.
#pragma once

#include "control/run_state.hpp"
#include "input/model.hpp"
#include "textio/units.hpp"

namespace varnock {

/// The table section of the control file, then the grid and cell data, then
/// the other inputs the switches call for.
void read_input(textio::Units& u, RunState& st, InputModel& model);

}  // namespace varnock
