/*
 * Tests the grid readers by writing small input files into a scratch folder, opening them on their
 * units and calling allocate_grid, read_grid, read_recharge_zones, read_surface or
 * read_conductivity. Each test then checks the arrays filled and the exact lines sent to the
 * screen and to the log, listing, check and echo files. GridRun holds the state each test shares:
 * the units opened new, a RunState with dimensions and switches, and a Grid sized from that state
 * in its constructor. Stops are caught by expect_stop, which returns the screen text. The tail of
 * the log is then compared against the same problem, record and stop lines.
 */
#include "input/grid.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "input/record_line.hpp"
#include "test_util.hpp"
#include "textio/stop.hpp"
#include "run_capture.hpp"

namespace varnock {
namespace {

using testing::expect_stop;
using testing::screen_of;
using testing::has_line;

using varnock::testing::lines_of;
using varnock::testing::read_file;
using varnock::testing::TempDir;
using varnock::testing::write_file;

// Rule line that frames each section heading in the listing, used in the expected listing and echo
// lines below.
const std::string kDashes(50, '-');

// A run in a scratch folder: the output streams open on their units, the
// grid sized for the given dimensions and switches.
struct GridRun {
  // Declared first, so it is destroyed last, after the units and arrays that belong to the run in
  // this folder.
  TempDir dir;
  textio::Units u;
  RunState st;
  Grid g;
  // Filled by allocate_grid with the counts of reals, integers and identifiers it set aside; the
  // sizing test checks these counts.
  PoolUsage usage;

