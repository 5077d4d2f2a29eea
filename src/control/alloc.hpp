// Sizing: the header counts the inputs state themselves, the count section of
// the control file, the dimension report, and the storage of every array.
#pragma once

#include <cstdint>
#include <string_view>

#include "control/run_state.hpp"
#include "input/model.hpp"
#include "textio/units.hpp"

namespace varnock {

/// Reads the header counts (M&I, ET, conductivity) and the control-file
/// counts, reports the dimensions, sizes the data arrays and reports the
/// storage they take.
void alloc(textio::Units& u, RunState& st, InputModel& model);

/// Ends the run on a count that cannot be right. The screen and the log get
/// "  Varnock; Problem in file F (unit N), record R: " with `value` (the field
/// and what it holds, "NSP = 0"), the record being the last one read on the
/// unit, then `why` on a line of its own; the run ends through the driver's
/// common end (status 1).
[[noreturn]] void count_problem(textio::Units& u, int unit_no, std::string_view value, std::string_view why);

/// The size in bytes of the file connected to `unit_no`: no file holds more
/// records than that. Unknown sizes read as the largest value.
std::uint64_t input_bytes(const textio::Units& u, int unit_no);

/// Ends the run (count_problem) when a count read from `unit_no` is
/// negative, or larger than the records that file `in` can hold, one byte
/// at least each. `field` names the count, `records` says what file `in`
/// holds for each ("a record for every stress period").
void check_count(textio::Units& u, int unit_no, std::string_view field, std::int64_t n, int in,
                 std::string_view records);

}  // namespace varnock
