/*
 * Builds one problem line from the unit's escaped file name, its number, its last record and the
 * caller's text, writes it to the log and the screen, then ends the run through read_problem.
 */
#include "input/value_problem.hpp"

#include <string>

#include "control/run_state.hpp"
#include "input/read_problem.hpp"
#include "textio/escape.hpp"

namespace varnock {

void value_problem(textio::Units& u, int unit_no, std::string_view what) {
  std::string line = "  Read; Problem in file ";
  line.append(textio::escaped(u.name(unit_no))).append(" (unit ").append(std::to_string(unit_no)).append("), record ");
  line.append(std::to_string(u.record_number(unit_no))).append(": ").append(what);
  for (const int to : {unit::log, textio::kScreen}) u.write_line(to, line);
  read_problem(u, unit_no);
}

}  // namespace varnock
