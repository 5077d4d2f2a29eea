// Sizing: the header counts the inputs state themselves, the count section of
// the control file, the dimension report, and the storage of every array.
#pragma once

#include "control/run_state.hpp"
#include "input/model.hpp"
#include "textio/units.hpp"

namespace varnock {

/// Reads the header counts (M&I, ET, conductivity) and the control-file
/// counts, reports the dimensions, sizes the data arrays and reports the
/// storage they take.
void alloc(textio::Units& u, RunState& st, InputModel& model);

}  // namespace varnock
