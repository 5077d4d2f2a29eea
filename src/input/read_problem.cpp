/*
 * Ends the run when input cannot be read. Every path writes its own problem lines to the log and
 * the screen, then goes through stop_lines, which adds the closing line on both and calls
 * stop_run. check_cell returns quietly for a cell in the grid and otherwise adds its own line
 * before handing off to read_problem.
 */
#include "input/read_problem.hpp"

#include <string>

#include "control/run_state.hpp"
#include "textio/stop.hpp"

namespace varnock {

namespace {

[[noreturn]] void stop_lines(textio::Units& u) {
  for (const int to : {unit::log, textio::kScreen}) u.print(to, "  Stopped in Read, see *.log");
  stop_run();
}

}  // namespace

void stopped_in_read(textio::Units& u) {
  // Written only when non-empty, so an empty note adds no line.
  const std::string where = u.last_input_note(false);
  if (!where.empty())
    for (const int to : {unit::log, textio::kScreen}) u.write_line(to, where);
  stop_lines(u);
}

void read_problem(textio::Units& u, int unit_no) {
  const std::string where = u.record_note(unit_no);
  for (const int to : {unit::log, textio::kScreen}) {
    u.print(to, "  Read; Problem reading file ", unit_no);
    u.write_line(to, where);
  }
  stop_lines(u);
}

void check_cell(textio::Units& u, const RunState& st, int unit_no, std::int32_t lay, std::int32_t row,
                std::int32_t col) {
  // Inclusive 1-based bounds: layer 0 or layer nlay+1 fails.
  if (lay >= 1 && lay <= st.nlay && row >= 1 && row <= st.nrow && col >= 1 && col <= st.ncol) return;
  const auto record = static_cast<std::int32_t>(u.record_number(unit_no));
  static const textio::Format kOutside{
      "('  Read; Problem cell outside the grid in file ',I4,', record ',I8,': layer ',I5,', row ',I5,', column ',I5)"};
  for (const int to : {unit::log, textio::kScreen}) u.write(to, kOutside, unit_no, record, lay, row, col);
  read_problem(u, unit_no);
}

}  // namespace varnock
