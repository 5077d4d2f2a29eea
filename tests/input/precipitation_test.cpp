/*
 * Exercises the precipitation readers: the county/HUC/vegetation zone file, the irrigated and
 * non-irrigated county/HUC tables, kriged monthly grids, sand-dune cells, orographic inputs and
 * the Pluvix period header. Each test builds a PptRun in a scratch folder, sets switches and sizes
 * in its RunState, sizes the arrays with allocate_precipitation, opens text on a unit with input,
 * then calls a reader under screen_of (a normal return) or expect_stop (a stopped run). It then
 * checks the filled arrays, the echo files and the lines written to run.log, run.chk, run.out and
 * the screen. Sizes must be set before allocate_precipitation, and units opened before their
 * reader runs.
 */
#include "input/precipitation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "control/counters.hpp"
#include "synth/scenario.hpp"
#include "synth/writers.hpp"
#include "input/reader_run.hpp"
#include "input/record_line.hpp"
#include "test_util.hpp"
#include "textio/stop.hpp"
#include "run_capture.hpp"

namespace varnock {
namespace {

using testing::expect_stop;
using testing::screen_of;
using testing::has_line;

namespace fs = std::filesystem;
using varnock::testing::lines_of;
using varnock::testing::read_file;
using varnock::testing::TempDir;
using varnock::testing::write_file;

// Fifty dashes, the rule that brackets every banner in the echo files and in run.out.
const std::string kDashes(50, '-');
// The closing line that log and screen both carry when a reader here stops the run; ReadPpt3 stops
// have their own line naming ReadPpt3.
const std::string kStopped = "   Stopped in Read, see *.log";  // free format: a leading blank

// A run in a scratch folder with its output streams and echo files open.
struct PptRun : testing::ReaderRun {
  // The arrays the readers fill, sized by allocate_precipitation from st.dims, so dims must be set
  // first.
  PrecipInputs d;

