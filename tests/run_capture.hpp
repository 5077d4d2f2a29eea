// Running a stage or reader inside a test: what it writes to the screen, and
// whether it ended the run.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "textio/stop.hpp"
#include "textio/units.hpp"

namespace varnock::testing {

/// Runs `f`, which must stop the run with status `want`; returns what went to
/// the screen, and what went to standard error in `err` when asked. `r.u` is
/// the run's unit table (flushed before the streams are read).
template <class Run>
std::string expect_stop(Run& r, const std::function<void()>& f, ExitStatus want = ExitStatus::problem,
                        std::string* err = nullptr) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  ExitStatus got = ExitStatus::success;
  try {
    f();
    ADD_FAILURE() << "the run went on";
  } catch (const RunStop& s) {
    got = s.status;
  }
  r.u.flush_all();
  const std::string errors = ::testing::internal::GetCapturedStderr();
  if (err != nullptr) *err = errors;
  const std::string screen = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(got, want);
  return screen;
}

/// Runs `f`, which must finish; returns what went to the screen.
template <class Run>
std::string screen_of(Run& r, const std::function<void()>& f) {
  ::testing::internal::CaptureStdout();
  bool stopped = false;
  try {
    f();
  } catch (const RunStop&) {
    stopped = true;
  }
  r.u.flush(textio::kScreen);
  const std::string screen = ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(stopped) << "the run stopped:\n" << screen;
  return screen;
}

/// True when some record of `lines` equals `text`.
inline bool has_line(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

}  // namespace varnock::testing