  // Dimensions, switches and the conductivity layer count must all be in the state before
  // allocate_grid runs, since every array size comes from them. nhk defaults to 0; the
  // conductivity tests pass 2.
  GridRun(std::int32_t nlay, std::int32_t nrow, std::int32_t ncol, const Switches& sw = {}, std::int32_t nhk = 0) {
    st.nlay = nlay;
    st.nrow = nrow;
    st.ncol = ncol;
    st.sw = sw;
    st.dims.nhk = nhk;
    // All five output units are opened new on each run, so a test can read any of them back and
    // compare even an empty file.
    EXPECT_TRUE(u.open_new(unit::log, "run.log"));
    EXPECT_TRUE(u.open_new(unit::listing, "run.out"));
    EXPECT_TRUE(u.open_new(unit::check, "run.chk"));
    EXPECT_TRUE(u.open_new(unit::grid_echo, "MFGRID.OUT"));
    EXPECT_TRUE(u.open_new(unit::hk_echo, "HYCN.OUT"));
    allocate_grid(g, st, usage);
  }
  // The file is written before it is opened old on the unit, because opening old needs an existing
  // file.
  void input(int unit_no, const std::string& name, const std::string& text) {
    write_file(name, text);
    EXPECT_TRUE(u.open_old(unit_no, name));
  }
  std::vector<std::string> lines(const std::string& name) {
    // Flushing first makes text still buffered on the units reach the files before they are read
    // back.
    u.flush_all();
    return lines_of(read_file(name));
  }
};

// Counts whole lines equal to text, not substrings; the spacing test uses it to count repeated
// check-file headers.
long count_lines(const std::vector<std::string>& lines, const std::string& text) {
  return std::count(lines.begin(), lines.end(), text);
}

// Pads on the left to width w, for example right("4", 14) gives 13 blanks then "4". s must be no
// longer than w, because the subtraction is unsigned.
std::string right(const std::string& s, std::size_t w) { return std::string(w - s.size(), ' ') + s; }

// Last line of every stop, both on the screen and in the log.
const std::string kStopped = "   Stopped in Read, see *.log";  // free format: a leading blank

// ---------------------------------------------------------------- sizing

TEST(GridAllocate, SizesFollowTheGridAndTheSwitches) {
  // 2 layers, 3 rows, 4 columns, 2 conductivity layers.
  // Always: DELR 4 + DELC 3 + RCHFAC 12 reals; IBOUND 24 + IRZONE 12 integers.
  // Surface elevation adds 12 reals; Iflw adds HK 24 reals and LAYHK 2 integers.
  struct Case {
    const char* what;
    Switches sw;
    std::size_t gse, hk;
    std::int64_t reals, integers;
  };
  Switches none, evt, evt2, sir, flw;
  evt.ievt = 1;
  evt2.ievt = 2;  // only Ievt = 1 calls for the surface
  sir.isir = 2;
  flw.iflw = 2;
  // Worked totals for 2x3x4: with no switch the reals are 4 + 3 + 12 = 19 and the integers 24 + 12
  // = 36. The surface adds 12 reals, giving 31. Iflw = 2 adds the surface and HK, 19 + 12 + 24 =
  // 55 reals, and LAYHK, 36 + 2 = 38 integers. Isir = 2 also brings the surface.
  const Case cases[] = {
      {"no switch", none, 0, 0, 19, 36},    {"Ievt = 1", evt, 12, 0, 31, 36}, {"Ievt = 2", evt2, 0, 0, 19, 36},
      {"Isir = 2", sir, 12, 0, 31, 36},     {"Iflw = 2", flw, 12, 24, 55, 38},
  };
  // Each case gets a fresh state, grid and usage, so the counts never carry over from one case to
  // the next.
  for (const Case& c : cases) {
    RunState st;
    st.nlay = 2;
    st.nrow = 3;
    st.ncol = 4;
    st.dims.nhk = 2;
    st.sw = c.sw;
    Grid g;
    PoolUsage usage;
    allocate_grid(g, st, usage);
    EXPECT_EQ(g.delr.size(), 4u) << c.what;
    EXPECT_EQ(g.delc.size(), 3u) << c.what;
    EXPECT_EQ(g.ibound.size(), 24u) << c.what;
    EXPECT_EQ(g.irzone.size(), 12u) << c.what;
    EXPECT_EQ(g.rchfac.size(), 12u) << c.what;
    EXPECT_EQ(g.gse.size(), c.gse) << c.what;
    EXPECT_EQ(g.hk.size(), c.hk) << c.what;
    EXPECT_EQ(usage.reals, c.reals) << c.what;
    EXPECT_EQ(usage.integers, c.integers) << c.what;
    // No case sets aside identifiers, so this count stays 0 throughout.
    EXPECT_EQ(usage.identifiers, 0) << c.what;
  }
}

// ---------------------------------------------------------------- grid file

TEST(GridRead, SpacingHeaderFlagAndConstant) {
  // 1 layer, 2 rows, 3 columns; the IBOUND layer is constant.
  struct Case {
    const char* delr_text;
    const char* delc_text;
    std::vector<float> delr, delc;
    // Only headers with a non-zero flag write the check-file line. In the fourth case only DELC is
    // flagged, which gives 1.
    long check_lines;  // one per header whose flag is set
  };
  const Case cases[] = {
      // Flag 0: the constant, no values read; the next record is the next header.
      {"0 500.0\n", "0 250.0\n", {500, 500, 500}, {250, 250}, 0},
      // Flag set, constant 0 or negative: the values as read.
      {"1 0.0\n10 20 30\n", "1 -3.0\n5 7\n", {10, 20, 30}, {5, 7}, 2},
      // Positive constant multiplies; values may run on over several records.
      {"1 2.0\n10 20 30\n", "1 0.5\n5\n7\n", {20, 40, 60}, {2.5f, 3.5f}, 2},
      {"0 500.0\n", "1 2.0\n5 7\n", {500, 500, 500}, {10, 14}, 1},
      // Any non-zero flag reads values.
      {"-1 2.0\n10 20 30\n", "0 4.0\n", {20, 40, 60}, {4, 4}, 1},
  };
  for (const Case& c : cases) {
    GridRun r(1, 2, 3);
    // The appended "0 1" is the IBOUND header with flag 0 and constant 1, so every cell is set to
    // 1 without any values being read.
    r.input(unit::grid, "grid.dat", std::string(c.delr_text) + c.delc_text + "0 1\n");
    read_grid(r.u, r.st, r.g);
    SCOPED_TRACE(std::string(c.delr_text) + c.delc_text);
    // The grid accessors are 1-based and the expected vectors 0-based, hence the j - 1 and i - 1.
    for (std::int32_t j = 1; j <= 3; ++j) EXPECT_EQ(r.g.delr(j), c.delr[static_cast<std::size_t>(j - 1)]);
    for (std::int32_t i = 1; i <= 2; ++i) EXPECT_EQ(r.g.delc(i), c.delc[static_cast<std::size_t>(i - 1)]);
    // Checking the last cell, (1,2,3), shows that the constant IBOUND reached the end of the
    // layer.
    EXPECT_EQ(r.g.ibound(1, 2, 3), 1);
    EXPECT_EQ(count_lines(r.lines("run.chk"), "  Read; READING MODFLOW GRID INFORMATION FILE"), c.check_lines);
  }
}

TEST(GridRead, IboundRowsStartNewRecordsAndRunOnWhenShort) {
  GridRun r(2, 2, 3);
  // Layer 1 has flag -1 and reads rows. Row 1 takes 1 0 -1 and ignores the two 7s. Row 2 starts a
  // new record and runs on: "0", then "2 1". Layer 2 has header "0 3", so it is constant 3.
  r.input(unit::grid, "grid.dat",
          "0 1.0\n0 1.0\n"
          "-1 0\n"       // any non-zero flag reads rows
          "1 0 -1 7 7\n"  // the extra values are not read
          "0\n2 1\n"      // a short row continues on the next record
          "0 3\n");
  read_grid(r.u, r.st, r.g);
  const std::int32_t want[2][3] = {{1, 0, -1}, {0, 2, 1}};
  for (std::int32_t i = 1; i <= 2; ++i) {
    for (std::int32_t j = 1; j <= 3; ++j) {
      EXPECT_EQ(r.g.ibound(1, i, j), want[i - 1][j - 1]) << i << "," << j;
      EXPECT_EQ(r.g.ibound(2, i, j), 3) << i << "," << j;
    }
  }
}

TEST(GridRead, ActiveAreaOfLayerOne) {
  // DELR 660, 1320, 1320 and DELC 1320, 660 ft: cell areas in acres
  // (DELR x DELC / 43560) are 20 40 40 in row 1 and 10 20 20 in row 2.
  const std::string spacing = "1 0.0\n660 1320 1320\n1 0.0\n1320 660\n";
  // Each case gives the expected area, cell count and their square-mile figures as the formatted
  // text that appears in the log.
  struct Case {
    const char* what;
    std::int32_t nlay, nrow;
    std::string text;
    std::string acres, sqmi, cells, cell_sqmi;
  };
  const Case cases[] = {
      // Active (non-zero) cells (1,1), (1,3), (2,2), (2,3): 20 + 40 + 20 + 20 = 100 acres,
      // 100 / 640 = 0.15625 sqmi; 4 cells x 0.25 = 1 sqmi.
      {"mixed", 1, 2, spacing + "1 1\n1 0 -1\n0 2 1\n", "100.0000", "0.156", "4", "1.000"},
      // Constant 1: all 6 cells, 150 acres = 0.234375 sqmi; 6 x 0.25 = 1.5.
      {"constant layer", 1, 2, spacing + "0 1\n", "150.0000", "0.234", "6", "1.500"},
      // Only layer 1 counts.
      {"layer 2 only", 2, 2, spacing + "0 0\n0 1\n", "0.0000", "0.000", "0", "0.000"},
      // No rows: no area and no cells.
      {"no rows", 1, 0, "1 0.0\n660 1320 1320\n0 100.0\n1 1\n", "0.0000", "0.000", "0", "0.000"},
  };
  for (const Case& c : cases) {
    // The column count is fixed at 3. Only the layer and row counts vary by case, with nrow 0 in
    // the last case.
    GridRun r(c.nlay, c.nrow, 3);
    r.input(unit::grid, "grid.dat", c.text);
    read_grid(r.u, r.st, r.g);
    const auto log = r.lines("run.log");
    // The area and the cell figures are each right-justified in 14-character fields, followed by
    // their unit word.
    const std::string area_line = " Read; Total active model area (layer 1) = " + right(c.acres, 14) + " acres" +
                                  right(c.sqmi, 14) + " sqmi";
    const auto at = std::find(log.begin(), log.end(), area_line);
    // These assertions make sure the lines before and after the area line exist before they are
    // dereferenced.
    ASSERT_NE(at, log.end()) << c.what;
    ASSERT_NE(at, log.begin());
    ASSERT_LT(at + 2, log.end());
    // The two summary lines are framed by blank lines in the log.
    EXPECT_EQ(*(at - 1), "") << c.what;
    EXPECT_EQ(*(at + 1), "       Total active cells (layer 1)      = " + right(c.cells, 14) + " cells" +
                             right(c.cell_sqmi, 14) + " sqmi")
        << c.what;
    EXPECT_EQ(*(at + 2), "") << c.what;
  }
}

TEST(GridRead, ListingAndEchoFile) {
  const std::string text = "1 0.0\n660 1320 1320\n1 0.0\n1320 660\n1 1\n1 0 -1\n0 2 1\n";
  // The same input is read with and without detailed printout. Only the echo file and the "SEE
  // MFGRID.OUT" pointer depend on iprin.
  for (const std::int32_t iprin : {0, 1}) {
    Switches sw;
    sw.iprin = iprin;
    GridRun r(1, 2, 3, sw);
    r.input(unit::grid, "grid.dat", text);
    // The screen line and the first log line carry the same reading message.
    EXPECT_EQ(screen_of(r, [&] { read_grid(r.u, r.st, r.g); }), "  Read; Reading Modflow Grid Data (10)\n");
    EXPECT_EQ(r.lines("run.log").front(), "  Read; Reading Modflow Grid Data (10)");

    std::vector<std::string> listing = {"",
                                        "",
                                        kDashes,
                                        " DATA READ FROM MODFLOW GRID INFORMATION FILE",
                                        kDashes,
                                        "",
                                        " COLUMN WIDTH AND ROW HEIGHT",
                                        "",
                                        " IBOUND DATA FOR MODEL"};
    // Without printout the listing holds only the headings, and the echo file stays empty.
    if (iprin == 0) {
      EXPECT_EQ(r.lines("run.out"), listing);
      EXPECT_TRUE(r.lines("MFGRID.OUT").empty());
      continue;
    }
    // With printout the listing adds a pointer to the echo file, and the values go there instead.
    listing.insert(listing.end(), {"", "     SEE MFGRID.OUT"});
    EXPECT_EQ(r.lines("run.out"), listing);
    // (5X,I5,7X,E11.4): number in columns 6-10, the value right-justified in 18-28.
    const std::vector<std::string> echo = {"",
                                           " COLUMN WIDTH AND ROW HEIGHT",
                                           "",
                                           "     WIDTH OF COLUMNS",
                                           "     COLUMN NO.   WIDTH",
                                           "         1        0.6600E+03",
                                           "         2        0.1320E+04",
                                           "         3        0.1320E+04",
                                           "",
                                           "     HEIGHT OF ROWS",
                                           "     ROW NO.     HEIGHT",
                                           "         1        0.1320E+04",
                                           "         2        0.6600E+03",
                                           "",
                                           " IBOUND DATA FOR MODEL",
                                           "",
                                           " LAYER  1",
                                           "  1  0 -1",
                                           "  0  2  1"};
    EXPECT_EQ(r.lines("MFGRID.OUT"), echo);
  }
}

TEST(GridRead, IboundEchoWrapsAfterEightyValues) {
  Switches sw;
  sw.iprin = 1;
  // With 82 columns the IBOUND echo fills a line with 80 three-character values, and the last 2
  // values wrap onto the next line.
  GridRun r(1, 1, 82, sw);
  r.input(unit::grid, "grid.dat", "0 100.0\n0 100.0\n0 1\n");
  read_grid(r.u, r.st, r.g);
  const auto echo = r.lines("MFGRID.OUT");
  ASSERT_GE(echo.size(), 3u);
  EXPECT_EQ(echo[echo.size() - 3], " LAYER  1");
  std::string eighty;
  // The expected full line is 80 values of "  1", 240 characters wide.
  for (int n = 0; n < 80; ++n) eighty += "  1";
  EXPECT_EQ(echo[echo.size() - 2], eighty);
  EXPECT_EQ(echo.back(), "  1  1");
}

TEST(GridRead, UnreadableGridStopsTheRun) {
  // 1 layer, 2 rows, 3 columns. Each stop names the record read last.
  const auto at = [](std::size_t n, const char* text) { return testing::record_line("grid.dat", 10, n, text); };
  const auto end = [](std::size_t n, const char* text) { return testing::end_line("grid.dat", 10, n, text); };
  const std::pair<const char*, std::string> cases[] = {
      {"", testing::empty_file_line("grid.dat", 10)},           // no column-width header
      {"1 0.0\n10 20\n", end(2, "10 20")},                      // end of file inside the widths
      {"1 0.0\n10 20 x\n", at(2, "10 20 x")},                   // a width that is not a number
      {"0 1.0\n", end(1, "0 1.0")},                             // no row-height header
      {"0 1.0\n0 1.0\n1.0 1\n", at(3, "1.0 1")},                 // IBOUND flag with a decimal point
      {"0 1.0\n0 1.0\n1 1\n1 0 1\n", end(4, "1 0 1")},           // end of file before IBOUND row 2
      {"0 1.0\n0 1.0\n1 1\n1 0 1.5\n0 1 1\n", at(4, "1 0 1.5")},  // IBOUND value with a decimal point
  };
  for (const auto& [text, where] : cases) {
    SCOPED_TRACE(text);
    GridRun r(1, 2, 3);
    r.input(unit::grid, "grid.dat", text);
    // The screen shows the reading message, the problem line, the record line and the stop line,
    // in that order.
    const std::string screen = expect_stop(r, [&] { read_grid(r.u, r.st, r.g); });
    // Free format: a leading blank, then the items separated by blanks.
    const std::string problem = "   Read; Problem reading file  10";
    EXPECT_EQ(screen, "  Read; Reading Modflow Grid Data (10)\n" + problem + "\n" + where + "\n" + kStopped + "\n");
    const auto log = r.lines("run.log");
    ASSERT_GE(log.size(), 3u);
    // The log ends with the same three lines as the screen, after its earlier reading message.
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()), (std::vector<std::string>{problem, where, kStopped}));
  }
}

