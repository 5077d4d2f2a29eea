// Counting the lines of the check file and the log that mention a warning or a problem.
#include <gtest/gtest.h>

#include "report/page.hpp"
#include "test_util.hpp"

namespace varnock::report {
namespace {

using testing::TempDir;
using testing::write_file;

TEST(Markers, LinesWithAWarningOrAProblemCaseIgnored) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string text;
    std::int64_t warnings, problems;
  };
  const std::string numbers(200000, '7');  // a long run of figures with no line in it
  const Case cases[] = {
      {"mixed.log",
       "  Pump; Warning no active wells\n"
       " 0.12345E+01 0.2E-03\n"
       "WARNING in capitals, twice: warning\n"
       "  Varnock; Problem see *.log file\n"
       "a warning and a problem on one line\n"
       "no marker here, only an error\n"
       "last line without its newline: PROBLEM",
       3, 3},
      {"numbers.log", numbers + "\n" + numbers + " warning\n" + numbers, 1, 0},
      // A word cut by the end of a line is not the word.
      {"split.log", "warn\ning\nprob\r\nlem\n", 0, 0},
      {"empty.log", "", 0, 0},
  };
  for (const Case& c : cases) {
    write_file(dir.path() / c.name, c.text);
    const MarkerCounts n = count_markers((dir.path() / c.name).string());
    EXPECT_EQ(n.warnings, c.warnings) << c.name;
    EXPECT_EQ(n.problems, c.problems) << c.name;
  }
  const MarkerCounts missing = count_markers((dir.path() / "missing.log").string());
  EXPECT_EQ(missing.warnings, -1);
  EXPECT_EQ(missing.problems, -1);
}

}  // namespace
}  // namespace varnock::report
