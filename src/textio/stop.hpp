// The one way a run ends early: a routine writes its messages, then calls
// stop_run(), which unwinds to main; main flushes and closes every unit.
#pragma once

namespace varnock {

/// Exit statuses of the program.
enum class ExitStatus : int {
  success = 0,     // completion, -version, --help
  problem = 1,     // a stop after a problem that a routine reported
  read_error = 2,  // a run-time read error that no reader tests for
  internal = 3,    // anything unexpected (out of memory, a bug)
};

/// Thrown by stop_run(); caught only in main.
struct RunStop {
  ExitStatus status;
};

[[noreturn]] inline void stop_run(ExitStatus status = ExitStatus::problem) { throw RunStop{status}; }

}  // namespace varnock