TEST(GridRead, WidthsAndHeightsMustBePositive) {
  // 1 layer, 2 rows, 3 columns; the first width or height that is 0, negative
  // or beyond a real's range is named.
  // Widths and heights are checked once both are read: the stop names the
  // last record of the heights.
  struct Case {
    const char* text;
    const char* problem;
    // This is the number of the record read last. Because the check runs only after both arrays
    // are read, it is a row-height record.
    std::size_t record;  // read last
    const char* record_text;
  };
  // Third case: the DELC header has a positive constant of 1e30, so it multiplies 5 and 1e30. 5e30
  // fits a real, but 1e30 x 1e30 overflows to Infinity, so DELC(2) is named.
  const Case cases[] = {
      {"0 0.0\n0 1.0\n0 1\n",
       "  Read; Problem: column width DELR(     1) =  0.000000E+00 in file   10: it must be positive",
       2, "0 1.0"},
      {"1 0.0\n10 -20 30\n0 1.0\n0 1\n",
       "  Read; Problem: column width DELR(     2) = -0.200000E+02 in file   10: it must be positive", 3, "0 1.0"},
      {"0 5.0\n1 1.0e30\n5 1.0e30\n0 1\n",
       "  Read; Problem: row height DELC(     2) =      Infinity in file   10: it must be positive", 3, "5 1.0e30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GridRun r(1, 2, 3);
    r.input(unit::grid, "grid.dat", c.text);
    const std::string screen = expect_stop(r, [&] { read_grid(r.u, r.st, r.g); });
    const auto lines = lines_of(screen);
    ASSERT_GE(lines.size(), 4u);
    // The problem line comes first in the last four screen lines, ahead of the read line, the
    // record line and the stop line.
    EXPECT_EQ(lines[lines.size() - 4], c.problem);
    EXPECT_EQ(lines[lines.size() - 3], "   Read; Problem reading file  10");
    EXPECT_EQ(lines[lines.size() - 2], testing::record_line("grid.dat", 10, c.record, c.record_text));
    EXPECT_EQ(lines.back(), kStopped);
  }
}

// ---------------------------------------------------------------- recharge zones

// A control-file zone record "(A24,1X,F8.0)".
std::string zone_record(const std::string& name, const std::string& factor) {
  // The name is padded to 24 characters, followed by one blank and the factor right-justified in
  // 8. For example, "Valley" gets 18 blanks, then " ", then 5 blanks and "0.8". The name must not
  // be longer than 24 characters.
  return name + std::string(24 - name.size(), ' ') + " " + right(factor, 8) + "\n";
}

// Zones Z1..Zn with factors n + 0.5: the control-file records and the names
// line of the zone map.
void zone_lists(int n, std::string& ctl, std::string& names) {
  // For n = 2 this appends two records with factors 1.5 and 2.5 and adds " Z1 Z2" to the names. It
  // appends to ctl and names rather than clearing them.
  for (int z = 1; z <= n; ++z) {
    std::string name = "Z";
    name += std::to_string(z);
    std::string factor = std::to_string(z);
    factor += ".5";
    ctl += zone_record(name, factor);
    names += ' ';
    names += name;
  }
}

TEST(GridZones, FactorsFromTheZoneList) {
  const std::string zones = zone_record("Bench Lands", "1.25") + zone_record("Valley", "0.8");
  // The list ends at a record with a blank first column, or at end of file.
  for (const std::string& tail : {std::string(" Not a zone              9.0\nignored\n"), std::string()}) {
    Switches sw;
    sw.irchfac = 1;
    GridRun r(1, 2, 3, sw);
    r.input(unit::control, "run.ctl", "# global recharge zones\n" + zones + tail);
    // "Bench Lands" is quoted because it holds a blank. Row 2 is short, "-1 3", and runs on to
    // "2".
    r.input(unit::recharge_zones, "zones.flg", "# zone map\n'Bench Lands' Valley\n1 2 0\n-1 3\n2\n");
    read_recharge_zones(r.u, r.st, r.g);
    ASSERT_EQ(r.g.nrzone, 2);
    EXPECT_EQ(r.g.rzname[0].trimmed(), "Bench Lands");
    EXPECT_EQ(r.g.rzname[1].trimmed(), "Valley");
    // Zones 1 and 2 take their factors; 0 and below give -1.0; zone 3 is past
    // the list but inside the old 25-entry table, so 0.0.
    const float want[2][3] = {{1.25f, 0.8f, -1.0f}, {-1.0f, 0.0f, 0.8f}};
    for (std::int32_t i = 1; i <= 2; ++i)
      for (std::int32_t j = 1; j <= 3; ++j) EXPECT_EQ(r.g.rchfac(i, j), want[i - 1][j - 1]) << i << "," << j;
    // The zone number itself is kept in IRZONE even though it has no listed factor.
    EXPECT_EQ(r.g.irzone(2, 2), 3);
    const auto log = r.lines("run.log");
    ASSERT_GE(log.size(), 2u);
    // The log opens with the reading line, followed by the zone count.
    EXPECT_EQ(log[0], "  Read; Reading global recharge zone data");
    EXPECT_EQ(log[1], "   Read; # of global recharge zones =  2");
  }
}

TEST(GridZones, EmptyListStillTakesOneRecordOfTheZoneFile) {
  Switches sw;
  sw.irchfac = 1;
  GridRun r(1, 2, 3, sw);
  r.input(unit::control, "run.ctl", "   first column blank     1.0\n");
  // With no zones there are no names to match, but one record is still taken. The rows then read 5
  // 0 -1 and 1 25 2: zones 1 to 25 give 0.0, while 0 and -1 give -1.0.
  r.input(unit::recharge_zones, "zones.flg", "this record is skipped\n5 0 -1\n1 25 2\n");
  read_recharge_zones(r.u, r.st, r.g);
  EXPECT_EQ(r.g.nrzone, 0);
  const float want[2][3] = {{0.0f, -1.0f, -1.0f}, {0.0f, 0.0f, 0.0f}};
  for (std::int32_t i = 1; i <= 2; ++i)
    for (std::int32_t j = 1; j <= 3; ++j) EXPECT_EQ(r.g.rchfac(i, j), want[i - 1][j - 1]) << i << "," << j;
  EXPECT_TRUE(has_line(r.lines("run.log"), "   Read; # of global recharge zones =  0"));
}

TEST(GridZones, MoreThanTwentyFiveZonesAreKept) {
  Switches sw;
  sw.irchfac = 1;
  // With 26 zones, zone 26 takes its own factor, 26.5, and zone 25 takes 25.5, so the list is not
  // cut at 25 entries.
  GridRun r(1, 1, 2, sw);
  std::string ctl, names;
  zone_lists(26, ctl, names);
  r.input(unit::control, "run.ctl", ctl);
  r.input(unit::recharge_zones, "zones.flg", names + "\n26 25\n");
  read_recharge_zones(r.u, r.st, r.g);
  EXPECT_EQ(r.g.nrzone, 26);
  EXPECT_EQ(r.g.rchfac(1, 1), 26.5f);
  EXPECT_EQ(r.g.rchfac(1, 2), 25.5f);
}

TEST(GridZones, ZoneNumberWithoutAFactorStopsTheRun) {
  struct Case {
    int zones;
    const char* row;
    std::string message;
  };
  // With 2 zones, zone 26 falls past both the list and the 25-entry table. With 26 zones, zone 27
  // falls past the list. Both cases stop with the same message form.
  const Case cases[] = {
      {2, "1 26", "  Read; Problem recharge zone number 26 at row 1, column 2 has no factor; *.ctl lists 2 zones"},
      {26, "27 1", "  Read; Problem recharge zone number 27 at row 1, column 1 has no factor; *.ctl lists 26 zones"},
  };
  for (const Case& c : cases) {
    Switches sw;
    sw.irchfac = 1;
    GridRun r(1, 1, 2, sw);
    std::string ctl, names;
    zone_lists(c.zones, ctl, names);
    r.input(unit::control, "run.ctl", ctl);
    r.input(unit::recharge_zones, "zones.flg", names + "\n" + c.row + "\n");
    const std::string screen = expect_stop(r, [&] { read_recharge_zones(r.u, r.st, r.g); });
    // The names are record 1, the row record 2.
    const std::string where = testing::record_line("zones.flg", 113, 2, c.row);
    // Unlike a read failure, the screen shows no separate "Problem reading file" line, only the
    // message, the record and the stop line.
    EXPECT_EQ(screen, c.message + "\n" + where + "\n" + kStopped + "\n");
    const auto log = r.lines("run.log");
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{c.message, where, kStopped}));
  }
}

