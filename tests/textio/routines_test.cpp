/*
 * Tests the text layer's free routines on files made in a fresh temporary folder. The routines
 * covered skip leading '#' comment records, give month lengths, swap a file extension, cut a field
 * at a double blank, check a data period and report timing. Most tests open units on a Units
 * object and call a routine. They then read the log or fort.99 back line by line and compare exact
 * text. For that reason each test closes its units, or lets the Units go out of scope, before
 * reading any output.
 */
#include "textio/routines.hpp"

#include <gtest/gtest.h>

#include "test_util.hpp"
#include "textio/stop.hpp"

namespace varnock::textio {
namespace {

using varnock::testing::read_file;
using varnock::testing::TempDir;
using varnock::testing::write_file;

const Format kA20{"(A20)"};

// Reads one record as A20 into a 20-character string and returns it with trailing blanks trimmed.
// Any status other than ok, end of file included, gives "<eof>", so each expectation compares a
// single string.
std::string next_line(Units& u, int unit_no) {
  FString<20> s;
  return u.read(unit_no, kA20, s) == ReadStatus::ok ? std::string(s.trimmed()) : "<eof>";
}

TEST(Skipn, SkipsLeadingCommentsOnly) {
  TempDir dir;
  // a.txt has three comment lines, one with no blank after '#', then a data line, then a '#' line
  // after the data; b.txt starts with data, so skipn must leave it where it is.
  write_file("a.txt", "# one\n# two\n#three\nline 4\n# not skipped\n");
  write_file("b.txt", "data first\n# comment\n");
  Units u;
  ASSERT_TRUE(u.open_old(30, "a.txt"));
  ASSERT_TRUE(u.open_old(31, "b.txt"));
  skipn(u, 30);
  EXPECT_EQ(next_line(u, 30), "line 4");
  skipn(u, 31);
  EXPECT_EQ(next_line(u, 31), "data first");
  // A "#" line after the data is data to the reader that meets it...
  EXPECT_EQ(next_line(u, 30), "# not skipped");
  // ...unless skipn is called before it.
  skipn(u, 31);
  // After "data first" only the comment record is left; skipn steps over it, so the next read
  // meets end of file.
  EXPECT_EQ(next_line(u, 31), "<eof>");
}

TEST(Skipn, EndOfFileIsReportedOnUnit99AndLeftToTheCaller) {
  TempDir dir;
  write_file("empty.txt", "");
  {
    // Scoped so the destructor closes fort.99 before the file is read back below.
    Units u;
    ASSERT_TRUE(u.open_old(30, "empty.txt"));
    skipn(u, 30);
    EXPECT_EQ(next_line(u, 30), "<eof>");
  }
  // skipn writes exactly three lines to unit 99; the name field of the second line is padded with
  // 243 blanks before "N/A".
  const auto lines = varnock::testing::lines_of(read_file("fort.99"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "  Skipn; End of file #   30 encountered");
  EXPECT_EQ(lines[1], "    File name: " + std::string(243, ' ') + "N/A, in skipn");
  EXPECT_EQ(lines[2], "    May be OK if a dummy file read");
}

TEST(DaysMon, FebruaryHasAQuarterDayAndMonthZeroIsDecember) {
  struct Case {
    std::int32_t month, after;
    float days;
  };
  // Each case gives the month passed in, the value the variable holds afterwards, and the days
  // returned. "after" equals "month" in every case, so daysmon is checked not to rewrite its
  // argument, even for 0, 13 and -3.
  const Case cases[] = {{0, 12, 31.0f}, {1, 1, 31.0f}, {2, 2, 28.25f}, {4, 4, 30.0f}, {6, 6, 30.0f},
                        {9, 9, 30.0f},  {11, 11, 30.0f}, {12, 12, 31.0f}, {13, 13, 31.0f}, {-3, -3, 31.0f}};
  float year = 0;
  for (const Case& c : cases) {
    std::int32_t m = c.month;
    EXPECT_EQ(daysmon(m), c.days) << c.month;
    EXPECT_EQ(m, c.after);
  }
  // Summing months 1 to 12 gives 7 months of 31 (217), 4 of 30 (120) and February's 28.25, so 217
  // + 120 + 28.25 = 365.25.
  for (std::int32_t m = 1; m <= 12; ++m) {
    std::int32_t mm = m;
    year += daysmon(mm);
  }
  EXPECT_EQ(year, 365.25f);
}

TEST(AddExt, StopsAtTheFirstBlankOrPeriod) {
  // The name is cut at the first blank or period and the extension is added after a period. "my
  // run.rsp" stops at its blank and gives "my.log". ".\\run.rsp" and "../a/b.rsp" stop at their
  // leading period and give ".log" and ".chk".
  EXPECT_EQ(addext(127, "model.rsp", "log"), "model.log");
  EXPECT_EQ(addext(127, "run1", "out"), "run1.out");
  EXPECT_EQ(addext(127, "my run.rsp", "log"), "my.log");
  EXPECT_EQ(addext(127, ".\\run.rsp", "log"), ".log");
  EXPECT_EQ(addext(127, "../a/b.rsp", "chk"), ".chk");
  EXPECT_EQ(addext(127, "dir/model.v2.rsp", "rch"), "dir/model.rch");
  EXPECT_EQ(addext(5, "abcdefgh", "log"), "abcde");  // no blank or period within n
}

TEST(CutDbl, CutsAtTheFirstPairOfBlanks) {
  // cutdbl blanks the field from its first pair of blanks to the end: "North  Bdr" keeps "North"
  // padded to 10. "North Bdry" has only single blanks and is unchanged.
  FString<10> a("North  Bdr");
  cutdbl(10, a.data(), 10);
  EXPECT_EQ(a.view(), "North     ");
  FString<10> b("North Bdry");
  cutdbl(10, b.data(), 10);
  EXPECT_EQ(b.view(), "North Bdry");
}

TEST(ChkTime, PassesWhenTheDataCoverThePeriodAndStopsOtherwise) {
  TempDir dir;
  Units u;
  ASSERT_TRUE(u.open_new(101, "t.log"));
  // This call's years cover 1950-2005 exactly, so it only logs an OK block. The next two calls
  // start a year late or end a year early; each logs a problem block and throws RunStop.
  chktime(u, 101, 1950, 2005, 1950, 2005, "Cu_Data");
  EXPECT_THROW(chktime(u, 101, 1950, 2005, 1951, 2005, "Cu_Data"), RunStop);
  EXPECT_THROW(chktime(u, 101, 1950, 2005, 1950, 2004, "Cu_Data"), RunStop);
  u.close_all();
  const auto lines = varnock::testing::lines_of(read_file("t.log"));
  // The indices follow the log's fixed block layout: the OK header at 1 with its years at 3 and 4,
  // the first failure's header at 7 with its begin years at 9, and its stop line at 12.
  ASSERT_GE(lines.size(), 13u);
  EXPECT_EQ(lines[1], "  ChkTime; Cu_Data         ");
  EXPECT_EQ(lines[2], "    Data provided is OK with the POR selected");
  EXPECT_EQ(lines[3], "    POR Begin:  1950 Min Year Provided:  1950");
  EXPECT_EQ(lines[4], "    POR End:    2005 Max Year Provided:  2005");
  EXPECT_EQ(lines[7], "  ChkTime; Problem for FILE TYPE (not name); Cu_Data         ");
  EXPECT_EQ(lines[9], "    POR Begin:  1950 Min Year Provided:  1951");
  EXPECT_EQ(lines[12], "  Stopped in ChkTime");
}

// The stop names the input the years were read from: its last record read.
TEST(ChkTime, StopNamesTheFileReadLastAndItsLastRecord) {
  TempDir dir;
  write_file("mi.dat", " 1 1\n W1 1 1 1 1 1\n 1951 1 2 3 4 5 6 7 8 9 10 11 12\n");
  Units u;
  ASSERT_TRUE(u.open_new(101, "t.log"));
  ASSERT_TRUE(u.open_old(80, "mi.dat"));
  std::string_view rec;
  // Reads every record so the unit's last read meets end of file after record 3; chktime then
  // quotes that record in its stop note.
  while (u.next_record(80, rec)) {
  }
  EXPECT_THROW(chktime(u, 101, 1950, 2005, 1951, 1951, "M&I_Pumping"), RunStop);
  u.close_all();
  const auto lines = varnock::testing::lines_of(read_file("t.log"));
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[1], "  ChkTime; Problem for FILE TYPE (not name); M&I_Pumping     ");
  EXPECT_EQ(lines[5], "    Note solution may be add more data or a bad file name");
  EXPECT_EQ(lines[6], "           File mi.dat (unit 80): end of file after record 3: "
                      "\" 1951 1 2 3 4 5 6 7 8 9 10 11 12\"");
  EXPECT_EQ(lines[7], "  Stopped in ChkTime");
}

TEST(DatTim2, ReportsMinutesPerYearOverTheYearsGiven) {
  TempDir dir;
  Units u;
  ASSERT_TRUE(u.open_new(101, "t.log"));
  // With a report flag of 0 nothing is written and the current time of day is returned in hours,
  // so it lies in [0, 24). That is also why 1.5 minutes is passed below as 1.5/60.
  const float now = dattim2(u, 101, 0.0f, 1, 0);  // no report
  EXPECT_GE(now, 0.0f);
  EXPECT_LT(now, 24.0f);
  // A start 1.5 minutes earlier over 3 years: 90 s, 1.5 min, 0.5 min/year
  // (to the second the clock reads, so allow the run's own second or two).
  dattim2(u, 101, now - 1.5f / 60.0f, 3, 1);
  u.close_all();
  const auto lines = varnock::testing::lines_of(read_file("t.log"));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "  DatTim2; Time to Process     3 Years of Data:");
  // Each value line has 12 leading characters ("          = ") and then an 8-character number
  // field, so substr(12, 8) takes the number.
  const double secs = std::stod(lines[2].substr(12, 8));
  const double mins = std::stod(lines[3].substr(12, 8));
  const double per_year = std::stod(lines[4].substr(12, 8));
  EXPECT_NEAR(secs, 90.0, 2.1);
  EXPECT_NEAR(mins, secs / 60.0, 0.001);
  EXPECT_NEAR(per_year, mins / 3.0, 0.001);
  EXPECT_EQ(lines[2].substr(0, 12), "          = ");
  EXPECT_EQ(lines[2].substr(20), " seconds");
  EXPECT_EQ(lines[4].substr(20), " minutes/year");
}

}  // namespace
}  // namespace varnock::textio
