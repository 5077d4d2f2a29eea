// Counting the lines of the check file and the log that mention a warning or a problem.
#include <gtest/gtest.h>

#include <algorithm>

#include "report/markers.hpp"
#include "test_util.hpp"
#include "textio/units.hpp"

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

// The counts of a text given in pieces of `piece` bytes (0: all at once).
MarkerCounts fed(std::string_view text, std::size_t piece) {
  LineCounter counter;
  if (piece == 0) piece = std::max<std::size_t>(text.size(), 1);
  for (std::size_t at = 0; at < text.size(); at += piece) counter.feed(text.substr(at, piece));
  return counter.counts();
}

TEST(LineCounter, SameCountsWhereverTheTextIsCut) {
  struct Case {
    const char* what;
    std::string text;
    std::int64_t warnings, problems;
  };
  const std::string numbers(100000, '7');
  const Case cases[] = {
      {"one of each", "a Warning\nno\nPROBLEM here\n", 1, 1},
      {"both on a line, the word twice", "warning, problem\nwarning WARNING\n", 2, 1},
      {"inside other words", "xwarningsx\nproblematic\n", 1, 1},
      {"cut by a newline", "warnin\ng prob\r\nlem\n", 0, 0},
      {"last line without its newline", "\n\nwarning\nproblem", 1, 1},
      // A line far longer than any piece, with the word in its middle.
      {"long line", numbers + "pRoBlEm" + numbers + "\n" + numbers + "warn ing\n", 0, 1},
      {"empty lines", "\n\n\n", 0, 0},
      {"nothing", "", 0, 0},
  };
  // Pieces of one byte cut the text at every place; 6, 7 and 8 bytes are
  // about the length of a word.
  for (const Case& c : cases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{6}, std::size_t{7},
                                    std::size_t{8}, std::size_t{4096}, std::size_t{0}}) {
      const MarkerCounts n = fed(c.text, piece);
      EXPECT_EQ(n.warnings, c.warnings) << c.what << ", pieces of " << piece;
      EXPECT_EQ(n.problems, c.problems) << c.what << ", pieces of " << piece;
    }
  }
}

// A log written through the unit table, held at first, then in pieces cut
// anywhere in a line: what the observer was shown is the file, and counts
// as the file read back does.
TEST(LineCounter, SeesEveryByteWrittenToAUnit) {
  TempDir dir;
  // 20,000 lines of about 60 bytes (1.2 MB, several blocks written out):
  // every 1000th mentions a warning, every 1500th a problem (both on line 0, 3000, ...).
  std::string text;
  std::int64_t warnings = 0, problems = 0;
  for (int i = 0; i < 20000; ++i) {
    text.append("  0.12345E+01  0.98765E-03  0.55555E+02  ").append(std::to_string(i));
    if (i % 1000 == 0) {
      text.append(" Pump; Warning no active wells");
      ++warnings;
    }
    if (i % 1500 == 0) {
      text.append(" Varnock; Problem see the log");
      ++problems;
    }
    text.push_back('\n');
  }
  ASSERT_EQ(warnings, 20);
  ASSERT_EQ(problems, 14);
  std::string seen;
  auto counter = std::make_shared<LineCounter>();
  {
    textio::Units u;
    ASSERT_TRUE(u.open_held(101, "run.log"));
    ASSERT_TRUE(u.observe(101, [&seen, counter](std::string_view block) {
      seen.append(block);
      counter->feed(block);
    }));
    // The first lines wait in memory until the held files are written out.
    const std::size_t early = 5000;
    u.write_text(101, std::string_view(text).substr(0, early));
    EXPECT_TRUE(seen.empty());
    u.release_held();
    // 997 bytes at a time: the blocks written out end anywhere in a line.
    for (std::size_t at = early; at < text.size(); at += 997)
      u.write_text(101, std::string_view(text).substr(at, 997));
    u.close(101);
    EXPECT_FALSE(u.observe(101, [](std::string_view) {}));  // closed
  }
  EXPECT_TRUE(seen == text);
  EXPECT_EQ(testing::read_file(dir.path() / "run.log"), text);
  EXPECT_EQ(counter->counts(), (MarkerCounts{20, 14}));
  EXPECT_EQ(count_markers((dir.path() / "run.log").string()), (MarkerCounts{20, 14}));
}

}  // namespace
}  // namespace varnock::report