TEST(GridZones, NamesInAnotherOrderStopTheRun) {
  Switches sw;
  sw.irchfac = 1;
  GridRun r(1, 1, 2, sw);
  r.input(unit::control, "run.ctl", zone_record("North", "1.0") + zone_record("South", "2.0"));
  // The same names listed in reverse order in the zone file stop the run at its first record.
  r.input(unit::recharge_zones, "zones.flg", "South North\n1 2\n");
  const std::string screen = expect_stop(r, [&] { read_recharge_zones(r.u, r.st, r.g); });
  const std::string where = testing::record_line("zones.flg", 113, 1, "South North");
  EXPECT_EQ(screen, where + "\n" + kStopped + "\n");
  const auto log = r.lines("run.log");
  ASSERT_GE(log.size(), 4u);
  // The log carries the two-line order message before the record and stop lines. The screen shows
  // only the last two.
  EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
            (std::vector<std::string>{"  Read; Problem code assumes the list order",
                                      "        in *.ctl equals that in *.flg", where, kStopped}));
}

TEST(GridZones, UnreadableZoneFileStopsTheRun) {
  const std::string empty = testing::empty_file_line("zones.flg", 113);
  struct Case {
    const char* what;
    bool with_zones;
    const char* flg;
    std::string where;  // the record read last
  };
  // In the empty-list cases the control file holds one blank-first-column record. The zone file's
  // one taken record is then followed by end of file where the rows should be.
  const Case cases[] = {
      {"empty file", true, "", empty},
      {"end of file in the rows", true, "A B\n1 2 1\n2 1\n", testing::end_line("zones.flg", 113, 3, "2 1")},
      {"zone that is not an integer", true, "A B\n1 2 1\n2 x 1\n", testing::record_line("zones.flg", 113, 3, "2 x 1")},
      {"empty list, empty file", false, "", empty},
      {"empty list, no rows", false, "skipped\n", testing::end_line("zones.flg", 113, 1, "skipped")},
  };
  for (const Case& c : cases) {
    Switches sw;
    sw.irchfac = 1;
    GridRun r(1, 2, 3, sw);
    r.input(unit::control, "run.ctl", c.with_zones ? zone_record("A", "1.0") + zone_record("B", "2.0") : "\n");
    r.input(unit::recharge_zones, "zones.flg", c.flg);
    const std::string screen = expect_stop(r, [&] { read_recharge_zones(r.u, r.st, r.g); });
    EXPECT_EQ(screen, c.where + "\n" + kStopped + "\n") << c.what;
    const auto log = r.lines("run.log");
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{"  Read; Problem reading parameter zone data (*.flg)", c.where, kStopped}))
        << c.what;
  }
}

