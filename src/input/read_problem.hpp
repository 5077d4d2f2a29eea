// How READ ends a run on an input it cannot read: the problem line, then
// "Stopped in Read" on the log and the screen.
#pragma once

#include <cstdint>

#include "textio/units.hpp"

namespace varnock {
struct RunState;
}

namespace varnock {

/// After a reader's own problem lines: the file read last (while it is still
/// open), its last record and that record's text (Units::record_note), then
/// "  Stopped in Read, see *.log", on the log and the screen; the run ends.
[[noreturn]] void stopped_in_read(textio::Units& u);

/// "  Read; Problem reading file " and the unit on the log and the screen,
/// each followed by a line naming the file, the record read last and its
/// text (Units::record_note), then the stop lines.
[[noreturn]] void read_problem(textio::Units& u, int unit_no);

/// A model cell read from unit_no must lie in the grid: otherwise the log and
/// the screen get "  Read; Problem cell outside the grid in file N, record R:
/// layer L, row I, column J" and the run ends as read_problem does.
void check_cell(textio::Units& u, const RunState& st, int unit_no, std::int32_t lay, std::int32_t row,
                std::int32_t col);

}  // namespace varnock