  // iprin 0 suppresses the detailed echo files (see the test that expects no GISPRCH.OUT or
  // PRCPRCH.OUT); the period of record starts as 1990 to 1990, and tests widen it through st.ctl.
  explicit PptRun(std::int32_t iprin = 1)
      : ReaderRun(iprin, 1990, 1990, {{unit::precip_zones_echo, "GISPRCH.OUT"}, {unit::ppt_echo, "PRCPRCH.OUT"}}) {
    // irch 1 with ippt 1 is one of the two switch pairs for which precip_zones_wanted returns
    // true.
    st.sw.irch = 1;
    st.sw.ippt = 1;
  }
};

// Right-justifies s in width w; s must be no longer than w, since w - s.size() is unsigned.
// rj("2", 12) gives eleven blanks and then "2".
std::string rj(const std::string& s, std::size_t w) { return std::string(w - s.size(), ' ') + s; }
// Left-justifies s by padding blanks after it, with the same length precondition as rj.
std::string lj(const std::string& s, std::size_t w) { return s + std::string(w - s.size(), ' '); }

// A zone header "(A8,A3,A12,1X,I12,2F12.0)" and a cell "(I12,12X,2I12,2F12.0)".
std::string zone_rec(const std::string& huc, const std::string& cnty, const std::string& veg, const std::string& n,
                     const std::string& area, const std::string& weighted) {
  // Widths 8 + 3 + 12 + 1 + 12 + 12 + 12 give a 60-column header, matching the format in the
  // comment above.
  return lj(huc, 8) + lj(cnty, 3) + lj(veg, 12) + " " + rj(n, 12) + rj(area, 12) + rj(weighted, 12) + "\n";
}
// The twelve blanks fill the 12X skip between the layer and row fields.
std::string cell_rec(int lay, int row, int col, const std::string& acres, const std::string& fac) {
  return rj(std::to_string(lay), 12) + std::string(12, ' ') + rj(std::to_string(row), 12) +
         rj(std::to_string(col), 12) + rj(acres, 12) + rj(fac, 12) + "\n";
}

// Two zones: Garfield irrigated alfalfa with two cells, an unknown county's
// native land with one cell.
const std::string kZones = "# HUC CNTY VEG\n" + zone_rec("14010001", "GAR", "IRR_ALFALFA", "2", "160.5", "80.25") +
                           cell_rec(1, 3, 4, "100.0", "0.5") + cell_rec(2, 5, 6, "60.5", "1") +
                           zone_rec("14010002", "DEL", "NATIVE", "1", "40", "40") + cell_rec(1, 7, 8, "40", "1");

// Sizes for kZones: two zones, three cells in all, one leading comment record. The reader and
// allocator both rely on these counts.
void zone_tables(RunState& st) {
  st.dims.nch = 2;
  st.dims.npcl = 3;
  st.dims.nhdpcp = 1;
  // GAR is listed twice: the later name wins.
  st.ctl.cntyab = {"GAR", "MES", "GAR"};
  // Names pair with cntyab by position, so "GarfieldX" belongs to the second "GAR".
  st.ctl.cntynm = {"Garfield", "Mesa", "GarfieldX"};
  // A zone whose vegetation code is in this list gets pzirr 1: IRR_ALFALFA does, NATIVE does not.
  st.ctl.ivcode = {"IRR_CORN", "IRR_ALFALFA"};
}

TEST(PrecipZones, ReadsZonesCellsCountyNamesAndIrrigatedFlags) {
  PptRun r;
  zone_tables(r.st);
  allocate_precipitation(r.d, r.st, r.usage);
  // Opens the text as the zone unit under the name zones.dat, the name that stop messages quote.
  r.input(unit::precip_zones, "zones.dat", kZones);
  // The counter has read the file to its end: the reader rewinds it.
  std::string_view rec;
  // Draining every record leaves the unit at its end, so the checks below pass only if
  // read_precip_zones goes back to the start by itself.
  while (r.u.next_record(unit::precip_zones, rec)) {
  }
  const std::string screen = screen_of(r, [&] { read_precip_zones(r.u, r.st, r.d.zones); });
  const PrecipZones& z = r.d.zones;

  // pzname(field, zone): field 1 is the HUC, 2 the county, 3 the vegetation code.
  EXPECT_EQ(z.pzname(1, 1).trimmed(), "14010001");
  EXPECT_EQ(z.pzname(2, 1).trimmed(), "GarfieldX");  // last match of GAR
  EXPECT_EQ(z.pzname(3, 1).trimmed(), "IRR_ALFALFA");
  EXPECT_EQ(z.pzname(2, 2).trimmed(), "DEL");  // not in the table: the abbreviation stays
  EXPECT_EQ(z.pzirr(1), 1);
  EXPECT_EQ(z.pzirr(2), 0);
  // pztot(1, zone) is the cell count, (2, zone) the total area and (3, zone) the area times
  // factor, all as floats.
  EXPECT_EQ(z.pztot(1, 1), 2.0f);
  EXPECT_EQ(z.pztot(2, 1), 160.5f);
  EXPECT_EQ(z.pztot(3, 1), 80.25f);
  EXPECT_EQ(z.pztot(1, 2), 1.0f);
  // Each row is one cell's layer, row, column, acres and factor; cells are numbered across zones,
  // so the DEL cell is cell 3.
  const float cells[3][5] = {{1, 3, 4, 100.0f, 0.5f}, {2, 5, 6, 60.5f, 1}, {1, 7, 8, 40, 1}};
  for (int c = 0; c < 3; ++c)
    for (int f = 0; f < 5; ++f) EXPECT_EQ(z.pzcel(f + 1, c + 1), cells[c][f]) << c << "," << f;
  // The usage tallies match the array sizes: 6 names are 3 fields by 2 zones, 6 reals the pztot
  // totals, 15 the 5 fields of 3 cells, and 2 integers one flag per zone.
  EXPECT_EQ(r.usage.identifiers, 6);
  EXPECT_EQ(r.usage.reals, 6 + 15);
  EXPECT_EQ(r.usage.integers, 2);

  // The screen banner names the file's unit, 16.
  EXPECT_NE(screen.find("   Read; Reading Precipitation GIS Data  by County Huc (16)"), std::string::npos) << screen;
  const auto echo = r.lines("GISPRCH.OUT");
  // Two blank lines, the banner, a column header, then each zone line followed by its own cell
  // header and cells, areas to two decimals. The county column shows the resolved name, or the
  // abbreviation when it isn't found.
  const std::vector<std::string> want = {
      "",
      "",
      kDashes,
      " COUNTY/HUC/VEG CODE GIS DATA FOR PRECIPITATION RECHARGE",
      " AREA IS IN ACRES",
      kDashes,
      "",
      "   HUC    CNTY ABBR. VEG. CODE     NO. CELLS   TOTAL AREA   AREA*FACTOR",
      "14010001    GarfieldX   IRR_ALFALFA    2        160.50         80.25",
      "       LAYER     ROW      COLUMN    AREA     FACTOR",
      "         1         3         4    100.00      0.50",
      "         2         5         6     60.50      1.00",
      "14010002    DEL         NATIVE         1         40.00         40.00",
      "       LAYER     ROW      COLUMN    AREA     FACTOR",
      "         1         7         8     40.00      1.00",
  };
  EXPECT_EQ(echo, want);
  const auto out = r.lines("run.out");
  // With the detailed printout on, run.out carries only a pointer to the echo file.
  EXPECT_TRUE(has_line(out, "     SEE GISPRCH.OUT"));
  EXPECT_TRUE(has_line(r.lines("run.chk"), "  Read; READING GIS PRECIPITATION DATA"));
}

// Zones are wanted only when recharge is on and ippt is 1 or 2; ippt 3 or 4, or irch 0, leave them
// out.
TEST(PrecipZones, WantedForTheCountyAndKrigedMethodsWithRecharge) {
  struct Case {
    std::int32_t irch, ippt;
    bool wanted;
  };
  for (const Case c : {Case{1, 1, true}, Case{1, 2, true}, Case{1, 3, false}, Case{1, 4, false}, Case{0, 1, false}}) {
    Switches s;
    s.irch = c.irch;
    s.ippt = c.ippt;
    EXPECT_EQ(precip_zones_wanted(s), c.wanted) << c.irch << " " << c.ippt;
  }
}

// The file stops with three log lines: the problem, the record read last (or the end of file after
// it), and the stop line.
TEST(PrecipZones, UnreadableOrShortFilesStopTheRun) {
  const std::string z1 = zone_rec("14010001", "GAR", "IRR_ALFALFA", "2", "160.5", "80.25") +
                         cell_rec(1, 3, 4, "100.0", "0.5") + cell_rec(2, 5, 6, "60.5", "1");
  // The second zone's record is record 5 (a comment, then z1's three).
  const auto zone2 = [](const char* n) {
    // Built without its newline, since the log quotes the record's text alone.
    const std::string rec = zone_rec("14010002", "DEL", "NATIVE", n, "40", "40");
    return rec.substr(0, rec.size() - 1);
  };
  struct Case {
    const char* what;
    std::string text;
    std::int32_t nhd;
    std::string where;  // the record read last
  };
  // end_line marks that the file ran out after the named record; record_line marks that the named
  // record could not be used. In the second case 2 + 5 cells exceed the 3 the sizes allow, and the
  // header record is the one named.
  const Case cases[] = {
      {"file ends inside the last zone", "#\n" + z1 + zone_rec("14010002", "DEL", "NATIVE", "1", "40", "40"), 1,
       testing::end_line("zones.dat", 16, 5, zone2("1"))},
      {"a zone claims more cells than counted", "#\n" + z1 + zone_rec("14010002", "DEL", "NATIVE", "5", "40", "40") +
                                                    cell_rec(1, 7, 8, "40", "1"),
       1, testing::record_line("zones.dat", 16, 5, zone2("5"))},
      {"a cell count that does not convert", "#\n" + z1 + zone_rec("14010002", "DEL", "NATIVE", "x", "40", "40"), 1,
       testing::record_line("zones.dat", 16, 5, zone2("x"))},
      {"fewer records than the leading comments", "#\n", 3, testing::end_line("zones.dat", 16, 1, "#")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PptRun r;
    zone_tables(r.st);
    // Case four asks for three comment records when the file has one, so reading runs off the end
    // at record 1.
    r.st.dims.nhdpcp = c.nhd;
    allocate_precipitation(r.d, r.st, r.usage);
    r.input(unit::precip_zones, "zones.dat", c.text);
    const std::string screen = expect_stop(r, [&] { read_precip_zones(r.u, r.st, r.d.zones); });
    const auto log = r.lines("run.log");
    ASSERT_GE(log.size(), 3u);
    // The last three log lines must be exactly these; earlier lines aren't checked.
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{"   Read; Problem reading file  16", c.where, kStopped}));
    // The same three lines appear back to back on the screen.
    EXPECT_NE(screen.find("   Read; Problem reading file  16\n" + c.where + "\n" + kStopped), std::string::npos)
        << screen;
  }
}

// "(I4,6X,A10,A8,12F10.0)" with the values m / 4 for month m, times `scale`.
std::string ppt_rec(int year, const std::string& county, const std::string& huc, int scale = 1) {
  // Year, six blanks, county in 10 columns, HUC in 8, then twelve values in 10 columns each.
  std::string s = std::to_string(year) + std::string(6, ' ') + lj(county, 10) + lj(huc, 8);
  // to_string gives six decimals, cut to six characters: 0.25 * 1 becomes "0.250000" then
  // "0.2500", and 0.25 * 12 * 2 becomes "6.0000".
  for (int m = 1; m <= 12; ++m) s += rj(std::to_string(0.25 * m * scale).substr(0, 6), 10);
  return s + "\n";
}

// The twelve scale-1 values as the echo prints them, each in 7 columns with four decimals.
const std::string kMonthsEcho =
    " 0.2500 0.5000 0.7500 1.0000 1.2500 1.5000 1.7500 2.0000 2.2500 2.5000 2.7500 3.0000";

// Two irrigated records after one comment, one non-irrigated record after two comments, as the
// tests using this feed them.
void county_huc_dims(RunState& st) {
  st.dims.npi = 2;
  st.dims.nhdpi = 1;
  st.dims.npn = 1;
  st.dims.nhdpn = 2;
}

TEST(PrecipZones, WithoutDetailedPrintoutOnlyTheListingBannerIsWritten) {
  // iprin 0: the readers still fill their arrays but write no detailed echo.
  PptRun r(0);
  zone_tables(r.st);
  // zone_tables already set the zone sizes; these size one county/HUC record per file.
  r.st.dims.npi = 1;
  r.st.dims.nhdpi = 1;
  r.st.dims.npn = 1;
  allocate_precipitation(r.d, r.st, r.usage);
  r.input(unit::precip_zones, "zones.dat", kZones);
  r.input(unit::ppt_irrigated, "irr.dat", "#\n" + ppt_rec(1990, "Garfield", "14010001"));
  r.input(unit::ppt_nonirrigated, "non.dat", ppt_rec(1990, "Delta", "14020005"));
  screen_of(r, [&] {
    read_precip_zones(r.u, r.st, r.d.zones);
    read_county_huc_ppt(r.u, r.st, r.d.countyhuc);
  });
  EXPECT_EQ(r.d.zones.pzname(2, 1).trimmed(), "GarfieldX");
  EXPECT_EQ(r.d.countyhuc.ppndat(1, 1), 1990.0f);
  // Flushing first means that any buffered echo would already be on disk when the files are looked
  // for.
  r.u.flush_all();
  EXPECT_FALSE(fs::exists("GISPRCH.OUT"));
  EXPECT_FALSE(fs::exists("PRCPRCH.OUT"));
  EXPECT_FALSE(fs::exists("fort.19"));
  EXPECT_FALSE(fs::exists("fort.21"));
  const auto out = r.lines("run.out");
  // run.out holds just the two banners, with no rows under them.
  const std::vector<std::string> want = {
      "", "", kDashes, " COUNTY/HUC/VEG CODE GIS DATA FOR PRECIPITATION RECHARGE", " AREA IS IN ACRES", kDashes,
      "", "", kDashes, " PRECIPITATION RECHARGE Via County Huc", " PRECIPITATION RECHARGE IS IN IN/MON", kDashes};
  EXPECT_EQ(out, want);
}

TEST(CountyHucPpt, ReadsBothFilesChecksTheYearsAndEchoes) {
  PptRun r;
  county_huc_dims(r.st);
  // Widens the period of record to 1990 to 1991 so both irrigated years fall inside it.
  r.st.ctl.iyrend = 1991;
  allocate_precipitation(r.d, r.st, r.usage);
  r.input(unit::ppt_irrigated, "irr.dat",
          "#YR COUNTY HUC\n" + ppt_rec(1990, "Garfield", "14010001") + ppt_rec(1991, "Mesa", "14010002", 2));
  r.input(unit::ppt_nonirrigated, "non.dat", "#\n#\n" + ppt_rec(1991, "Delta", "14020005"));
  // Unit 18 covers only 1991: the POR begins in 1990, so move it.
  r.st.ctl.iyrbeg = 1991;
  const std::string screen = screen_of(r, [&] { read_county_huc_ppt(r.u, r.st, r.d.countyhuc); });
  const CountyHucPpt& p = r.d.countyhuc;
  // ppiid(1, rec) is the county and (2, rec) the HUC; ppidat(1, rec) is the year and ppidat(m + 1,
  // rec) month m.
  EXPECT_EQ(p.ppiid(1, 1).trimmed(), "Garfield");
  EXPECT_EQ(p.ppiid(2, 1).trimmed(), "14010001");
  EXPECT_EQ(p.ppiid(1, 2).trimmed(), "Mesa");
  EXPECT_EQ(p.ppidat(1, 2), 1991.0f);
  EXPECT_EQ(p.ppidat(13, 2), 6.0f);  // December: 12 / 4 x 2
  // January of record 1: 1 / 4.
  EXPECT_EQ(p.ppidat(2, 1), 0.25f);
  EXPECT_EQ(p.ppnid(1, 1).trimmed(), "Delta");
  // Column 7 is June: 6 / 4 = 1.5.
  EXPECT_EQ(p.ppndat(7, 1), 1.5f);

  EXPECT_NE(screen.find("  Read; Reading PPt GIS Data for Irr. Land (17)\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("  Reading PPt GIS Data for  Non-Irrigated (18)\n"), std::string::npos) << screen;
  const auto echo = r.lines("PRCPRCH.OUT");
  const std::vector<std::string> want = {
      "",
      "",
      kDashes,
      " PRECIPITATION RECHARGE Via County Huc",
      " PRECIPITATION RECHARGE IS IN IN/MON",
      kDashes,
      "  PRECIPITATION RECHARGE ON IRRIGATED LANDS",
      "",
      "  YEAR  COUNTY             HUC    JAN    FEB    MAR    APR    MAY    JUN    JUL    AUG    SEP    OCT    NOV    DEC",
      "  1990  Garfield    14010001" + kMonthsEcho,
      "  1991  Mesa        14010002 0.5000 1.0000 1.5000 2.0000 2.5000 3.0000 3.5000 4.0000 4.5000 5.0000 5.5000 "
      "6.0000",
      "",
      "  PRECIPITATION RECHARGE ON NON-IRRIGATED LANDS",
      "",
      "  YEAR  COUNTY        HUC    JAN    FEB    MAR    APR    MAY    JUN    JUL    AUG    SEP    OCT    NOV    DEC",
      "  1991  Delta       14020005" + kMonthsEcho,
  };
  EXPECT_EQ(echo, want);
  const auto log = r.lines("run.log");
  // The county/HUC file is reported to the log as unit 17 and the non-irrigated one as 18 in the
  // next banners.
  EXPECT_TRUE(has_line(log, "   Read; Reading PPt GIS Data for  Irr. Land (17)"));
  EXPECT_TRUE(has_line(log, "  ChkTime; CountyHucPpt_Irr"));
  // An irrigated file that starts a year before the period's beginning still passes the check.
  EXPECT_TRUE(has_line(log, "    POR Begin:  1991 Min Year Provided:  1990"));
  EXPECT_TRUE(has_line(log, "  ChkTime; CountyHucPpt_Non"));
  EXPECT_TRUE(has_line(log, "    POR Begin:  1991 Min Year Provided:  1991"));
  const auto chk = r.lines("run.chk");
  EXPECT_TRUE(has_line(chk, "  Read; READING PRECIPITATION FOR IRRIGATED LANDS "));
  EXPECT_TRUE(has_line(chk, "  Read; READING PRECIPITATION DATA FOR NON-IRRIGATED LANDS"));
}

TEST(CountyHucPpt, FailuresStopTheRun) {
  struct Case {
    const char* what;
    std::string irr, non;
    std::string want;  // the line on the log
  };
  // Two irrigated records, enough for npi 2 from county_huc_dims.
  const std::string good = ppt_rec(1990, "Garfield", "14010001") + ppt_rec(1990, "Mesa", "14010002");
  std::string bad = ppt_rec(1990, "Mesa", "14010002");
  bad[40] = 'x';  // inside January's field
  // The first three cases run short of records or hit an unreadable value and name their unit; the
  // fourth reads but its only year, 1989, ends before the 1990 period, so ChkTime stops instead.
  const Case cases[] = {
      {"irrigated file ends early", "#\n" + ppt_rec(1990, "Garfield", "14010001"), "#\n#\n" + good,
       "   Read; Problem reading file  17"},
      {"unreadable irrigated value", "#\n" + ppt_rec(1990, "Garfield", "14010001") + bad, "#\n#\n" + good,
       "   Read; Problem reading file  17"},
      {"non-irrigated file holds only comments", "#\n" + good, "#\n#\n", "   Read; Problem reading file  18"},
      {"years miss the period of record", "#\n" + good, "#\n#\n" + ppt_rec(1989, "Delta", "14020005"),
       "  ChkTime; Problem for FILE TYPE (not name); CountyHucPpt_Non"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PptRun r;
    county_huc_dims(r.st);
    allocate_precipitation(r.d, r.st, r.usage);
    r.input(unit::ppt_irrigated, "irr.dat", c.irr);
    r.input(unit::ppt_nonirrigated, "non.dat", c.non);
    // Every case must stop; only the one expected log line is checked, anywhere in the log.
    expect_stop(r, [&] { read_county_huc_ppt(r.u, r.st, r.d.countyhuc); });
    const auto log = r.lines("run.log");
    EXPECT_TRUE(has_line(log, c.want));
  }
}

// Kriged records on a 2 x 3 grid: record n holds 100 n + 10 i + j at (i, j).
std::string kriged_record(int n, int month, int year) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " %d %d\n", month, year);
  std::string s = buf;
  for (int i = 1; i <= 2; ++i) {
    std::snprintf(buf, sizeof buf, " %d. %d. %d.\n", 100 * n + 10 * i + 1, 100 * n + 10 * i + 2, 100 * n + 10 * i + 3);
    s += buf;
  }
  return s;
}

TEST(KrigedPpt, ReadsMonthlyGridsAndTheYearListUntilTheRecordsEnd) {
  // Two comment lines, twelve records for 1990, then January 1991 as record 13.
  std::string months = "# kriged\n# month year rows\n";
  for (int m = 1; m <= 12; ++m) months += kriged_record(m, m, 1990);
  months += kriged_record(13, 1, 1991);
  struct Case {
    const char* what;
    std::string tail;
  };
  // Each tail ends the reading without a stop: a cut record, an unreadable value or month line, or
  // the end of file. The third tail shows that a good record after a bad one isn't read.
  const Case cases[] = {
      {"end of file", ""},
      {"a record cut short", " 2 1991\n 1 2 3\n"},
      {"an unreadable value", " 2 1991\n 1 x 3\n 4 5 6\n 3 1991\n 1 2 3\n 4 5 6\n"},
      {"an unreadable month line", " Feb 1991\n 1 2 3\n 4 5 6\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PptRun r;
    r.st.sw.ippt = 2;
    r.st.nrow = 2;
    r.st.ncol = 3;
    // Period of record 1990 to 1991, so the last year read, 1991, meets its end.
    r.st.ctl.iyrend = 1991;
    r.input(unit::kriged_ppt, "krig.dat", months + c.tail);
    const std::string screen = screen_of(r, [&] { readppt1(r.u, r.st, r.d.kriged); });
    const KrigedPpt& k = r.d.kriged;
    ASSERT_EQ(k.nrec, 13);
    // krgyrs lists each year once, in the order met.
    EXPECT_EQ(k.krgyrs, (std::vector<std::int32_t>{1990, 1991}));
    // k(record, row, column).
    EXPECT_EQ(k(1, 1, 1), 111.0f);
    EXPECT_EQ(k(1, 2, 3), 123.0f);
    EXPECT_EQ(k(7, 1, 2), 712.0f);
    EXPECT_EQ(k(13, 2, 1), 1321.0f);
    // The screen carries only the banner, none of the ChkTime lines.
    EXPECT_EQ(screen, " Reading Krigged PPt Data (103)\n");
    const auto log = r.lines("run.log");
    EXPECT_EQ(log[0], " ReadPpt1; Reading Krigged Ppt Data");
    EXPECT_EQ(log[1], " Reading Krigged PPt Data (103)");
    EXPECT_TRUE(has_line(log, "  ChkTime; pptKrigged_Data "));
    EXPECT_TRUE(has_line(log, "    POR End:    1991 Max Year Provided:  1991"));
  }
}

TEST(KrigedPpt, YearsShortOfThePeriodStopInChkTime) {
  PptRun r;
  r.st.nrow = 2;
  r.st.ncol = 3;
  // Ending the period in 1992 when the data end in 1991 makes ChkTime stop the run.
  r.st.ctl.iyrend = 1992;
  r.input(unit::kriged_ppt, "krig.dat", kriged_record(1, 1, 1990) + kriged_record(2, 1, 1991));
  expect_stop(r, [&] { readppt1(r.u, r.st, r.d.kriged); });
  const auto log = r.lines("run.log");
  EXPECT_TRUE(has_line(log, "  ChkTime; Problem for FILE TYPE (not name); pptKrigged_Data "));
  EXPECT_TRUE(has_line(log, "    POR End:    1992 Max Year Provided:  1991"));
}

TEST(SandDunes, ReadsCellsUpToARowOfZero) {
  struct Case {
    const char* what;
    std::string text;
    std::int32_t nsand;
  };
  // Commas and blanks both separate values; a row of 0 ends the list and the record after it is
  // ignored; an unreadable record also ends the list, keeping the cells read before it.
  const Case cases[] = {
      {"row 0 ends the list", "# dunes\n 3 4 80.0\n 5, 6, 400\n 0 0 0\n 7 8 9\n", 2},
      {"end of file", "# dunes\n 3 4 80.0\n 5 6 400\n", 2},
      {"an unreadable record", " 3 4 80.0\n 5 x 400\n 7 8 9\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PptRun r;
    r.input(unit::sand_dunes, "sand.dat", c.text);
    screen_of(r, [&] { readsand(r.u, r.st, r.d.sand); });
    const SandCells& s = r.d.sand;
    ASSERT_EQ(s.nsand, c.nsand);
    EXPECT_EQ(s.sandrow[0], 3);
    EXPECT_EQ(s.sandcol[0], 4);
    EXPECT_EQ(s.sandac[0], 80.0f);
    if (c.nsand > 1) {
      EXPECT_EQ(s.sandrow[1], 5);
      EXPECT_EQ(s.sandac[1], 400.0f);
    }
    // The log reports how many cells were kept.
    EXPECT_TRUE(has_line(r.lines("run.log"), "  Read; Special ppt cells read =  " + std::to_string(c.nsand)));
  }
}

TEST(SandDunes, NoCellStopsWithTheSandDuneMessage) {
  // Then the record the list ended on: a row of 0, the end of the file, a
  // record that does not read.
  const std::pair<const char*, std::string> cases[] = {
      {"# dunes\n 0 5 10\n 3 4 80\n", testing::record_line("sand.dat", 105, 2, " 0 5 10")},
      {"# only a comment\n", testing::end_line("sand.dat", 105, 1, "# only a comment")},
      {" x 4 80\n", testing::record_line("sand.dat", 105, 1, " x 4 80")},
  };
  for (const auto& [text, where] : cases) {
    SCOPED_TRACE(text);
    PptRun r;
    r.input(unit::sand_dunes, "sand.dat", text);
    expect_stop(r, [&] { readsand(r.u, r.st, r.d.sand); });
    const auto log = r.lines("run.log");
    ASSERT_GE(log.size(), 2u);
    // The last two log lines are the sand-dune message and where the list ended.
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{
                  "  ReadSand; problem reading file   105 no special precipitation cell (Sand Dunes) data provided",
                  where}));
  }
}

// A sand-dune cell must lie in the grid (here 3 rows, 4 columns); a row of
// 0 still ends the list before any check.
TEST(SandDunes, CellsOutsideTheGridStop) {
  struct Case {
    const char* text;
    const char* problem;  // "" when the cells are taken
  };
  // Rows must lie in 1 to nrow and columns in 1 to ncol. Record numbers count comment lines too,
  // so the second cell after "# dunes" is record 3.
  const Case cases[] = {
      {"# dunes\n 3 4 80\n 4 1 10\n", "record 3: sand-dune cell at row 4, column 1 is outside the grid of 3 rows and 4 columns"},
      {" 1 5 10\n", "record 1: sand-dune cell at row 1, column 5 is outside the grid of 3 rows and 4 columns"},
      {" 2 0 10\n", "record 1: sand-dune cell at row 2, column 0 is outside the grid of 3 rows and 4 columns"},
      {" -1 2 10\n", "record 1: sand-dune cell at row -1, column 2 is outside the grid of 3 rows and 4 columns"},
      {" 1 1 10\n 3 4 20\n 0 99 99\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PptRun r;
    r.st.nrow = 3;
    r.st.ncol = 4;
    r.input(unit::sand_dunes, "sand.dat", c.text);
    // An empty problem marks the case that reads and keeps two cells.
    if (*c.problem == '\0') {
      screen_of(r, [&] { readsand(r.u, r.st, r.d.sand); });
      EXPECT_EQ(r.d.sand.nsand, 2);
      continue;
    }
    const std::string screen = expect_stop(r, [&] { readsand(r.u, r.st, r.d.sand); });
    // The message names the file, its unit and the record, and goes to both log and screen.
    const std::string line = std::string("  Read; Problem in file sand.dat (unit 105), ") + c.problem;
    EXPECT_TRUE(has_line(r.lines("run.log"), line)) << line;
    EXPECT_TRUE(has_line(lines_of(screen), line)) << screen;
  }
}

// The orographic inputs of a 1 x 2 grid: ground 8000 and 6000 feet; two
// stations at 6000 and 8000 feet; f(z) = 0.001 z + 1, i.e. f = 7 at 6000 ft
// and 9 at 8000 ft.
struct OroFiles {
  // Ground surface of the two cells: cell (1, 1) at 8000 ft, cell (1, 2) at 6000 ft.
  std::string ground = "# ground\n 8000 6000\n";
  // Irrigated land 12 in cell 1 and 0 in cell 2; the non-irrigated file is the reverse.
  std::string irr = "# irrigated\n 12 0\n";
  std::string non = "# non-irrigated\n 0 12\n";
  // Coefficients c0, c1, c2 of the elevation function; the tests replace this exact text to change
  // it.
  std::string coef = " 1 0.001 0\n";
  std::string weights;
  std::string data;
  OroFiles() {
    // Station names start after seven blanks in 10-column fields; then station elevations, then
    // one row per cell with row, column and a weight for each station.
    weights = "# c0 c1 c2\n" + coef + "# names\n       " + lj("STA_A", 10) + lj("STA_B", 10) +
              "\n# elevations\n 6000 8000\n# row col weights\n 1 1 1.0 0.5\n 1 2 0.25 1.0\n";
    // 1950..1962: station A holds year - 1900 + month / 100, station B the month.
    data = "# station data\n  MO YEAR STA_A STA_B\n# month year values\n";
    // Thirteen years, 1950 to 1962; "%3d %4d" makes January 1960 read "  1 1960" followed by 60.01
    // and 1.00.
    for (int y = 1950; y <= 1962; ++y)
      for (int m = 1; m <= 12; ++m) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%3d %4d%6.2f%6.2f\n", m, y, y - 1900 + m / 100.0, static_cast<double>(m));
        data += buf;
      }
  }
};

// Grid 1 x 2, period 1960 to 1961, orographic method; the files are opened before sizing the
// arrays.
void open_oro(PptRun& r, const OroFiles& f) {
  r.st.sw.ippt = 3;
  r.st.nrow = 1;
  r.st.ncol = 2;
  r.st.ctl.iyrbeg = 1960;
  r.st.ctl.iyrend = 1961;
  r.input(unit::oro_ground, "ground.dat", f.ground);
  r.input(unit::oro_irrigated, "irr.dat", f.irr);
  r.input(unit::oro_nonirrigated, "non.dat", f.non);
  r.input(unit::oro_weights, "weights.dat", f.weights);
  r.input(unit::oro_data, "data.dat", f.data);
  allocate_precipitation(r.d, r.st, r.usage);
}

TEST(Orographic, ScalesWeightsByElevationAndKeepsThePeriodsRecords) {
  PptRun r;
  open_oro(r, OroFiles{});
  screen_of(r, [&] { readppt3(r.u, r.st, r.d.oro); });
  const OrographicPpt& o = r.d.oro;
  // orgse(row, column) is the ground elevation read from the ground file.
  EXPECT_EQ(o.orgse(1, 1), 8000.0f);
  EXPECT_EQ(o.orgse(1, 2), 6000.0f);
  EXPECT_EQ(o.orland(1, 1, 1), 12.0f);
  EXPECT_EQ(o.orland(1, 2, 2), 12.0f);
  EXPECT_NEAR(o.orland(1, 1, 3), 5.0f, 1e-5);  // 5/12 of 12
  EXPECT_NEAR(o.orland(1, 2, 3), 7.0f, 1e-5);  // 7/12 of 12
  ASSERT_EQ(o.nsta, 2);
  EXPECT_EQ(o.orstnam[1].trimmed(), "STA_B");
  // Cell at 8000 ft: the 6000-ft station by 9/7, the 8000-ft one unchanged.
  EXPECT_NEAR(o.orwgt(1, 1, 1), 9.0 / 7.0, 1e-5);
  // Station B stands at the cell's own 8000 ft, so its factor is 9 / 9 and the weight stays 0.5.
  EXPECT_NEAR(o.orwgt(1, 1, 2), 0.5, 1e-6);
  // Cell at 6000 ft: the 8000-ft station by 7/9.
  EXPECT_NEAR(o.orwgt(1, 2, 1), 0.25, 1e-6);
  EXPECT_NEAR(o.orwgt(1, 2, 2), 7.0 / 9.0, 1e-5);
  // 1960 January is the first record kept; 1962 ends the reading.
  ASSERT_EQ(o.nrec, 24);
  // ppt(record, station): record 1 is January 1960, station A = 1960 - 1900 + 1 / 100.
  EXPECT_FLOAT_EQ(o.ppt(1, 1), 60.01f);
  // Record 24 is December 1961: 61 + 0.12.
  EXPECT_FLOAT_EQ(o.ppt(24, 1), 61.12f);
  // Record 14 is February 1961; station B holds the month number.
  EXPECT_EQ(o.ppt(14, 2), 2.0f);
  EXPECT_EQ(o.first_year, 1960);
  EXPECT_EQ(o.last_year, 1961);
  // orsum and orstnam index stations from 0, so index 1 is STA_B, whose values are month numbers.
  EXPECT_EQ(o.orsum[1], 156.0f);  // twice 1 + ... + 12
  EXPECT_TRUE(has_line(r.lines("run.log"), "  ReadPpt3; Reading ground surface for Orographic ppt  from file  106"));
}

TEST(Orographic, DataEndingBeforeThePeriodEndsStopsInChkTime) {
  PptRun r;
  OroFiles f;
  // Cuts the data before January 1961, leaving only twelve records within the period.
  f.data = f.data.substr(0, f.data.find("  1 1961"));
  open_oro(r, f);
  screen_of(r, [&] { readppt3(r.u, r.st, r.d.oro); });
  EXPECT_EQ(r.d.oro.nrec, 12);
  // The missing year surfaces only here, when finish_orographic runs ChkTime, not during readppt3.
  expect_stop(r, [&] { finish_orographic(r.u, r.st, {0, 0, 1320.0f, 1320.0f}, r.d.oro); });
  const auto log = r.lines("run.log");
  EXPECT_TRUE(has_line(log, "  ChkTime; Problem for FILE TYPE (not name); Ppt_Orographic  "));
  EXPECT_TRUE(has_line(log, "    POR End:    1961 Max Year Provided:  1960"));
}

TEST(Orographic, StationWhereTheElevationFunctionIsZeroStops) {
  PptRun r;
  OroFiles f;
  // f(z) = 0.5 z - 3000 is 0 at station A's 6000 feet.
  f.weights.replace(f.weights.find(f.coef), f.coef.size(), " -3000 0.5 0\n");
  open_oro(r, f);
  const std::string screen = expect_stop(r, [&] { readppt3(r.u, r.st, r.d.oro); });
  const auto log = r.lines("run.log");
  ASSERT_GE(log.size(), 3u);
  // The station message is the third line from the end, before two closing lines.
  EXPECT_NE(log[log.size() - 3].find("elevation function is 0 at station  STA_A"), std::string::npos)
      << log[log.size() - 3];
  EXPECT_EQ(log.back(), "   Stopped in ReadPpt3, see *.log");
  EXPECT_NE(screen.find("   Stopped in ReadPpt3, see *.log"), std::string::npos);
}

TEST(Orographic, MissingGroundRowsStopInReadPpt3) {
  PptRun r;
  OroFiles f;
  // Only the comment remains, so the first ground row is missing.
  f.ground = "# ground\n";
  open_oro(r, f);
  expect_stop(r, [&] { readppt3(r.u, r.st, r.d.oro); });
  const auto log = r.lines("run.log");
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
            (std::vector<std::string>{
                "  ReadPpt3; problem reading file   106 no ground elevation for Orographic ppt data provided",
                testing::end_line("ground.dat", 106, 1, "# ground"), "   Stopped in ReadPpt3, see *.log"}));
}

TEST(Orographic, CellAreaNeedsConstantColumnWidthsAndRowHeights) {
  struct Case {
    SpacingHeaders h;
    bool ok;
  };
  // The first two fields are delr_flag and delc_flag; only 0 in both lets the area be formed. 1320
  // x 660 = 871200.
  for (const Case& c : {Case{{0, 0, 1320.0f, 660.0f}, true}, Case{{0, 1, 1320.0f, 660.0f}, false},
                        Case{{1, 0, 1320.0f, 660.0f}, false}}) {
    SCOPED_TRACE(std::to_string(c.h.delr_flag) + " " + std::to_string(c.h.delc_flag));
    PptRun r;
    open_oro(r, OroFiles{});
    screen_of(r, [&] { readppt3(r.u, r.st, r.d.oro); });
    if (c.ok) {
      screen_of(r, [&] { finish_orographic(r.u, r.st, c.h, r.d.oro); });
      EXPECT_EQ(r.d.oro.cellarea, 871200.0f);
      EXPECT_TRUE(has_line(r.lines("run.log"), "  ChkTime; Ppt_Orographic  "));
    } else {
      expect_stop(r, [&] { finish_orographic(r.u, r.st, c.h, r.d.oro); });
      const auto log = r.lines("run.log");
      ASSERT_GE(log.size(), 3u);
      // Either flag set stops the run with this two-line message and the shared stop line.
      EXPECT_EQ(log[log.size() - 3], " Read; Problem Orographic Ppt is on and");
      EXPECT_EQ(log[log.size() - 2], "       expects a constant row and column width");
      EXPECT_EQ(log.back(), kStopped);
    }
  }
}

TEST(Pluvix, ThePeriodMustCoverThePeriodOfRecord) {
  // The data period comes from the header's second record; it must start no later than the period
  // of record and end no earlier.
  const std::string begins = "## Error in ReadPpt4 - Krigged precipitation data begins in: 1991";
  const std::string begins2 = "##                   - Simulation POR begins in:            1990";
  const std::string ends = "## Error in ReadPpt4 - Krigged precipitation data ends in:   1994";
  const std::string ends2 = "##                   - Varnock POR ends in:                  1995";
  struct Case {
    const char* header;
    std::vector<std::string> errors;
  };
  // Each header's second record gives start month and year, then end month and year; 1989 to 1996
  // wider than 1990 to 1995 still passes, and both errors print when both ends miss.
  const Case cases[] = {
      {"# pluvix\n 1 1990 12 1995\n", {}},
      {"# pluvix\n 1 1989 12 1996\n", {}},
      {"# pluvix\n 1 1991 12 1995\n", {begins, begins2}},
      {"# pluvix\n 1 1990 12 1994\n", {ends, ends2}},
      {"# pluvix\n 1 1991 12 1994\n", {begins, begins2, ends, ends2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    PptRun r;
    r.st.sw.ippt = 4;
    r.st.ctl.iyrend = 1995;
    // One data record follows the header so the file has a body.
    r.input(unit::kriged_ppt, "pluvix.dat", std::string(c.header) + " 1 1990\n");
    std::vector<std::string> want = {"/Pluvix used for precipitation-based recharge. Reading in POR data"};
    want.insert(want.end(), c.errors.begin(), c.errors.end());
    if (c.errors.empty()) {
      int scratch = 0;
      const std::string screen = screen_of(r, [&] { scratch = readppt4(r.u, r.st); });
      // readppt4 returns unit 163, open for writing; printing 1 and closing it leaves " 1" in
      // fort.163.
      EXPECT_EQ(scratch, 163);
      r.u.print(scratch, 1);
      r.u.close(scratch);
      EXPECT_EQ(read_file("fort.163"), " 1\n");
      EXPECT_EQ(r.lines("run.log"), want);
    } else {
      const std::string screen = expect_stop(r, [&] { readppt4(r.u, r.st); });
      // A stop comes before that unit is opened, so fort.163 never appears.
      EXPECT_FALSE(fs::exists("fort.163"));
      // The period is judged on record 2, the header's second record.
      const std::string header(c.header);
      // Takes the header's second line without its newline, the text the log quotes for record 2.
      const std::size_t from = header.find('\n') + 1;
      want.push_back(testing::record_line("pluvix.dat", 103, 2, header.substr(from, header.size() - from - 1)));
      want.push_back(kStopped);
      EXPECT_EQ(r.lines("run.log"), want);
      EXPECT_NE(screen.find(c.errors.back()), std::string::npos) << screen;
    }
  }
}

// The generator's precipitation files, counted and read back, agree with the
// scenario they were drawn from.
TEST(PrecipGenerated, ReadsTheGeneratorsFilesConsistently) {
  PptRun r;
  synth::Options o;
  o.nrow = 12;
  o.ncol = 15;
  o.years = 3;
  o.stations = 4;
  o.seed = 7;
  // A fixed seed keeps the generated scenario the same on every run.
  const synth::Scenario s = synth::build_scenario(o);
  synth::Model m{r.dir.path() / "model", {}};
  fs::create_directories(m.dir);
  synth::write_precipitation(s, m);
  // Finds the file bound to a key; an unknown key records a failure and returns an empty path,
  // which the open below then rejects.
  auto path = [&](const std::string& key) {
    for (const auto& [k, f] : m.bound)
      if (k == key) return m.path(f).string();
    ADD_FAILURE() << key;
    return std::string();
  };
  // Every unit must open before counting, or the test stops.
  for (const auto& [unit_no, key] : std::vector<std::pair<int, std::string>>{
           {unit::precip_zones, "GIS_PrecipZone_Data"},
           {unit::ppt_irrigated, "CountyHucPpt_Irr"},
           {unit::ppt_nonirrigated, "CountyHucPpt_Non"},
           {unit::kriged_ppt, "Krigged_Precipitation"},
           {unit::sand_dunes, "GIS_Sand_Dunes"},
           {unit::oro_ground, "Orographic_Ground_Data"},
           {unit::oro_irrigated, "Orographic_Irrig_Land"},
           {unit::oro_nonirrigated, "Orographic_NonIrr_Land"},
           {unit::oro_weights, "Orographic_Ppt_Weights"},
           {unit::oro_data, "Orographic_Ppt_Data"}})
    ASSERT_TRUE(r.u.open_old(unit_no, path(key))) << key;

  RunState& st = r.st;
  st.nlay = s.nlay;
  st.nrow = s.nrow;
  st.ncol = s.ncol;
  st.ctl.iyrbeg = s.first_year;
  st.ctl.iyrend = s.last_year;
  for (const synth::County& c : s.counties) {
    st.ctl.cntyab.emplace_back(c.abbrev);
    st.ctl.cntynm.emplace_back(c.name);
  }
  for (const std::string& v : s.irrigated_codes) st.ctl.ivcode.emplace_back(v);
  // The counting passes fill st.dims from the files and must run before allocate_precipitation
  // sizes the arrays.
  pcpcnt(r.u, st.dims);
  pptcnt(r.u, st.dims);
  // One record per county and HUC pair for each year, in both tables.
  const std::int32_t pairs = static_cast<std::int32_t>(s.counties.size() * s.hucs.size());
  ASSERT_EQ(st.dims.npi, pairs * s.years());
  ASSERT_EQ(st.dims.npn, pairs * s.years());
  ASSERT_GT(st.dims.nch, 0);
  allocate_precipitation(r.d, st, r.usage);

  screen_of(r, [&] {
    read_precip_zones(r.u, st, r.d.zones);
    read_county_huc_ppt(r.u, st, r.d.countyhuc);
    readppt1(r.u, st, r.d.kriged);
    readsand(r.u, r.st, r.d.sand);
    readppt3(r.u, st, r.d.oro);
    finish_orographic(r.u, st, {0, 0, static_cast<float>(o.cell_ft), static_cast<float>(o.cell_ft)}, r.d.oro);
  });

  // Zones: county names replaced, irrigated flags from the codes, the cell
  // totals and acres as the headers state them.
  const PrecipZones& z = r.d.zones;
  // Cells are numbered across all zones, so this counter runs on from one zone into the next.
  std::int32_t cell = 0;
  for (std::int32_t e = 1; e <= z.nch; ++e) {
    const std::string county(z.pzname(2, e).trimmed());
    EXPECT_TRUE(std::any_of(s.counties.begin(), s.counties.end(), [&](const synth::County& c) { return c.name == county; }))
        << county;
    const std::string veg(z.pzname(3, e).trimmed());
    const bool irrigated = std::find(s.irrigated_codes.begin(), s.irrigated_codes.end(), veg) != s.irrigated_codes.end();
    EXPECT_EQ(z.pzirr(e), irrigated ? 1 : 0) << veg;
    double acres = 0.0;
    // The zone's cell count comes from its header, pztot(1, e).
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(z.pztot(1, e)); ++k) {
      ++cell;
      // The generator puts every cell in layer 1.
      EXPECT_EQ(z.pzcel(1, cell), 1.0f);
      EXPECT_GE(z.pzcel(2, cell), 1.0f);
      EXPECT_LE(z.pzcel(2, cell), static_cast<float>(s.nrow));
      acres += z.pzcel(4, cell);
    }
    // Allows 0.02 acres of rounding per cell plus 0.01.
    EXPECT_NEAR(acres, z.pztot(2, e), 0.02 * z.pztot(1, e) + 0.01);
  }
  // The zone headers together claim exactly the cells counted.
  EXPECT_EQ(cell, st.dims.npcl);

  // County/HUC: a record per pair and year, years in order.
  const CountyHucPpt& p = r.d.countyhuc;
  EXPECT_EQ(p.ppidat(1, 1), static_cast<float>(s.first_year));
  EXPECT_EQ(p.ppndat(1, st.dims.npn), static_cast<float>(s.last_year));
  EXPECT_EQ(p.ppiid(1, 1).trimmed(), s.counties[0].name);
  EXPECT_EQ(p.ppiid(2, 1).trimmed(), s.hucs[0]);

  // Kriged: twelve grids a year, -1 outside the valley.
  const KrigedPpt& k = r.d.kriged;
  EXPECT_EQ(k.nrec, 12 * s.years());
  std::vector<std::int32_t> years;
  for (std::int32_t y = s.first_year; y <= s.last_year; ++y) years.push_back(y);
  EXPECT_EQ(k.krgyrs, years);
  for (std::int32_t i = 1; i <= s.nrow; ++i)
    for (std::int32_t j = 1; j <= s.ncol; ++j) {
      // Grid 5 is May of the first year; a cell with ib 0 holds -1 and every other cell a positive
      // value.
      if (s.ib(1, i, j) == 0) EXPECT_EQ(k(5, i, j), -1.0f);
      else EXPECT_GT(k(5, i, j), 0.0f);
    }
  EXPECT_GE(r.d.sand.nsand, 1);

  // Orographic: the stations, weights that still sum near 1 where the cell
  // stands at a station's height, and twelve records a year of the run.
  const OrographicPpt& oro = r.d.oro;
  EXPECT_EQ(oro.nsta, o.stations);
  EXPECT_EQ(oro.nrec, 12 * s.years());
  EXPECT_EQ(oro.first_year, s.first_year);
  EXPECT_EQ(oro.last_year, s.last_year);
  // Spot-checks one ground cell against the scenario.
  EXPECT_EQ(oro.orgse(3, 4), s.ground(3, 4));
  for (std::int32_t t = 1; t <= oro.nsta; ++t) EXPECT_GE(oro.orwgt(2, 2, t), 0.0f);
  // Cells are square, so the area is the side in feet squared.
  EXPECT_FLOAT_EQ(oro.cellarea, static_cast<float>(o.cell_ft * o.cell_ft));
}

}  // namespace
}  // namespace varnock