TEST(GridZones, UnreadableFactorIsAReadError) {
  Switches sw;
  sw.irchfac = 1;
  GridRun r(1, 1, 1, sw);
  r.input(unit::control, "run.ctl", zone_record("A", "1.0") + zone_record("B", "one"));
  r.input(unit::recharge_zones, "zones.flg", "A B\n1\n");
  std::string err;
  // An unreadable factor in the control file ends with the read-error status, and its message
  // names unit 15 and the control file, not a zone-map record.
  expect_stop(r, [&] { read_recharge_zones(r.u, r.st, r.g); }, ExitStatus::read_error, &err);
  EXPECT_NE(err.find("unit 15"), std::string::npos) << err;
  EXPECT_NE(err.find("run.ctl"), std::string::npos) << err;
}

// ---------------------------------------------------------------- surface elevation

TEST(GridSurface, ReadFromEitherFile) {
  struct Case {
    std::int32_t igr, iprin;
    int unit_no;
    const char* text;
    float want[2][3];
    const char* log_line;
  };
  // igr 1 reads the headed file on one unit. In these cases igr 2 and igr 0 both read the other
  // unit, which has no header and skips comments.
  const Case cases[] = {
      // Header flag 0: the constant everywhere.
      {1, 0, unit::ground_01, "0 4500.0\n", {{4500, 4500, 4500}, {4500, 4500, 4500}},
       "   Read; Reading ET ground surface data # 01, igr =  1"},
      // Header flag non-zero: the values as read; the constant never multiplies.
      {1, 1, unit::ground_01, "-2 2.0\n100 200 300\n400 500 600\n", {{100, 200, 300}, {400, 500, 600}},
       "   Read; Reading ET ground surface data # 01, igr =  1"},
      // Unit 141: comments skipped, no header, rows may run on.
      {2, 1, unit::ground_02, "# from RUX\n# second\n100 200 300\n400 500\n600\n", {{100, 200, 300}, {400, 500, 600}},
       "   Read; Reading ET ground surface data _02, igr =  2"},
      {0, 0, unit::ground_02, "7 8 9\n10 11 12\n", {{7, 8, 9}, {10, 11, 12}},
       "   Read; Reading ET ground surface data _02, igr =  0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Switches sw;
    sw.ievt = 1;
    sw.igr = c.igr;
    sw.iprin = c.iprin;
    GridRun r(1, 2, 3, sw);
    r.input(c.unit_no, "ground.dat", c.text);
    // The screen line has one blank before "(14 or 141)", while the log line below has two. Both
    // are matched exactly.
    EXPECT_EQ(screen_of(r, [&] { read_surface(r.u, r.st, r.g); }),
              "  Read; Reading Surface Elevation Data (14 or 141)\n");
    for (std::int32_t i = 1; i <= 2; ++i)
      for (std::int32_t j = 1; j <= 3; ++j) EXPECT_EQ(r.g.gse(i, j), c.want[i - 1][j - 1]) << i << "," << j;
    const std::vector<std::string> log = {"   Read; Reading Surface Elevation Data  (14 or 141)", c.log_line};
    EXPECT_EQ(r.lines("run.log"), log);
    // The banner only, and only with detailed printout.
    const std::vector<std::string> banner = {"", "", kDashes, " SURFACE ELEVATION ", kDashes};
    // The listing gets only the surface banner, and only when iprin is above 0. The elevations
    // themselves are never listed.
    EXPECT_EQ(r.lines("run.out"), c.iprin > 0 ? banner : std::vector<std::string>{});
  }
}

TEST(GridSurface, UnreadableSurfaceStopsTheRun) {
  struct Case {
    std::int32_t igr;
    int unit_no;
    const char* text;
    std::vector<std::string> log_tail, screen_tail;
  };
  const std::string problem14 = "   Read; Problem reading file  14";
  // Failures on the unit without a header write this line to the log only. Their screen tail holds
  // just the record and the stop line.
  const std::string rux = "  Read; Problem reading file   141 ground elevation data via RUX provided";
  // Before the stop line, the record read last.
  const std::string comment = testing::record_line("ground.dat", 14, 1, "# comment");
  const std::string short14 = testing::end_line("ground.dat", 14, 3, "4 5");
  const std::string only_comment = testing::end_line("ground.dat", 141, 1, "# only a comment");
  const std::string six = testing::record_line("ground.dat", 141, 2, "4 5 six");
  const Case cases[] = {
      // Unit 14 has no comment skipping: "#" is not an integer.
      {1, unit::ground_01, "# comment\n0 4500.0\n", {problem14, comment, kStopped}, {problem14, comment, kStopped}},
      {1, unit::ground_01, "1 0.0\n1 2 3\n4 5\n", {problem14, short14, kStopped}, {problem14, short14, kStopped}},
      {2, unit::ground_02, "# only a comment\n", {rux, only_comment, kStopped}, {only_comment, kStopped}},
      {3, unit::ground_02, "1 2 3\n4 5 six\n", {rux, six, kStopped}, {six, kStopped}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Switches sw;
    sw.iflw = 1;
    sw.igr = c.igr;
    GridRun r(1, 2, 3, sw);
    r.input(c.unit_no, "ground.dat", c.text);
    const auto screen = lines_of(expect_stop(r, [&] { read_surface(r.u, r.st, r.g); }));
    const auto log = r.lines("run.log");
    ASSERT_GE(log.size(), c.log_tail.size());
    // Only the log and screen tails are compared, because the lines before them differ between the
    // two units.
    EXPECT_EQ(std::vector<std::string>(log.end() - static_cast<long>(c.log_tail.size()), log.end()), c.log_tail);
    ASSERT_GE(screen.size(), c.screen_tail.size());
    EXPECT_EQ(std::vector<std::string>(screen.end() - static_cast<long>(c.screen_tail.size()), screen.end()),
              c.screen_tail);
  }
}

// ---------------------------------------------------------------- hydraulic conductivity

TEST(GridConductivity, LayersAndEchoes) {
  // The layer numbers are 1 and 3. Layer 1 has flag 1 and constant 9, which is ignored, and its
  // rows run on over three records. Layer 2 has flag 0 and constant 25.
  const std::string text = "1 3\n1 9.0\n1.5 2.5 3.5\n4.5 5.5\n6.5\n0 25.0\n";
  for (const std::int32_t iprin : {0, 1}) {
    Switches sw;
    sw.iflw = 1;
    sw.iprin = iprin;
    // nhk = 2 gives two conductivity layers over 3 model layers.
    GridRun r(3, 2, 3, sw, 2);
    r.input(unit::conductivity, "hk.dat", text);
    EXPECT_EQ(screen_of(r, [&] { read_conductivity(r.u, r.st, r.g); }),
              "  Read; Reading Hydraulic Conductivity Data (98)\n");
    EXPECT_EQ(r.g.layhk(1), 1);
    EXPECT_EQ(r.g.layhk(2), 3);
    // Layer 1 as read (the constant 9 does not multiply), layer 2 the constant.
    const float want1[2][3] = {{1.5f, 2.5f, 3.5f}, {4.5f, 5.5f, 6.5f}};
    for (std::int32_t i = 1; i <= 2; ++i) {
      for (std::int32_t j = 1; j <= 3; ++j) {
        EXPECT_EQ(r.g.hk(1, i, j), want1[i - 1][j - 1]) << i << "," << j;
        // HK is indexed by conductivity layer, not by model layer, so hk(2,...) holds model layer
        // 3's constant.
        EXPECT_EQ(r.g.hk(2, i, j), 25.0f) << i << "," << j;
      }
    }
    EXPECT_EQ(r.lines("run.log"), std::vector<std::string>{"  Read; Reading Hydraulic Conductivity Data (98)"});
    EXPECT_EQ(r.lines("run.chk"), (std::vector<std::string>{"", "  Read; READING HYDRAULIC CONDUCTIVITY DATA"}));

    const std::string layhk_line = "     LAYER NUMBERS OF HYDRAULIC CONDUCTIVITY DATA =     1    3";
    std::vector<std::string> listing = {"", "", kDashes, " DATA READ FROM HYDRAULIC CONDUCTIVITY DATA FILE", kDashes,
                                        "", layhk_line};
    // Each layer heading carries its model-layer number, right-justified in 5 characters. The echo
    // pointer follows only with printout.
    for (const char* layer : {"    1", "    3"}) {
      listing.insert(listing.end(), {"", std::string(" HYDRAULIC CONDUCTIVITY DATA FOR LAYER ") + layer, ""});
      if (iprin > 0) listing.push_back("     SEE HYCN.OUT");
    }
    EXPECT_EQ(r.lines("run.out"), listing);

    std::vector<std::string> echo;
    if (iprin > 0) {
      // (10E10.4): ten-character fields with no blank between them.
      echo = {"",
              layhk_line,
              "",
              " HYDRAULIC CONDUCTIVITY DATA FOR LAYER     1",
              "",
              "0.1500E+010.2500E+010.3500E+01",
              "0.4500E+010.5500E+010.6500E+01",
              "",
              " HYDRAULIC CONDUCTIVITY DATA FOR LAYER     3",
              "",
              "0.2500E+020.2500E+020.2500E+02",
              "0.2500E+020.2500E+020.2500E+02"};
    }
    EXPECT_EQ(r.lines("HYCN.OUT"), echo);
  }
}

TEST(GridConductivity, UnreadableFileStopsTheRun) {
  const auto end = [](std::size_t n, const char* text) { return testing::end_line("hk.dat", 98, n, text); };
  const std::pair<const char*, std::string> cases[] = {
      {"", testing::empty_file_line("hk.dat", 98)},                 // no layer numbers
      {"1 x\n", testing::record_line("hk.dat", 98, 1, "1 x")},      // a layer number that is not an integer
      {"1 3\n", end(1, "1 3")},                                     // no header for the first layer
      {"1 3\n1 0.0\n1 2 3\n4 5\n", end(4, "4 5")},                  // end of file inside layer 1
      {"1 3\n0 1.0\n1 0.0\n1 2 3\n", end(4, "1 2 3")},              // end of file before layer 2 row 2
  };
  for (const auto& [text, where] : cases) {
    SCOPED_TRACE(text);
    Switches sw;
    sw.iflw = 1;
    GridRun r(3, 2, 3, sw, 2);
    r.input(unit::conductivity, "hk.dat", text);
    const auto screen = lines_of(expect_stop(r, [&] { read_conductivity(r.u, r.st, r.g); }));
    // For conductivity the screen and the log end with the same three lines.
    const std::vector<std::string> tail = {"   Read; Problem reading file  98", where, kStopped};
    const auto log = r.lines("run.log");
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()), tail);
    ASSERT_GE(screen.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(screen.end() - 3, screen.end()), tail);
  }
}

