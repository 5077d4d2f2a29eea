// Values no model can mean, and counts no file can hold. Each case runs the
// bundled example in a fresh folder with one value changed and checks that
// the run stops in the reader with status 1, names the file, the record and
// the value, never reports a completion, and leaves every input as it was.
// The values that look odd but have a meaning still run to completion.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <map>

#include "test_util.hpp"

namespace varnock {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;
using testing::contains;
using testing::copy_example;
using testing::snapshot;
namespace fs = std::filesystem;

const fs::path& kExample = testing::kExampleDir;



// One text replaced in one file of the example.
struct Edit {
  const char* file;
  std::string from, to;
};

void apply(const fs::path& dir, const Edit& e) {
  std::string text = read_file(dir / e.file);
  const std::size_t at = text.find(e.from);
  ASSERT_NE(at, std::string::npos) << e.file << ": " << e.from;
  text.replace(at, e.from.size(), e.to);
  write_file(dir / e.file, text);
}

// The switch record of the example's control file, and the same with the
// kriged method (Ippt 2) and sand dunes (ISand 1), under which the sand-dune
// file is read.
const std::string kSwitches = "    1    1    1    1    1    1    1    2    1    1    0    1    0    1    0    1\n";
const std::string kSandSwitches = "    1    1    1    1    1    1    1    2    1    1    1    2    0    1    0    1\n";

// The first stress-period record (record 28 of control.dat).
const std::string kPeriod1 = "      2000      2000         1         1\n";
std::string period(const char* by, const char* ey, const char* bm, const char* em) {
  auto f = [](const char* v) { return std::string(10 - std::string(v).size(), ' ').append(v); };
  return f(by) + f(ey) + f(bm) + f(em) + "\n";
}

struct Case {
  const char* what;
  std::vector<Edit> edits;
  std::vector<std::string> messages;     // on the screen (standard output and error) and in the log
  std::vector<std::string> screen_only{};  // on the screen alone
  std::vector<std::string> log_only{};     // in the log alone
};

// Records of the example's files and the same records made unreadable.
// canals.dat, record 6
const std::string kCanalCell = "           1          18          16     1097.00      0.7200";
const std::string kCanalCellX = "           1          18          1x     1097.00      0.7200";
// precip_zones.dat, record 5
const std::string kZoneCell = "           1                       4           9       29.36       1.000";
// The row field followed by ESC [2J (clear the screen), NUL and a byte that is
// no UTF-8: none of them may reach the terminal as it is.
const std::string kZoneCellHostile = std::string("           1              4\x1b[2J") + '\0' + "\xff" +
                                     "              9       29.36       1.000";
// mi_pumping.dat, record 6
const std::string kMiYear = " 2000 65.9 57.3 70 81.6 101.8 115.3 137.1 127.2 115.2 82.9 68.4 64.2";
const std::string kMiYearX = " 2000 65.9 5x.3 70 81.6 101.8 115.3 137.1 127.2 115.2 82.9 68.4 64.2";
const std::string kRimYear =  // rim_inflow.dat, record 13
    "      2000     144.0     160.7     228.6     380.2     711.1     794.7     462.9     252.7     184.8     "
    "191.4     188.5     145.0";
const std::string kRimYearX =
    "      2000     144.0     16O.7     228.6     380.2     711.1     794.7     462.9     252.7     184.8     "
    "191.4     188.5     145.0";

struct Outcome {
  int status;
  std::string screen, log;
};

Outcome run_case(const fs::path& dir) {
  const testing::RunResult r = testing::run_binary(VARNOCK_BINARY, {"model.rsp"}, dir);
  return {r.status, r.out + r.err, read_file(dir / "model.log")};
}

TEST(InvalidValues, StopInTheirReaderNamingFileRecordAndValue) {
  const std::string ctl = "  Varnock; Problem in file control.dat (unit 15), record ";
  const std::string sp = "  Read; Problem in file control.dat (unit 15), record 28: stress period 1 ";
  const std::string negative = "           a count cannot be negative";
  const std::vector<Case> cases{
      // Stress periods.
      {"no stress period",
       {{"control.dat", "        24        12", "         0        12"}},
       {ctl + "18: NSP = 0\n", "           a run needs at least one stress period\n"}},
      {"a negative number of stress periods",
       {{"control.dat", "        24        12", "        -1        12"}},
       {ctl + "18: NSP = -1\n"}},
      {"a period beginning in month 0",
       {{"control.dat", kPeriod1, period("2000", "2000", "0", "1")}},
       {sp + "(2000 2000 0 1)\n", "           begins in month 0; a month is 1 to 12\n"}},
      {"a period ending in month 13",
       {{"control.dat", kPeriod1, period("2000", "2000", "1", "13")}},
       {sp + "(2000 2000 1 13)\n", "           ends in month 13; a month is 1 to 12\n"}},
      {"a period ending in month -4",
       {{"control.dat", kPeriod1, period("2000", "2000", "1", "-4")}},
       {sp + "(2000 2000 1 -4)\n", "           ends in month -4; a month is 1 to 12\n"}},
      {"a period ending the year before it begins",
       {{"control.dat", kPeriod1, period("2000", "1999", "1", "1")}},
       {sp + "(2000 1999 1 1)\n", "           ends in year 1999, before it begins in year 2000\n"}},
      {"a period of one year whose months run backwards",
       {{"control.dat", kPeriod1, period("2000", "2000", "3", "1")}},
       {sp + "(2000 2000 3 1)\n", "           runs from month 3 to month 1 of one year: it covers no month\n"}},
      // Negative counts.
      {"NCHP of -1",
       {{"control.dat", "#    NCHP\n        12", "#    NCHP\n        -1"}},
       {ctl + "26: NCHP = -1\n", negative}},
      {"NCC of -1", {{"control.dat", "#     NCC\n         3", "#     NCC\n        -1"}}, {ctl + "22: NCC = -1\n", negative}},
      {"NHK of -1",
       {{"conductivity.dat", "         2\n 1 2", "        -1\n 1 2"}},
       {"  Varnock; Problem in file conductivity.dat (unit 98), record 1: NHK = -1\n", negative}},
      {"NPTS of -1",
       {{"et_data.dat", " 4 5 5\n", " 4 5 -1\n"}},
       {"  Varnock; Problem in file et_data.dat (unit 60), record 5: NPTS = -1\n", negative}},
      {"NEZ of -1",
       {{"et_data.dat", " 4 5 5\n", " -1 5 5\n"}},
       {"  Varnock; Problem in file et_data.dat (unit 60), record 5: NEZ = -1\n", negative}},
      {"-1 flowing wells",
       {{"flowing_wells.dat", "           6\n", "          -1\n"}},
       {"  Varnock; Problem in file flowing_wells.dat (unit 95), record 2: NFW = -1\n", negative}},
      {"-1 boundary-flux records",
       {{"boundary_flux.dat", "\n 58 0", "\n -1 0"}},
       {"  Read; Problem in file boundary_flux.dat (unit 104), record 3: boundary records -1; a count cannot be "
        "negative\n"}},
      // Conductivity layers outside the model's layers 1..2.
      {"conductivity of model layer 0",
       {{"conductivity.dat", "         2\n 1 2", "         2\n 0 2"}},
       {"  Read; Problem in file conductivity.dat (unit 98), record 2: conductivity layer 1 is model layer 0; the "
        "model has layers 1 to 2\n"}},
      {"conductivity of model layer 3",
       {{"conductivity.dat", "         2\n 1 2", "         2\n 1 3"}},
       {"  Read; Problem in file conductivity.dat (unit 98), record 2: conductivity layer 2 is model layer 3; the "
        "model has layers 1 to 2\n"}},
      // Cells outside the 20 x 30 grid.
      {"a well moved to row 99",
       {{"well_adjust.dat", " WD01070 01070P002 2 3 20 2 3 19", " WD01070 01070P002 2 3 20 2 99 19"}},
       {"  Read; Problem in file well_adjust.dat (unit 111), record 4: well WD01070 of parcel 01070P002 moves to "
        "layer 2, row 99, column 19, outside the grid\n"}},
      {"a well moved to column 31",
       {{"well_adjust.dat", " CITY-PW03 99999 2 16 26 2 17 26", " CITY-PW03 99999 2 16 26 2 17 31"}},
       {"  Read; Problem in file well_adjust.dat (unit 111), record 6: well CITY-PW03 of parcel 99999 moves to "
        "layer 2, row 17, column 31, outside the grid\n"}},
      {"a sand-dune cell in row 99",
       {{"control.dat", kSwitches, kSandSwitches}, {"sand_dunes.dat", " 8 24 29.95", " 99 24 29.95"}},
       {"  Read; Problem in file sand_dunes.dat (unit 105), record 2: sand-dune cell at row 99, column 24 is "
        "outside the grid of 20 rows and 30 columns\n"}},
      {"a sand-dune cell in column -3",
       {{"control.dat", kSwitches, kSandSwitches}, {"sand_dunes.dat", " 8 25 15.28", " 8 -3 15.28"}},
       {"  Read; Problem in file sand_dunes.dat (unit 105), record 3: sand-dune cell at row 8, column -3 is "
        "outside the grid of 20 rows and 30 columns\n"}},
      {"a native-vegetation cell in row 99",
       {{"native_vegetation.dat", " 1 2 14 5.1 0.73", " 1 99 14 5.1 0.73"}},
       {"  Read; Problem cell outside the grid in file   55, record        4: layer     1, row    99, column    14"}},
      {"a sub-irrigated crop cell in row 99",
       {{"subirrigated_crop_01.dat", " 1 9 27 10.29 1", " 1 99 27 10.29 1"}},
       {"  Read; Problem cell outside the grid in file   52, record        4: layer     1, row    99, column    27"}},
      {"a flowing well in row 99",
       {{"flowing_wells.dat", " 2 8 19", " 2 99 19"}},
       {"  Read; Problem cell outside the grid in file   95, record        3: layer     2, row    99, column    19"}},
      {"a boundary-flux cell in row 99",
       {{"boundary_flux.dat", "         1         3         8    4623.9", "         1        99         8    4623.9"}},
       {"  Read; Problem cell outside the grid in file  104, record        6: layer     1, row    99, column     8"}},
      // Counts larger than their files: refused before anything is sized.
      {"NROW of 2147483647",
       {{"grid.dat", " 2 20 30\n", " 2 2147483647 30\n"}},
       {"  Varnock; Problem in file grid.dat (unit 10), record 1: NROW = 2147483647\n",
        "           file recharge_zones.dat (unit 113) has a record for every row, and its 1365 bytes cannot hold "
        "that many\n"}},
      {"NPTS of 2147483647",
       {{"et_data.dat", " 4 5 5\n", " 4 5 2147483647\n"}},
       {"  Varnock; Problem in file et_data.dat (unit 60), record 5: NPTS = 2147483647\n",
        // 759 bytes, and the 9 digits the edit adds.
        "           the file has a record for every point of the ET functions, and its 768 bytes cannot hold that "
        "many\n"}},
      {"NSP of 2147483647",
       {{"control.dat", "        24        12", "2147483647        12"}},
       {ctl + "18: NSP = 2147483647\n",
        "           the file has a record for every stress period, and its 3627 bytes cannot hold that many\n"}},
      {"rim inflow for 100000 years",
       {{"control.dat", "         3         2\n", "         3    100000\n"}},
       {ctl + "20: NRIMA x NRIMY = 300000\n",
        "           file rim_inflow.dat (unit 50) has a record for every year of every rim inflow area, and its 2535 "
        "bytes cannot hold that many\n"}},
      {"NHK of 100000",
       {{"conductivity.dat", "         2\n 1 2", "    100000\n 1 2"}},
       {"  Varnock; Problem in file conductivity.dat (unit 98), record 1: NHK = 100000\n",
        "           the file has a header for every conductivity layer, and its 6127 bytes cannot hold that many\n"}},
      // Records that do not read: the reader's problem line, then the file,
      // the record and its text (three comment records come first in each).
      {"cell record of the canal file with a letter in its column",
       {{"canals.dat", kCanalCell, kCanalCellX}},
       {"   Read; Problem reading file  20\n           File canals.dat (unit 20), record 6: \"" + kCanalCellX +
        "\"\n   Stopped in Read, see *.log\n"}},
      {"precipitation-zone cell with ESC, NUL and an invalid byte",
       {{"precip_zones.dat", kZoneCell, kZoneCellHostile}},
       {"   Read; Problem reading file  16\n           File precip_zones.dat (unit 16), record 5: "
        "\"           1              4\\x1b[2J\\x00\\xff              9       29.36       1.000\"\n"}},
      {"M&I pumping year record with a letter in a month",
       {{"mi_pumping.dat", kMiYear, kMiYearX}},
       {"   Read; Problem reading file  80\n           File mi_pumping.dat (unit 80), record 6: \"" + kMiYearX +
        "\"\n"}},
      // The screen and the log word the problem line each their own way.
      // Zone record, eight descriptions, then 2000 as record 13.
      {"rim inflow year with a letter: the reader's own problem line, then the file read last",
       {{"rim_inflow.dat", kRimYear, kRimYearX}},
       {"\n           File rim_inflow.dat (unit 50), record 13: \"" + kRimYearX +
        "\"\n   Stopped in Read, see *.log\n"},
       {"   Read; Problem reading file  50   Remember *.ctl reads the number of years\n"
        "           File rim_inflow.dat (unit 50), record 13: \"" + kRimYearX + "\"\n"},
       {"   Read; Problem reading Rim Inflow file  50   Remember *.ctl reads the number of years\n"
        "           File rim_inflow.dat (unit 50), record 13: \"" + kRimYearX + "\"\n"}},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    copy_example(dir.path());
    for (const Edit& e : c.edits) apply(dir.path(), e);
    const auto before = snapshot(dir.path());
    const Outcome o = run_case(dir.path());
    EXPECT_EQ(o.status, 1) << o.screen.substr(o.screen.size() > 3000 ? o.screen.size() - 3000 : 0);
    for (const std::string& m : c.messages) {
      EXPECT_TRUE(contains(o.screen, m)) << m;
      EXPECT_TRUE(contains(o.log, m)) << m;
    }
    for (const std::string& m : c.screen_only) EXPECT_TRUE(contains(o.screen, m)) << m;
    for (const std::string& m : c.log_only) EXPECT_TRUE(contains(o.log, m)) << m;
    EXPECT_FALSE(contains(o.screen, "Successful completion"));
    EXPECT_FALSE(contains(o.log, "Successful completion"));
    const auto after = snapshot(dir.path());
    for (const auto& [name, bytes] : before) {
      const auto it = after.find(name);
      ASSERT_NE(it, after.end()) << name;
      EXPECT_EQ(it->second, bytes) << name;
    }
  }
  // Not one of the runs above came near the gigabytes a count of 2^31 - 1
  // would have taken (ru_maxrss: the largest child waited for, in KiB).
  rusage ru{};
  ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &ru), 0);
  EXPECT_LT(ru.ru_maxrss, 2L * 1024 * 1024);
}

