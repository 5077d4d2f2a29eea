// A reader's run in a scratch folder: the log, listing and check file open on
// their units (and the echo files when detailed printout is on), a period of
// record, and helpers to place inputs and read outputs back.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/array.hpp"
#include "control/run_state.hpp"
#include "test_util.hpp"
#include "textio/units.hpp"

namespace varnock::testing {

struct ReaderRun {
  TempDir dir;
  textio::Units u;
  RunState st;
  PoolUsage usage;

  ReaderRun(std::int32_t iprin, std::int32_t first_year, std::int32_t last_year,
            std::initializer_list<std::pair<int, const char*>> echoes) {
    st.sw.iprin = iprin;
    // A grid large enough for every fixture's cells (tests of a grid reader set their own).
    st.nlay = 5;
    st.nrow = 1000;
    st.ncol = 1000;
    st.ctl.iyrbeg = first_year;
    st.ctl.iyrend = last_year;
    EXPECT_TRUE(u.open_new(unit::log, "run.log"));
    EXPECT_TRUE(u.open_new(unit::listing, "run.out"));
    EXPECT_TRUE(u.open_new(unit::check, "run.chk"));
    if (iprin == 1) {
      for (const auto& [unit_no, name] : echoes) {
        EXPECT_TRUE(u.open_new(unit_no, name));
      }
    }
  }
  /// Writes an input file and opens it on its unit.
  void input(int unit_no, const std::string& name, const std::string& text) {
    write_file(name, text);
    EXPECT_TRUE(u.open_old(unit_no, name));
  }
  /// The records of an output file as they stand now.
  std::vector<std::string> lines(const std::string& name) {
    u.flush_all();
    return lines_of(read_file(name));
  }
};

}  // namespace varnock::testing