// Every conductivity layer is a layer of the model (1..NLAY); the run stops
// on the first that is not, before any conductivity is read.
TEST(GridConductivity, LayerNumbersOutsideTheModelStop) {
  struct Case {
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {"0 3\n0 1.0\n0 2.0\n", "conductivity layer 1 is model layer 0; the model has layers 1 to 3"},
      {"1 4\n0 1.0\n0 2.0\n", "conductivity layer 2 is model layer 4; the model has layers 1 to 3"},
      {"1\n-2\n0 1.0\n0 2.0\n", "conductivity layer 2 is model layer -2; the model has layers 1 to 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Switches sw;
    sw.iflw = 1;
    GridRun r(3, 2, 3, sw, 2);
    r.input(unit::conductivity, "hk.dat", c.text);
    const std::string screen = expect_stop(r, [&] { read_conductivity(r.u, r.st, r.g); });
    // The record is the last one the layer numbers were read from.
    const std::string record = std::string(c.text).find("-2") != std::string::npos ? "2" : "1";
    const std::string line = "  Read; Problem in file hk.dat (unit 98), record " + record + ": " + c.problem;
    EXPECT_TRUE(has_line(r.lines("run.log"), line)) << line;
    EXPECT_TRUE(has_line(lines_of(screen), line)) << screen;
    // HK(1,1,1) staying 0 shows that the reader stopped after the layer numbers, before any
    // conductivity header was read.
    EXPECT_EQ(r.g.hk(1, 1, 1), 0.0f);  // nothing read past the layer numbers
  }
}

// The file name in the problem line is shown with its control bytes escaped,
// so a name holding an escape sequence cannot act on the terminal.
TEST(GridConductivity, FileNameInTheProblemLineIsEscaped) {
  Switches sw;
  sw.iflw = 1;
  GridRun r(3, 2, 3, sw, 2);
  // The name holds an escape byte and a bell byte. Only the problem line's echo of the name is
  // checked.
  r.input(unit::conductivity, "hk\x1b[2J\x07.dat", "0 3\n0 1.0\n0 2.0\n");
  const std::string screen = expect_stop(r, [&] { read_conductivity(r.u, r.st, r.g); });
  const std::string line =
      "  Read; Problem in file hk\\x1b[2J\\x07.dat (unit 98), record 1: "
      "conductivity layer 1 is model layer 0; the model has layers 1 to 3";
  EXPECT_TRUE(has_line(r.lines("run.log"), line)) << line;
  EXPECT_TRUE(has_line(lines_of(screen), line)) << screen;
  // A raw escape byte appears nowhere in the screen text, including outside the problem line.
  EXPECT_EQ(screen.find('\x1b'), std::string::npos) << screen;
}

}  // namespace
}  // namespace varnock