TEST(InvalidValues, ValuesWithAMeaningStillRun) {
  const std::vector<Case> cases{
      // November to February across two years: four months in a row for the
      // kriged method, nothing for the others; a real stress period either way.
      {"months 11 to 2 over two years", {{"control.dat", kPeriod1, period("2000", "2001", "11", "2")}}, {}},
      // A well in layer 0 with a row is moved to layer 1 and said so in the log.
      {"a well in layer 0",
       {{"wells.dat", "           2          19          22         0.0        1993",
         "           0          19          22         0.0        1993"}},
       {" well information for 0 layer that was changed, parcel01000P001        0    19    22    0.000  1993"}},
      // One point: a maximum rate and nothing below it.
      {"ET functions of one point",
       {{"et_data.dat", " 4 5 5\n", " 4 5 1\n"}},
       {"     NO. OF POINTS FOR ET FUNCTIONS (NPTS)                 =    1"}},
      // A well moved to row 0 is a well without a location, kept and logged.
      {"a well moved to row 0",
       {{"well_adjust.dat", " WD01070 01070P002 2 3 20 2 3 19", " WD01070 01070P002 2 3 20 2 0 19"}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    copy_example(dir.path());
    for (const Edit& e : c.edits) apply(dir.path(), e);
    const Outcome o = run_case(dir.path());
    EXPECT_EQ(o.status, 0) << o.screen.substr(o.screen.size() > 3000 ? o.screen.size() - 3000 : 0);
    EXPECT_TRUE(contains(o.log, "  Varnock; Successful completion"));
    const std::string listing = read_file(dir.path() / "model.out");
    for (const std::string& m : c.messages) EXPECT_TRUE(contains(o.log, m) || contains(listing, m)) << m;
  }
}

}  // namespace
}  // namespace varnock
