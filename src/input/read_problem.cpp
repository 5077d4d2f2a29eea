#include "input/read_problem.hpp"

#include "control/run_state.hpp"
#include "textio/stop.hpp"

namespace varnock {

void stopped_in_read(textio::Units& u) {
  for (const int to : {unit::log, textio::kScreen}) u.print(to, "  Stopped in Read, see *.log");
  stop_run();
}

void read_problem(textio::Units& u, int unit_no) {
  for (const int to : {unit::log, textio::kScreen}) u.print(to, "  Read; Problem reading file ", unit_no);
  stopped_in_read(u);
}

}  // namespace varnock
