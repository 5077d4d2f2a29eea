// How a reader ends the run on a value it read but cannot use: a line that
// names the file, the record and the value, then READ's stop lines.
#pragma once

#include <string_view>

#include "textio/units.hpp"

namespace varnock {

/// The log and the screen get "  Read; Problem in file F (unit N), record R: "
/// followed by `what`, R being the record read last on the unit; the run then
/// ends as read_problem does (status 1).
[[noreturn]] void value_problem(textio::Units& u, int unit_no, std::string_view what);

}  // namespace varnock
