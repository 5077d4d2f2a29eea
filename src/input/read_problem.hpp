// How READ ends a run on an input it cannot read: the problem line, then
// "Stopped in Read" on the log and the screen.
#pragma once

#include "textio/units.hpp"

namespace varnock {

/// "  Stopped in Read, see *.log" on the log and the screen; the run ends.
[[noreturn]] void stopped_in_read(textio::Units& u);

/// "  Read; Problem reading file " and the unit on the log and the screen, then
/// the stop lines.
[[noreturn]] void read_problem(textio::Units& u, int unit_no);

}  // namespace varnock
