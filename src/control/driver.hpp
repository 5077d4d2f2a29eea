// The program driver: one run from the banner to the completion summary.
#pragma once

#include <string>
#include <vector>

#include "control/run_state.hpp"
#include "textio/units.hpp"

namespace varnock {

/// Options of the command line beyond those of the response file.
struct RunOptions {
  bool report = false;  // --report: also write the run report, *run*.html
};

/// Runs the program with its command-line arguments (without argv[0]) and
/// returns the exit status.
int run_program(const std::vector<std::string>& args);
int run_program(int argc, char** argv);

/// Ends the run after a problem the driver's own stages reported: the common
/// end line, then the stop.
[[noreturn]] void driver_stop(textio::Units& u);

/// The run itself, on a unit table the caller owns and closes. Ends normally
/// on completion; every other end comes as a RunStop.
void varnock_main(textio::Units& u, RunState& st, const std::vector<std::string>& args,
                  const RunOptions& options = {});

}  // namespace varnock
