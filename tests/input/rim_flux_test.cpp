/*
 * Tests the four readers of rim inflow data, rim inflow areas, boundary flux cells and
 * surface-water returns. Each test builds a RimRun in a scratch folder, sets the counts or
 * switches it needs, and calls allocate() so the arrays exist. It then writes the input with
 * input() and only after that calls a reader inside screen_of, or inside expect_stop when the run
 * must end. Results are checked against the filled arrays and against the echo, listing, check and
 * log files read back through lines(). The last test runs all four readers on the generator's
 * files and rechecks every value against the records parsed column by column.
 */
#include "input/rim_flux.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <sstream>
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

// The banner rule that opens and closes the echo and listing headings of both rim readers.
const std::string kDashes(50, '-');
// Every reader stop in this file ends both the screen and the log with this line.
const std::string kStopped = "   Stopped in Read, see *.log";  // free format: a leading blank

// A run in a scratch folder: the output streams and echo files open on their
// units, a period of record, and the counts ALLOC would have.
struct RimRun : testing::ReaderRun {
  // Sized only by allocate() from st.dims, so a test must set nrima, nrimy, nrz and nrzcel before
  // calling it.
  RimFluxInputs d;

  // Iprin defaults to 1, so RIMFLOW.OUT and RIMAREA.OUT are open on their echo units; RimRun(0)
  // leaves them closed. The period of record is 2000-2001 unless a test changes st.ctl.
  explicit RimRun(std::int32_t iprin = 1)
      : ReaderRun(iprin, 2000, 2001, {{unit::rim_inflow_echo, "RIMFLOW.OUT"}, {unit::rim_area_echo, "RIMAREA.OUT"}}) {
    // Irch = 1 is one of the two things rim_inflow_wanted and rim_areas_wanted look for, the other
    // being an open file on the unit.
    st.sw.irch = 1;
  }
  // Usage receives the tallies; the boundary and return arrays are not sized here but by their own
  // readers.
  void allocate() { allocate_rim_flux(d, st, usage); }
};

// The lines of `all` from the first one equal to `from`, `n` of them.
std::vector<std::string> slice(const std::vector<std::string>& all, const std::string& from, std::size_t n) {
  // Only the first match counts, so `from` should be a line that appears once.
  const auto it = std::find(all.begin(), all.end(), from);
  // An empty result when `from` is missing or fewer than `n` lines follow it, so comparing it with
  // a full expected vector fails instead of reading past the end.
  if (it == all.end() || static_cast<std::size_t>(all.end() - it) < n) return {};
  return {it, it + static_cast<std::ptrdiff_t>(n)};
}

// Right-justifies each value in a field of `w` columns.
std::string fields(const std::vector<std::string>& v, std::size_t w) {
  std::string s;
  // Each value must be no wider than `w`. For example fields({"2000", "100.5"}, 10) gives six
  // blanks then 2000, five blanks then 100.5: 20 columns.
  for (const std::string& x : v) s += std::string(w - x.size(), ' ') + x;
  return s;
}

// ------------------------------------------------------------ sizing and conditions

TEST(RimFluxAllocate, SizesFromTheCountsAndTalliesThem) {
  // No files are involved: allocate_rim_flux works from the counts in st.dims alone.
  RunState st;
  st.dims.nrima = 3;
  st.dims.nrimy = 4;
  st.dims.nrz = 2;
  st.dims.nrzcel = 11;
  RimFluxInputs d;
  PoolUsage usage;
  // nrima 3 and nrimy 4 set the rim inflow table; nrz 2 and nrzcel 11 set the area tables.
  allocate_rim_flux(d, st, usage);
  EXPECT_EQ(d.rim.rimid.size(), 3u);
  EXPECT_EQ(d.rim.rimdat.extent(0), 3);
  EXPECT_EQ(d.rim.rimdat.extent(1), 4);
  // 13 values per zone and year: the year itself, then twelve months.
  EXPECT_EQ(d.rim.rimdat.extent(2), 13);
  EXPECT_EQ(d.areas.nrz, 2);
  EXPECT_EQ(d.areas.raid.size(), 2u);
  // Four totals per area: sequence number, cell count, acres and weighted acres, as the area test
  // reads them back.
  EXPECT_EQ(d.areas.ratot.extent(0), 4);
  EXPECT_EQ(d.areas.ratot.extent(1), 2);
  // RIMDAT 3 x 4 x 13 = 156, RATOT 4 x 2 = 8, the 11 cells' 5 values = 55.
  EXPECT_EQ(usage.reals, 156 + 8 + 55);
  // One identifier per rim zone (3) and one per area (2).
  EXPECT_EQ(usage.identifiers, 3 + 2);
  EXPECT_EQ(usage.integers, 0);
  // Nothing of the boundary or the returns before their files are read.
  EXPECT_EQ(d.boundary.mxbnd, 0);
  // The boundary cells and the returns are sized by their readers once the file gives the counts.
  EXPECT_EQ(d.returns.nswst, 0);
  EXPECT_EQ(d.returns.sw2gwm.size(), 0u);
}

// Checks the predicates that decide which inputs a run reads at all.
TEST(RimFluxConditions, EachInputIsReadUnderItsSwitches) {
  struct Case {
    std::int32_t ippt, isw2gw;
    bool returns;
  };
  // Surface-water returns only on the orographic path, and only with Isw2gw = 1.
  for (const Case c : {Case{1, 1, false}, Case{2, 1, false}, Case{3, 1, true}, Case{3, 0, false}, Case{3, 2, false},
                       Case{0, 1, false}}) {
    Switches s;
    s.ippt = c.ippt;
    s.isw2gw = c.isw2gw;
    // Only the Ippt 3 with Isw2gw 1 case expects true.
    EXPECT_EQ(sw_returns_wanted(s), c.returns) << "Ippt " << c.ippt << " Isw2gw " << c.isw2gw;
  }
  // Any positive Ibflx asks for the boundary file, 4 as well as 1; zero and negative values do
  // not.
  const std::pair<std::int32_t, bool> flux_cases[] = {{0, false}, {1, true}, {4, true}, {-2, false}};
  for (const auto& [ibflx, want] : flux_cases) {
    Switches s;
    s.ibflx = ibflx;
    EXPECT_EQ(boundary_flux_wanted(s), want) << "Ibflx " << ibflx;
  }
  // Rim inputs need Irch > 0 and a file on their unit.
  TempDir dir;
  // No file is open on either rim unit yet, so both predicates must be false even though Irch is
  // set to 1 below.
  textio::Units u;
  RunState st;
  // The file's text does not matter here; the same one-line file serves both units.
  write_file("rim.dat", "x\n");
  st.sw.irch = 1;
  EXPECT_FALSE(rim_inflow_wanted(st, u));
  EXPECT_FALSE(rim_areas_wanted(st, u));
  ASSERT_TRUE(u.open_old(unit::rim_inflow, "rim.dat"));
  ASSERT_TRUE(u.open_old(unit::rim_area, "rim.dat"));
  EXPECT_TRUE(rim_inflow_wanted(st, u));
  EXPECT_TRUE(rim_areas_wanted(st, u));
  // With both files still open, Irch 0 alone turns both inputs off.
  st.sw.irch = 0;
  EXPECT_FALSE(rim_inflow_wanted(st, u));
  EXPECT_FALSE(rim_areas_wanted(st, u));
}

// ------------------------------------------------------------ rim inflow data

const std::string kZoneLine = std::string("Rim inflow zone") + std::string(25, ' ') + "North Canyon";
// Each zone has eight of these; the first test makes one of them a "#" line.
const std::string kDescription = "description\n";

// One zone record, eight description records, then one record per year. The reader expects NRIMY
// year records per zone, so passing fewer years than NRIMY gives a cut-off file.
std::string rim_zone(const std::string& zone_line, const std::vector<std::string>& years) {
  std::string s = zone_line + "\n";
  for (int k = 0; k < 8; ++k) s += kDescription;
  for (const std::string& y : years) s += y + "\n";
  return s;
}

// Two years: the first with values that need rounding in the echo.
const std::string kYear2000 =
    fields({"2000", "100.5", "200", "300.", "412.25", "5000", "6000.125", "7", "8", "9", "10", "11", "12.345"}, 10);
// 99999.99 fills the echo's December field, leaving one leading blank.
const std::string kYear2001 = fields({"2001", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "99999.99"}, 10);

// Covers comment lines before the first zone, zone ids, years listed in either order, short
// records, and the echo, listing, check and log output.
TEST(RimInflow, ReadsZonesYearsAndEchoes) {
  RimRun r;
  r.st.dims.nrima = 2;
  r.st.dims.nrimy = 2;
  // Two zones of two years each make a 2 x 2 x 13 table.
  r.allocate();
  // Zone 2 lists its years the other way round; a "#" line among the
  // description records is text, not a comment.
  const std::string zone2 = std::string(40, 'x') + "South Fork";
  // The two leading "#" lines are passed over before zone 1's record; they are not counted among
  // its records.
  std::string text = "# rim inflow\n# acre-feet\n" + rim_zone(kZoneLine, {kYear2000, kYear2001});
  text += zone2 + "\n# not a comment\n";
  // Seven descriptions plus "# not a comment" make zone 2's eight description records.
  for (int k = 0; k < 7; ++k) text += kDescription;
  // The empty middle value becomes ten blanks, so zone 2's 2000 record has January 0 and February
  // 2.5.
  text += fields({"2001", "1.5"}, 10) + "\n" + fields({"2000", "", "2.5"}, 10) + "\n";
  r.input(unit::rim_inflow, "rim.dat", text);
  // Only the reading line reaches the screen when nothing goes wrong.
  const std::string screen = screen_of(r, [&] { read_rim_inflow(r.u, r.st, r.d.rim); });
  EXPECT_EQ(screen, "  Read; Reading Rim Inflow Data (50)\n");

  const RimInflowData& d = r.d.rim;
  // kZoneLine has 40 columns before "North Canyon", as zone 2's line has 40 x's, so the id is read
  // from column 41 and padded to 20 characters.
  EXPECT_EQ(d.rimid(1).view(), "North Canyon        ");
  EXPECT_EQ(d.rimid(2).view(), "South Fork          ");
  // rimdat(zone, slot, k): slots follow file order, not year order, as zone 2 shows with 2001 in
  // slot 1 and 2000 in slot 2.
  EXPECT_EQ(d.rimdat(1, 1, 1), 2000.0f);
  EXPECT_EQ(d.rimdat(1, 1, 2), 100.5f);
  EXPECT_EQ(d.rimdat(1, 1, 7), 6000.125f);
  EXPECT_EQ(d.rimdat(1, 1, 13), 12.345f);
  EXPECT_EQ(d.rimdat(1, 2, 1), 2001.0f);
  EXPECT_EQ(d.rimdat(1, 2, 13), 99999.99f);
  EXPECT_EQ(d.rimdat(2, 1, 1), 2001.0f);
  EXPECT_EQ(d.rimdat(2, 1, 2), 1.5f);
  EXPECT_EQ(d.rimdat(2, 1, 3), 0.0f);  // a short record reads as blanks
  EXPECT_EQ(d.rimdat(2, 2, 1), 2000.0f);
  EXPECT_EQ(d.rimdat(2, 2, 2), 0.0f);
  EXPECT_EQ(d.rimdat(2, 2, 3), 2.5f);

  // Echo bytes as gfortran writes these layouts (6000.125 is a tie: 6000.12).
  const std::string heading =
      "  YEAR       JAN      FEB      MAR      APR      MAY      JUN      JUL      AUG      SEP"
      "      OCT      NOV      DEC";
  // The banner goes to both the listing and the echo file.
  const std::vector<std::string> echo_head = {"", "", kDashes, " RIM INFLOW DATA", " VALUES ARE IN ACRE-FEET", kDashes};
  std::vector<std::string> want = echo_head;
  // Each zone adds a blank line, a zone line with its 20-character id and the month heading, then
  // one line per year with two decimals, e.g. 12.345 shown as 12.35.
  for (const std::string& s :
       {std::string(""), std::string("     RIM INFLOW ZONE   North Canyon        "), heading,
        std::string("  2000     100.50   200.00   300.00   412.25  5000.00  6000.12     7.00     8.00     9.00    "
                    "10.00    11.00    12.35"),
        std::string("  2001       1.00     2.00     3.00     4.00     5.00     6.00     7.00     8.00     9.00    "
                    "10.00    11.00 99999.99"),
        std::string(""), std::string("     RIM INFLOW ZONE   South Fork          "), heading})
    want.push_back(s);
  const auto echo = r.lines("RIMFLOW.OUT");
  // Zone 2's two year lines follow `want`; only the start of the first is compared.
  ASSERT_EQ(echo.size(), want.size() + 2);
  EXPECT_EQ(std::vector<std::string>(echo.begin(), echo.begin() + static_cast<std::ptrdiff_t>(want.size())), want);
  // Zone 2's first slot: year 2001 with 1.50 for January.
  EXPECT_EQ(echo[want.size()].substr(0, 17), "  2001       1.50");

  const auto listing = r.lines("run.out");
  // With the echo file open, the listing gets the banner plus a blank line and a pointer to the
  // echo file.
  std::vector<std::string> want_listing = echo_head;
  want_listing.push_back("");
  want_listing.push_back("     SEE RIMFLOW.OUT FILE");
  EXPECT_EQ(listing, want_listing);
  EXPECT_EQ(r.lines("run.chk"), (std::vector<std::string>{"", "  Read; READING RIM INFLOW RECHARGE DATA"}));
  const auto log = r.lines("run.log");
  // After the reading line the log holds the ChkTime block, which compares the period of record
  // with the smallest and largest years read.
  EXPECT_EQ(slice(log, "  Read; Reading Rim Inflow Data (50)", 7),
            (std::vector<std::string>{"  Read; Reading Rim Inflow Data (50)", "", "  ChkTime; Rim_Inflow      ",
                                      "    Data provided is OK with the POR selected",
                                      "    POR Begin:  2000 Min Year Provided:  2000",
                                      "    POR End:    2001 Max Year Provided:  2001", ""}));
}

// Iprin 0: the echo units are never opened.
TEST(RimInflow, WithoutDetailedPrintoutNothingIsEchoed) {
  RimRun r(0);
  r.st.dims.nrima = 1;
  r.st.dims.nrimy = 2;
  r.allocate();
  r.input(unit::rim_inflow, "rim.dat", rim_zone(kZoneLine, {kYear2000, kYear2001}));
  screen_of(r, [&] { read_rim_inflow(r.u, r.st, r.d.rim); });
  r.u.flush_all();
  // With no echo file open, the reader left no fort.51 file behind either.
  EXPECT_FALSE(fs::exists("fort.51"));
  // The listing still gets the banner, but no pointer to an echo file.
  EXPECT_EQ(r.lines("run.out"),
            (std::vector<std::string>{"", "", kDashes, " RIM INFLOW DATA", " VALUES ARE IN ACRE-FEET", kDashes}));
}

// The years are checked against the period of record: the smallest and the
// largest year over every zone.
TEST(RimInflow, YearsMustCoverThePeriodOfRecord) {
  struct Case {
    std::int32_t iyrbeg, iyrend;
    bool ok;
  };
  // Zone 1 holds 2000 and zone 2 holds 2001, so the years provided span 2000-2001. A period of
  // 2001-2001 lies inside that span; a begin of 1999 or an end of 2002 falls outside it and stops.
  for (const Case c :
       {Case{2000, 2001, true}, Case{2001, 2001, true}, Case{1999, 2001, false}, Case{2000, 2002, false}}) {
    SCOPED_TRACE(std::to_string(c.iyrbeg) + "-" + std::to_string(c.iyrend));
    // A fresh run per case gives each one its own scratch folder and log.
    RimRun r;
    r.st.ctl.iyrbeg = c.iyrbeg;
    r.st.ctl.iyrend = c.iyrend;
    r.st.dims.nrima = 2;
    // One year per zone, so each zone is its zone record, eight descriptions and a single year.
    r.st.dims.nrimy = 1;
    r.allocate();
    // Zone 1 holds 2000, zone 2 holds 2001.
    r.input(unit::rim_inflow, "rim.dat", rim_zone(kZoneLine, {kYear2000}) + rim_zone(kZoneLine, {kYear2001}));
    // The begin and end lines appear in the log whether the check passes or fails.
    const std::string min_line = "    POR Begin:  " + std::to_string(c.iyrbeg) + " Min Year Provided:  2000";
    const std::string max_line = "    POR End:    " + std::to_string(c.iyrend) + " Max Year Provided:  2001";
    if (c.ok) {
      screen_of(r, [&] { read_rim_inflow(r.u, r.st, r.d.rim); });
      const auto log = r.lines("run.log");
      EXPECT_TRUE(has_line(log, "    Data provided is OK with the POR selected"));
      EXPECT_TRUE(has_line(log, min_line));
      EXPECT_TRUE(has_line(log, max_line));
    } else {
      const std::string screen = expect_stop(r, [&] { read_rim_inflow(r.u, r.st, r.d.rim); });
      const auto log = r.lines("run.log");
      EXPECT_TRUE(has_line(log, "  ChkTime; Problem for FILE TYPE (not name); Rim_Inflow      "));
      EXPECT_TRUE(has_line(log, min_line));
      EXPECT_TRUE(has_line(log, max_line));
      EXPECT_EQ(log.back(), "  Stopped in ChkTime");  // free format: a leading blank
    }
  }
}

// A rim inflow file shorter than NRIMY years per zone, or a year record that
// does not convert: the rim file's own messages, a reminder about NRIMY.
TEST(RimInflow, CutOffOrUnreadableYearsStopWithTheReminder) {
  // Zone 1 is complete in every case; only zone 2 differs.
  const std::string zone1 = rim_zone(kZoneLine, {kYear2000, kYear2001});
  // February holds "2x", which does not convert.
  const std::string bad = fields({"2001", "1", "2x"}, 10);
  const char* what[] = {"second zone ends after one year", "second zone has no years", "bad value"};
  // Zone 2 has one year where two are expected, no years at all, or an unreadable second year.
  const std::string texts[] = {zone1 + rim_zone(kZoneLine, {kYear2000}), zone1 + rim_zone(kZoneLine, {}),
                               zone1 + rim_zone(kZoneLine, {kYear2000, bad})};
  // Zone 1 is records 1-11 (zone, 8 descriptions, 2 years); zone 2's
  // descriptions end on record 20, its years are records 21 and 22.
  const std::string where[] = {testing::end_line("rim.dat", 50, 21, kYear2000),
                               testing::end_line("rim.dat", 50, 20, "description"),
                               testing::record_line("rim.dat", 50, 22, bad)};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(what[k]);
    RimRun r;
    r.st.dims.nrima = 2;
    r.st.dims.nrimy = 2;
    r.allocate();
    r.input(unit::rim_inflow, "rim.dat", texts[k]);
    // The screen shows the reading line, the problem line for unit 50 with the reminder, the
    // record line and the stop line.
    const std::string screen = expect_stop(r, [&] { read_rim_inflow(r.u, r.st, r.d.rim); });
    EXPECT_EQ(screen,
              "  Read; Reading Rim Inflow Data (50)\n"
              "   Read; Problem reading file  50   Remember *.ctl reads the number of years\n" +
                  where[k] + "\n" + kStopped + "\n");
    const auto log = r.lines("run.log");
    ASSERT_GE(log.size(), 3u);
    // The log ends with the same lines, except that its problem line names the Rim Inflow file.
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{
                  "   Read; Problem reading Rim Inflow file  50   Remember *.ctl reads the number of years", where[k],
                  kStopped}));
  }
}

// The zone and description records have no error branch of their own: a file
// that ends there ends the run with the run-time read error report.
TEST(RimInflow, FileEndingBeforeAZoneRecordIsARunTimeReadError) {
  // The first text holds one full zone where two are expected, so zone 2's zone record meets the
  // end. The second ends after two of zone 1's descriptions.
  for (const std::string& text :
       {rim_zone(kZoneLine, {kYear2000, kYear2001}), kZoneLine + "\n" + kDescription + kDescription}) {
    RimRun r;
    r.st.dims.nrima = 2;
    r.st.dims.nrimy = 2;
    r.allocate();
    r.input(unit::rim_inflow, "rim.dat", text);
    // These stops are expected with the read_error exit status, unlike the reader's own stops
    // elsewhere.
    expect_stop(
        r, [&] { read_rim_inflow(r.u, r.st, r.d.rim); }, ExitStatus::read_error);
  }
}

// ------------------------------------------------------------ rim inflow areas

// "(A20,I4,2F12.0)" and "(3I12,2F12.0)".
std::string area_header(const std::string& id, int n, const std::string& acres, const std::string& weighted) {
  // The id is padded to 20 columns, the cell count takes 4, and the acres and weighted acres take
  // 12 each.
  return id + std::string(20 - id.size(), ' ') + fields({std::to_string(n)}, 4) + fields({acres, weighted}, 12) + "\n";
}
// Five 12-column fields: layer, row, column, area and factor.
std::string area_cell(int l, int i, int j, const std::string& area, const std::string& factor) {
  return fields({std::to_string(l), std::to_string(i), std::to_string(j), area, factor}, 12) + "\n";
}

// Covers comment lines before the first header, an area with no cells, and the echo, listing,
// check and log output.
TEST(RimAreas, ReadsAreasAndCellsAfterTheCommentsAndEchoes) {
  RimRun r;
  r.st.dims.nrz = 3;
  // nrzcel is the total number of cells over all areas: 2 + 0 + 3.
  r.st.dims.nrzcel = 5;
  r.st.dims.nhdrma = 2;
  r.allocate();
  // The two "#" lines at the top come before the first header. "80." and ".75" read the same as
  // "80" and "0.75".
  r.input(unit::rim_area, "rimarea.dat",
          "# rim areas\n# cells\n" + area_header("North Canyon", 2, "160", "120") + area_cell(1, 3, 12, "80", ".75") +
              area_cell(2, 14, 7, "80.", "0.75") + area_header("Empty", 0, "0", "0") +
              area_header("South Fork", 3, "30.5", "30.5") + area_cell(1, 1, 1, "10", "1") +
              area_cell(1, 1, 2, "10.5", "1") + area_cell(1, 2, 1, "10", "1"));
  const std::string screen = screen_of(r, [&] { read_rim_areas(r.u, r.st, r.d.areas); });
  EXPECT_EQ(screen, "  Read; Reading Rim Inflow GIS Data (45)\n");

  const RimAreaData& d = r.d.areas;
  EXPECT_EQ(d.raid(1).view(), "North Canyon        ");
  EXPECT_EQ(d.raid(2).view(), "Empty               ");
  EXPECT_EQ(d.raid(3).view(), "South Fork          ");
  // ratot(k, area): sequence number, cell count, acres and weighted acres, as each header gave
  // them.
  const float ratot[3][4] = {{1, 2, 160, 120}, {2, 0, 0, 0}, {3, 3, 30.5f, 30.5f}};
  for (int a = 1; a <= 3; ++a)
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(d.ratot(k, a), ratot[a - 1][k - 1]) << a << "," << k;
  // As deep as the largest area.
  ASSERT_EQ(d.racel.extent(0), 5);
  ASSERT_EQ(d.racel.extent(1), 3);
  ASSERT_EQ(d.racel.extent(2), 3);
  const float north[2][5] = {{1, 3, 12, 80, 0.75f}, {2, 14, 7, 80, 0.75f}};
  const float south[3][5] = {{1, 1, 1, 10, 1}, {1, 1, 2, 10.5f, 1}, {1, 2, 1, 10, 1}};
  for (int k = 1; k <= 5; ++k) {
    // Area 2, with no cells, is not checked.
    for (int c = 1; c <= 2; ++c) EXPECT_EQ(d.racel(k, c, 1), north[c - 1][k - 1]);
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(d.racel(k, c, 3), south[c - 1][k - 1]);
  }

  // Echo bytes as gfortran writes these layouts.
  const auto echo = r.lines("RIMAREA.OUT");
  // Unlike the inflow banner, this one ends with a blank line.
  const std::vector<std::string> banner = {"", "", kDashes, " RIM INFLOW AREA DATA", kDashes, ""};
  const std::string heading = "    RIM AREA ID        SEQ NO.  NO. CELLS  TOT ACRES    TOTAC*FAC";
  const std::string cell_heading = "   LAYER  ROW  COLUMN    AREA     FACTOR";
  std::vector<std::string> want = banner;
  // Each area gets a blank line, the heading, its header line, a blank line, the cell heading,
  // then its cells. "Empty" shows the headings with no cell lines.
  for (const std::string& s : {std::string(""),
                               heading,
                               std::string("  North Canyon            1          2        160.00      120.00"),
                               std::string(""),
                               cell_heading,
                               std::string("     1     3    12      80.00      0.75"),
                               std::string("     2    14     7      80.00      0.75"),
                               std::string(""),
                               heading,
                               std::string("  Empty                   2          0          0.00        0.00"),
                               std::string(""),
                               cell_heading,
                               std::string(""),
                               heading,
                               std::string("  South Fork              3          3         30.50       30.50"),
                               std::string(""),
                               cell_heading,
                               std::string("     1     1     1      10.00      1.00"),
                               std::string("     1     1     2      10.50      1.00"),
                               std::string("     1     2     1      10.00      1.00")})
    want.push_back(s);
  EXPECT_EQ(echo, want);
  std::vector<std::string> want_listing = banner;
  // The pointer follows the banner's trailing blank line directly.
  want_listing.push_back("     SEE RIMAREA.OUT");
  EXPECT_EQ(r.lines("run.out"), want_listing);
  EXPECT_EQ(r.lines("run.chk"), (std::vector<std::string>{"", "  Read; READING RIM INFLOW AREA GIS DATA"}));
  // No ChkTime block: the area data has no years to check.
  EXPECT_EQ(r.lines("run.log"), (std::vector<std::string>{"  Read; Reading Rim Inflow GIS Data (45)"}));
}

// The file is rewound first (the counter leaves it at its end).
TEST(RimAreas, RewindsTheFileTheCounterRead) {
  RimRun r;
  r.input(unit::rim_area, "rimarea.dat",
          "# rim areas\n" + area_header("A", 1, "40", "20") + area_cell(1, 2, 3, "40", ".5"));
  // rmacnt reads the area file through to count the areas and cells into st.dims, leaving the file
  // at its end. read_rim_areas must rewind to find the header.
  rmacnt(r.u, r.st.dims);
  ASSERT_EQ(r.st.dims.nrz, 1);
  ASSERT_EQ(r.st.dims.nrzcel, 1);
  r.allocate();
  screen_of(r, [&] { read_rim_areas(r.u, r.st, r.d.areas); });
  EXPECT_EQ(r.d.areas.raid(1).view().substr(0, 2), "A ");
  // Column 3 of the one cell, and its factor .5.
  EXPECT_EQ(r.d.areas.racel(3, 1, 1), 3.0f);
  EXPECT_EQ(r.d.areas.racel(5, 1, 1), 0.5f);
}

// A cell count larger than the cell records that follow, a cell or header that
// does not convert: the read-problem lines for unit 45.
TEST(RimAreas, CountsThatDisagreeWithTheRecordsStopTheRun) {
  // The records as written, without their newlines.
  const auto at = [](std::size_t n, const std::string& rec) {
    // The quoted record is the text as read, so the newline written with it is dropped.
    return testing::record_line("rimarea.dat", 45, n, rec.substr(0, rec.size() - 1));
  };
  const auto end = [](std::size_t n, const std::string& rec) {
    return testing::end_line("rimarea.dat", 45, n, rec.substr(0, rec.size() - 1));
  };
  struct Case {
    const char* what;
    std::string text;
    std::string where;  // the record read last
  };
  // Worked cases: a count of 3 with one cell meets the end after record 2. A count of 2 takes
  // header "B" (record 3) as a cell, and "B" does not convert. A factor of "x" stops at record 2.
  // A count field holding "x1" stops at record 1.
  const Case cases[] = {
      {"count larger than the cells, end of file", area_header("A", 3, "1", "1") + area_cell(1, 1, 1, "1", "1"),
       end(2, area_cell(1, 1, 1, "1", "1"))},
      {"count larger than the cells, next header read as a cell",
       area_header("A", 2, "1", "1") + area_cell(1, 1, 1, "1", "1") + area_header("B", 1, "1", "1") +
           area_cell(1, 1, 1, "1", "1"),
       at(3, area_header("B", 1, "1", "1"))},
      {"cell value not a number", area_header("A", 1, "1", "1") + area_cell(1, 1, 1, "1", "x"),
       at(2, area_cell(1, 1, 1, "1", "x"))},
      {"header count not a number", "A                   x1          1.          1.\n",
       at(1, "A                   x1          1.          1.\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RimRun r;
    // Counts larger than any case needs, so only the records cause the stop.
    r.st.dims.nrz = 2;
    r.st.dims.nrzcel = 4;
    r.allocate();
    r.input(unit::rim_area, "rimarea.dat", c.text);
    const std::string screen = expect_stop(r, [&] { read_rim_areas(r.u, r.st, r.d.areas); });
    // Unlike the inflow reader, the problem line for unit 45 carries no reminder.
    EXPECT_EQ(screen, "  Read; Reading Rim Inflow GIS Data (45)\n   Read; Problem reading file  45\n" + c.where + "\n" +
                          kStopped + "\n");
    const auto log = r.lines("run.log");
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{"   Read; Problem reading file  45", c.where, kStopped}));
  }
}

// ------------------------------------------------------------ boundary flux

TEST(TrimName, LeftJustifiesAndCutsAtTheFirstDoubleBlank) {
  // Leading blanks are dropped, the name is cut at its first double blank, and the rest is
  // blank-filled to 10. A single inner blank is kept, and an all-blank name stays blank.
  const std::pair<const char*, const char*> cases[] = {
      {"North     ", "North     "}, {"   North  ", "North     "}, {"North  Bdr", "North     "},
      {"North Bdr ", "North Bdr "}, {"  N/A     ", "N/A       "}, {" South  x ", "South     "},
      {"          ", "          "}, {"1234567890", "1234567890"}, {" 123456789", "123456789 "},
  };
  for (const auto& [in, out] : cases) {
    textio::FString<10> s(in);
    // trimname rewrites the 10-character buffer in place.
    trimname(10, s.data(), s.size());
    EXPECT_EQ(s.view(), out) << '"' << in << '"';
  }
}

// "(3I10,2F10.0,A10)": layer, row, column, a value, the conductance, the name.
std::string bf_record(int l, int i, int j, const std::string& cond, const std::string& name) {
  // The value is always 100., and the name starts at column 51 without padding.
  return fields({std::to_string(l), std::to_string(i), std::to_string(j), "100.", cond}, 10) + name + "\n";
}

// Logged after the count line when at least one record was dropped.
const std::vector<std::string> kNote = {
    " Note some cells may not be used because a ",  "    generic input file is provided that has data",
    "    for general heads (e.g. South Boundary).", "    Varnock only uses data for directions described",
    "    in the boundary (*.ghb) file that match",  "    directions in the control (*.ctl) file"};

// Ibflx and nbfreg both become the number of names, and bfdir receives the names in order.
void set_directions(RunState& st, const std::vector<std::string>& names) {
  st.sw.ibflx = static_cast<std::int32_t>(names.size());
  st.ctl.nbfreg = static_cast<std::int32_t>(names.size());
  st.ctl.bfdir.clear();
  for (const std::string& n : names) st.ctl.bfdir.emplace_back(n);
}

// N/A is dropped silently, an unknown (or blank) direction with a warning;
// leading blanks and text after a double blank do not keep a name from
// matching; the note follows the count line when cells were dropped.
TEST(BoundaryFlux, KeepsTheCellsOfTheControlFilesDirections) {
  RimRun r;
  // A blank region name in the control file names no region.
  set_directions(r.st, {"North", "South", "", "East"});
  r.allocate();
  // A header "7 0", a comment, the count 7, then seven records. North, "  South" and "East  old"
  // match; N/A is dropped silently. Canyon, the blank name and "North Bdr" (whose single blank
  // keeps it whole) are warned, leaving 3 of 7.
  r.input(unit::boundary_flux, "bflux.dat",
          "# boundary cells\n 7 0\n# stress period 1\n 7\n" + bf_record(1, 2, 3, "5000", "North") +
              bf_record(1, 3, 3, "6000", "       N/A") + bf_record(2, 4, 3, "7000.5", "  South") +
              bf_record(1, 5, 3, "8000", "East  old") + bf_record(1, 6, 3, "9000", "Canyon") +
              bf_record(1, 7, 3, "9500", "") + bf_record(3, 8, 9, "1e4", "North Bdr"));
  const std::string screen = screen_of(r, [&] { read_boundary_flux(r.u, r.st, r.d.boundary); });
  // A successful read writes nothing to the screen; even its reading line goes only to the log.
  EXPECT_EQ(screen, "");

  const BoundaryCells& d = r.d.boundary;
  // The arrays are sized to the 3 kept cells, not to the 7 records.
  ASSERT_EQ(d.mxbnd, 3);
  ASSERT_EQ(d.bflay.size(), 3u);
  ASSERT_EQ(d.bfcdir.size(), 3u);
  const std::int32_t want_cells[3][3] = {{1, 2, 3}, {2, 4, 3}, {1, 5, 3}};
  const float want_cond[3] = {5000.0f, 7000.5f, 8000.0f};
  // The direction is stored trimmed and blank-filled to 10.
  const char* want_dir[3] = {"North     ", "South     ", "East      "};
  for (std::int32_t k = 1; k <= 3; ++k) {
    EXPECT_EQ(d.bflay(k), want_cells[k - 1][0]);
    EXPECT_EQ(d.bfrow(k), want_cells[k - 1][1]);
    EXPECT_EQ(d.bfcol(k), want_cells[k - 1][2]);
    EXPECT_EQ(d.bfval(k), 100.0f);
    EXPECT_EQ(d.bfcond(k), want_cond[k - 1]);
    EXPECT_EQ(d.bfcdir(k).view(), want_dir[k - 1]);
  }

  // Warnings come in record order, before the count line; the blank name's warning ends in ten
  // blanks.
  std::vector<std::string> want = {
      "  Read; Reading Boundary Flux Data", "   Read; Warning flux not found for  Canyon    ",
      "   Read; Warning flux not found for            ", "   Read; Warning flux not found for  North Bdr ",
      "    Read; # of Boundary cells used =  3  of  7"};
  want.insert(want.end(), kNote.begin(), kNote.end());
  EXPECT_EQ(r.lines("run.log"), want);
}

// No record is dropped, so the count line ends the log without the note.
TEST(BoundaryFlux, NoNoteWhenEveryRecordIsKept) {
  RimRun r;
  set_directions(r.st, {"West"});
  r.allocate();
  r.input(unit::boundary_flux, "bflux.dat",
          "2 0\n2\n" + bf_record(1, 1, 1, "1", "West") + bf_record(1, 2, 1, "2", " West"));
  screen_of(r, [&] { read_boundary_flux(r.u, r.st, r.d.boundary); });
  EXPECT_EQ(r.d.boundary.mxbnd, 2);
  EXPECT_EQ(r.lines("run.log"), (std::vector<std::string>{"  Read; Reading Boundary Flux Data",
                                                          "    Read; # of Boundary cells used =  2  of  2"}));
}

// A kept cell must lie in the grid (5 layers, 1000 x 1000 here): a row or
// column outside it, or a layer above the grid, stops the reader with the
// record; a layer of 0 or less is kept (the flux stage does not count it).
TEST(BoundaryFlux, KeptCellsOutsideTheGridStopTheRun) {
  struct Case {
    std::int32_t lay, row, col;
    bool stops;
  };
  // Layers 0 and -1 are kept, even with row and column at 1000. A layer of 6, row 1001 or column 0
  // stops. A layer of 0 does not spare row 0 from the check.
  for (const Case c : {Case{0, 1, 1, false}, Case{-1, 1000, 1000, false}, Case{6, 1, 1, true},
                       Case{1, 1001, 1, true}, Case{1, 1, 0, true}, Case{0, 0, 1, true}}) {
    SCOPED_TRACE(std::to_string(c.lay) + " " + std::to_string(c.row) + " " + std::to_string(c.col));
    RimRun r;
    set_directions(r.st, {"West"});
    r.allocate();
    // The second record is dropped (N/A) and never checked.
    r.input(unit::boundary_flux, "bflux.dat",
            "3 0\n3\n" + bf_record(1, 1, 1, "1", "West") + bf_record(9, 9999, 9, "1", "N/A") +
                bf_record(c.lay, c.row, c.col, "2", "West"));
    if (!c.stops) {
      screen_of(r, [&] { read_boundary_flux(r.u, r.st, r.d.boundary); });
      // The two West records are kept; the checked cell is the second.
      ASSERT_EQ(r.d.boundary.mxbnd, 2);
      EXPECT_EQ(r.d.boundary.bflay(2), c.lay);
      continue;
    }
    expect_stop(r, [&] { read_boundary_flux(r.u, r.st, r.d.boundary); });
    const auto log = r.lines("run.log");
    ASSERT_GE(log.size(), 3u);
    // The record number takes 8 columns, and the layer, row and column 5 each.
    char want[128];
    std::snprintf(want, sizeof want,
                  "  Read; Problem cell outside the grid in file  104, record        5: layer %5d, row %5d, column %5d",
                  c.lay, c.row, c.col);
    // The cell's record, 5, read last.
    const std::string rec = bf_record(c.lay, c.row, c.col, "2", "West");
    // The grid message is followed by the usual problem line, the record line and the stop line.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
              (std::vector<std::string>{want, "   Read; Problem reading file  104",
                                        testing::record_line("bflux.dat", 104, 5, rec.substr(0, rec.size() - 1)),
                                        kStopped}));
  }
}

// More records than the limit stops the run before any record is read.
TEST(BoundaryFlux, MoreThan2000RecordsStopsBeforeTheRecords) {
  // 2000 is the largest count accepted.
  for (const std::int32_t n : {2000, 2001}) {
    SCOPED_TRACE(n);
    RimRun r;
    set_directions(r.st, {"North"});
    r.allocate();
    // The records that follow would raise warnings (and the file ends early).
    r.input(unit::boundary_flux, "bflux.dat",
            std::to_string(n) + " 0\n" + std::to_string(n) + "\n" + bf_record(1, 1, 1, "1", "Canyon"));
    const std::string screen = expect_stop(r, [&] { read_boundary_flux(r.u, r.st, r.d.boundary); });
    const auto log = r.lines("run.log");
    if (n == 2001) {
      // Found on the first record.
      const std::string where = testing::record_line("bflux.dat", 104, 1, "2001 0");
      // Here the problem line reaches only the log; the screen shows the record line and the stop
      // line.
      EXPECT_EQ(screen, where + "\n" + kStopped + "\n");
      EXPECT_EQ(log, (std::vector<std::string>{"  Read; Reading Boundary Flux Data",
                                               "   Read; Problem with boundary flux dimension, need  2001", where,
                                               kStopped}));
    } else {
      // 2000 is accepted: the records are read, and the file is too short.
      EXPECT_TRUE(has_line(log, "   Read; Warning flux not found for  Canyon    "));
      const std::string rec = bf_record(1, 1, 1, "1", "Canyon");
      ASSERT_GE(log.size(), 3u);
      EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
                (std::vector<std::string>{"   Read; Problem reading file  104",
                                          testing::end_line("bflux.dat", 104, 3, rec.substr(0, rec.size() - 1)),
                                          kStopped}));
    }
    // No cell is kept in either case: the 2001 stop comes before any record, and the one 2000
    // record names an unknown direction.
    EXPECT_EQ(r.d.boundary.mxbnd, 0);
  }
}

// A record count larger than the records, or an unreadable header or record.
TEST(BoundaryFlux, UnreadableFileStopsTheRun) {
  const std::string second = bf_record(1, 1, 2, "1", "North");
  // A layer field of "x" puts the whole record ten columns to the right.
  const std::string bad = std::string("         x") + bf_record(1, 1, 1, "1", "North");
  struct Case {
    const char* what;
    std::string text;
    std::string where;  // the record read last
  };
  // Worked cases: an empty file has no record. "2.5" is not an integer count. After the comment
  // and "2 0", only "# sp" follows, so the end is met after record 3. A count of 3 with two
  // records meets the end after record 4. A bad layer stops at record 3.
  const Case cases[] = {
      {"empty file", "", testing::empty_file_line("bflux.dat", 104)},
      {"count with a decimal point", "2.5 0\n2\n", testing::record_line("bflux.dat", 104, 1, "2.5 0")},
      // The comments are passed over looking for the count: the end follows "# sp".
      {"no record count", "# records\n2 0\n# sp\n", testing::end_line("bflux.dat", 104, 3, "# sp")},
      {"count larger than the records", "3 0\n3\n" + bf_record(1, 1, 1, "1", "North") + second,
       testing::end_line("bflux.dat", 104, 4, second.substr(0, second.size() - 1))},
      {"a layer that does not convert", "1 0\n1\n" + bad,
       testing::record_line("bflux.dat", 104, 3, bad.substr(0, bad.size() - 1))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RimRun r;
    set_directions(r.st, {"North"});
    r.allocate();
    r.input(unit::boundary_flux, "bflux.dat", c.text);
    const std::string screen = expect_stop(r, [&] { read_boundary_flux(r.u, r.st, r.d.boundary); });
    // Unlike the grid case, the screen starts with the problem line.
    EXPECT_EQ(screen, "   Read; Problem reading file  104\n" + c.where + "\n" + kStopped + "\n");
    const auto log = r.lines("run.log");
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{"   Read; Problem reading file  104", c.where, kStopped}));
  }
}

// ------------------------------------------------------------ surface-water returns

// "(I4,1X,A12,12F8.0,F13.0)".
std::string sw_record(int year, const std::string& id, const std::vector<double>& v) {
  // The year, one blank, a 12-column station id, twelve 8-column months and a 13-column total of
  // the months, each value with one decimal.
  char buf[256];
  std::string s;
  std::snprintf(buf, sizeof buf, "%4d %-12s", year, id.c_str());
  s = buf;
  double total = 0;
  for (double x : v) {
    std::snprintf(buf, sizeof buf, "%8.1f", x);
    s += buf;
    total += x;
  }
  std::snprintf(buf, sizeof buf, "%13.1f", total);
  return s + buf + "\n";
}

// Twelve months from `a` in steps of `step`; ramp(1, 1) is 1..12, summing to 78.
std::vector<double> ramp(double a, double step) {
  std::vector<double> v;
  for (int m = 0; m < 12; ++m) v.push_back(a + step * m);
  return v;
}

// Neither line counts as a record: with these two lines alone the reader finds no station.
const std::string kReturnsHead = "# returns to groundwater\nYEAR STATION      JAN ...\n";

TEST(SwReturns, SumsByStationAndSimulationMonth) {
  RimRun r;
  // The switches match the case sw_returns_wanted accepts, though the test calls the reader
  // directly.
  r.st.sw.ippt = 3;
  r.st.sw.isw2gw = 1;
  r.allocate();
  // POR 2000-2001. 1999 is before the run; 2002 ends the reading, so the
  // 2001 record after it is never read. ST-A has two records in 2000.
  r.input(unit::sw_returns, "swgw.dat",
          kReturnsHead + sw_record(1999, "ST-A", ramp(50, 0)) + sw_record(2000, "ST-A", ramp(1, 1)) +
              sw_record(2000, "ST-B", ramp(10, 0)) + sw_record(2000, "ST-A", ramp(1, 1)) +
              sw_record(2001, "ST-B", ramp(20, 0)) + sw_record(2002, "ST-A", ramp(7, 0)) +
              sw_record(2001, "ST-C", ramp(5, 0)));
  screen_of(r, [&] { read_sw_returns(r.u, r.st, r.d.returns); });

  const SwReturns& d = r.d.returns;
  // ST-C, after 2002, is never read. The 1999 and 2002 records still set the years provided, 1999
  // and 2002, in the log.
  ASSERT_EQ(d.nswst, 2);
  EXPECT_EQ(d.swstid(1).view(), "ST-A        ");
  EXPECT_EQ(d.swstid(2).view(), "ST-B        ");
  ASSERT_EQ(d.sw2gwm.extent(0), 2);
  // 24 months: twelve for each year of the 2000-2001 period.
  ASSERT_EQ(d.sw2gwm.extent(1), 24);
  // A month's index is (year - 2000) x 12 + month, so ST-B's 2001 values sit in months 13-24.
  for (std::int32_t m = 1; m <= 12; ++m) {
    EXPECT_EQ(d.sw2gwm(1, m), 2.0f * static_cast<float>(m)) << m;  // 1..12 twice
    EXPECT_EQ(d.sw2gwm(1, 12 + m), 0.0f) << m;
    EXPECT_EQ(d.sw2gwm(2, m), 10.0f) << m;
    EXPECT_EQ(d.sw2gwm(2, 12 + m), 20.0f) << m;
  }
  // Total 2 x 78 + 120 + 240 = 516 acre-feet over 2 years.
  EXPECT_EQ(r.lines("run.log"),
            (std::vector<std::string>{
                "  Read; Reading SW return to GW isw2gw =  1", "    GetStateM; Successfuly read     2 unique stations",
                "    GetStateM; Average flow =       258.", "", "  ChkTime; SwReturn to GW  ",
                "    Data provided is OK with the POR selected", "    POR Begin:  2000 Min Year Provided:  1999",
                "    POR End:    2001 Max Year Provided:  2002", ""}));
}

// A year that is missing moves the later years forward: each new year takes
// the next twelve months.
TEST(SwReturns, EachNewYearTakesTheNextTwelveMonths) {
  RimRun r;
  // A three-year period gives 36 months per station.
  r.st.ctl.iyrbeg = 2000;
  r.st.ctl.iyrend = 2002;
  r.allocate();
  // Only 2000 and 2002 are given. 2002 is the second new year seen, so it takes months 13-24 and
  // months 25-36 stay 0.
  r.input(unit::sw_returns, "swgw.dat",
          kReturnsHead + sw_record(2000, "S", ramp(1, 0)) + sw_record(2002, "S", ramp(3, 0)));
  screen_of(r, [&] { read_sw_returns(r.u, r.st, r.d.returns); });
  ASSERT_EQ(r.d.returns.sw2gwm.extent(1), 36);
  EXPECT_EQ(r.d.returns.sw2gwm(1, 1), 1.0f);
  EXPECT_EQ(r.d.returns.sw2gwm(1, 13), 3.0f);
  EXPECT_EQ(r.d.returns.sw2gwm(1, 25), 0.0f);
}

// Reading ends at end of file or at the first unreadable record, without a
// message; what was read before counts.
TEST(SwReturns, AnUnreadableRecordEndsTheReading) {
  RimRun r;
  r.allocate();
  std::string bad = sw_record(2001, "S", ramp(1, 0));
  // Column 20 is inside January, which covers columns 17-24 after the year, the blank and the
  // 12-column id.
  bad[20] = 'x';  // inside the January field
  // The bad record ends the reading, so the 2001 record for T is never read and only S is a
  // station.
  r.input(unit::sw_returns, "swgw.dat",
          kReturnsHead + sw_record(2000, "S", ramp(1, 0)) + sw_record(2001, "S", ramp(2, 0)) + bad +
              sw_record(2001, "T", ramp(4, 0)));
  screen_of(r, [&] { read_sw_returns(r.u, r.st, r.d.returns); });
  EXPECT_EQ(r.d.returns.nswst, 1);
  EXPECT_EQ(r.d.returns.sw2gwm(1, 1), 1.0f);
  // December 2001 holds S's second record, ramp(2, 0).
  EXPECT_EQ(r.d.returns.sw2gwm(1, 24), 2.0f);
  const auto log = r.lines("run.log");
  // (12 x 1 + 12 x 2) / 2 years = 18.
  EXPECT_TRUE(has_line(log, "    GetStateM; Average flow =        18."));
  EXPECT_TRUE(has_line(log, "    Data provided is OK with the POR selected"));
}

TEST(SwReturns, NoRecordsAtAllStopsInChkTime) {
  // An empty file, a lone comment and the two head lines all yield no record.
  for (const std::string& text : {std::string(""), std::string("# only comments\n"), kReturnsHead}) {
    RimRun r;
    r.allocate();
    r.input(unit::sw_returns, "swgw.dat", text);
    expect_stop(r, [&] { read_sw_returns(r.u, r.st, r.d.returns); });
    EXPECT_EQ(r.d.returns.nswst, 0);
    const auto log = r.lines("run.log");
    EXPECT_TRUE(has_line(log, "    GetStateM; Successfuly read     0 unique stations"));
    EXPECT_TRUE(has_line(log, "  ChkTime; Problem for FILE TYPE (not name); SwReturn to GW  "));
    // With no record read, the smallest year provided stays at 9999, before the POR begin.
    EXPECT_TRUE(has_line(log, "    POR Begin:  2000 Min Year Provided:  9999"));
  }
}

// Records must be grouped by year in ascending order: a year that goes back
// would be summed into the wrong months, so the run stops.
TEST(SwReturns, AYearGoingBackStopsTheRun) {
  RimRun r;
  r.allocate();
  const std::string back = sw_record(2000, "T", ramp(1, 0));
  r.input(unit::sw_returns, "swgw.dat",
          kReturnsHead + sw_record(2000, "S", ramp(1, 0)) + sw_record(2001, "S", ramp(1, 0)) + back);
  const std::string msg =
      "  GetStateM; Problem years not in ascending order in file 112, record 5: year 2000 after 2001";
  const std::string where = testing::record_line("swgw.dat", 112, 5, back.substr(0, back.size() - 1));
  const std::string screen = expect_stop(r, [&] { read_sw_returns(r.u, r.st, r.d.returns); });
  // The message, the record line and the stop line go to the screen as well as the log.
  EXPECT_EQ(screen, msg + "\n" + where + "\n" + kStopped + "\n");
  const auto log = r.lines("run.log");
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()), (std::vector<std::string>{msg, where, kStopped}));
}

// ------------------------------------------------------------ generated model

// A column of a fixed-width record, as a number.
double column(const std::string& rec, std::size_t from, std::size_t width) {
  // 0 when the record ends before `from`. Otherwise the field, cut short at the record's end, goes
  // to std::stod, which throws on a field that does not start with a number.
  return rec.size() <= from ? 0.0 : std::stod(rec.substr(from, width));
}

// The four files the generator writes, read back and checked against the
// scenario and against the records parsed column by column.
TEST(RimFluxGenerated, ReadsTheGeneratorsFilesConsistently) {
  // The default RimRun sets Irch 1 and opens both echo files.
  RimRun r;
  synth::Options o;
  o.nrow = 16;
  o.ncol = 22;
  o.nlay = 3;
  o.years = 3;
  o.rim_zones = 3;
  o.sw_stations = 4;
  o.ibflx = 3;
  o.seed = 5;
  const synth::Scenario s = synth::build_scenario(o);
  // The files go to a "model" folder in the scratch folder; the writer fills m.bound with each
  // file's key.
  synth::Model m{r.dir.path() / "model", {}};
  fs::create_directories(m.dir);
  synth::write_rim_flux_returns(s, m);
  // An unknown key fails the test and yields an empty path.
  auto path = [&](const std::string& key) {
    for (const auto& [k, f] : m.bound)
      if (k == key) return m.path(f).string();
    ADD_FAILURE() << key;
    return std::string();
  };
  ASSERT_TRUE(r.u.open_old(unit::rim_inflow, path("Rim_Inflow_Data")));
  ASSERT_TRUE(r.u.open_old(unit::rim_area, path("GIS_RimInflow_Data")));
  ASSERT_TRUE(r.u.open_old(unit::boundary_flux, path("Constant_Boundary_Data")));
  ASSERT_TRUE(r.u.open_old(unit::sw_returns, path("SurfaceWater_GroundWater")));

  r.st.sw.ibflx = o.ibflx;
  r.st.sw.ippt = 3;
  r.st.sw.isw2gw = 1;
  r.st.ctl.iyrbeg = s.first_year;
  r.st.ctl.iyrend = s.last_year;
  // The scenario's flux directions become the control file's regions; Ibflx comes from the
  // options.
  r.st.ctl.nbfreg = static_cast<std::int32_t>(s.flux_directions.size());
  for (const std::string& n : s.flux_directions) r.st.ctl.bfdir.emplace_back(n);
  r.st.dims.nrima = static_cast<std::int32_t>(s.rim_zones.size());
  r.st.dims.nrimy = s.years();
  // rmacnt sets nrz and nrzcel from the area file; read_rim_areas then rewinds it.
  rmacnt(r.u, r.st.dims);
  // Allocation must follow rmacnt, or the area tables are sized with no counts.
  r.allocate();

  // The four readers run in a fixed order within one screen capture.
  screen_of(r, [&] {
    read_rim_inflow(r.u, r.st, r.d.rim);
    read_rim_areas(r.u, r.st, r.d.areas);
    read_boundary_flux(r.u, r.st, r.d.boundary);
    read_sw_returns(r.u, r.st, r.d.returns);
  });

  // Rim inflow: every zone and year, the volumes as the records hold them.
  const auto rim_lines = lines_of(read_file(path("Rim_Inflow_Data")));
  // Leading "#" lines come before zone 1's record, as in the hand-written files.
  std::size_t at = 0;
  while (rim_lines[at][0] == '#') ++at;
  for (std::size_t z = 1; z <= s.rim_zones.size(); ++z) {
    EXPECT_EQ(r.d.rim.rimid(static_cast<std::int32_t>(z)).trimmed(), s.rim_zones[z - 1].id);
    // Skips the zone record and its eight descriptions to reach the first year.
    at += 9;
    for (std::int32_t y = 1; y <= s.years(); ++y, ++at) {
      const std::string& rec = rim_lines[at];
      EXPECT_EQ(r.d.rim.rimdat(static_cast<std::int32_t>(z), y, 1), static_cast<float>(s.first_year + y - 1));
      for (int mo = 1; mo <= 12; ++mo)
        EXPECT_EQ(r.d.rim.rimdat(static_cast<std::int32_t>(z), y, 1 + mo),
                  static_cast<float>(column(rec, static_cast<std::size_t>(10 * mo), 10)));
    }
  }

  // Rim areas: the scenario's zones and cells.
  ASSERT_EQ(r.d.areas.nrz, static_cast<std::int32_t>(s.rim_zones.size()));
  for (std::size_t z = 1; z <= s.rim_zones.size(); ++z) {
    const auto a = static_cast<std::int32_t>(z);
    const synth::Zone& zone = s.rim_zones[z - 1];
    EXPECT_EQ(r.d.areas.raid(a).trimmed(), zone.id);
    // ratot(2, a) is the cell count, and racel must hold that many cells.
    ASSERT_EQ(r.d.areas.ratot(2, a), static_cast<float>(zone.cells.size()));
    double acres = 0;
    for (std::size_t c = 1; c <= zone.cells.size(); ++c) {
      const synth::OverlayCell& cell = zone.cells[c - 1];
      const auto k = static_cast<std::int32_t>(c);
      EXPECT_EQ(r.d.areas.racel(1, k, a), static_cast<float>(cell.cell.lay));
      EXPECT_EQ(r.d.areas.racel(2, k, a), static_cast<float>(cell.cell.row));
      EXPECT_EQ(r.d.areas.racel(3, k, a), static_cast<float>(cell.cell.col));
      EXPECT_NEAR(r.d.areas.racel(4, k, a), cell.size, 0.006);
      EXPECT_NEAR(r.d.areas.racel(5, k, a), cell.factor, 0.006);
      acres += r.d.areas.racel(4, k, a);
    }
    // ratot(3, a) is compared with the sum of the cell areas as read.
    EXPECT_NEAR(r.d.areas.ratot(3, a), acres, 0.02);
  }

  // Boundary: all but the "N/A" and the unknown direction, each warned once.
  const auto bf_lines = lines_of(read_file(path("Constant_Boundary_Data")));
  std::vector<std::string> records;
  // Cell records are the lines longer than 50 columns that do not start with "#"; the count lines
  // are shorter.
  for (const std::string& l : bf_lines)
    if (l.size() > 50 && l[0] != '#') records.push_back(l);
  const BoundaryCells& b = r.d.boundary;
  // Two records are dropped: the "N/A" one and the one with the unknown direction.
  ASSERT_EQ(b.mxbnd, static_cast<std::int32_t>(records.size()) - 2);
  std::int32_t k = 0;
  for (const std::string& rec : records) {
    // The name starts at column 51. Records whose name is not a scenario direction are skipped, so
    // `k` walks the kept cells in order.
    std::string name = rec.substr(50);
    name.erase(name.find_last_not_of(' ') + 1);
    if (std::find(s.flux_directions.begin(), s.flux_directions.end(), name) == s.flux_directions.end()) continue;
    ++k;
    EXPECT_EQ(b.bflay(k), static_cast<std::int32_t>(column(rec, 0, 10)));
    EXPECT_EQ(b.bfrow(k), static_cast<std::int32_t>(column(rec, 10, 10)));
    EXPECT_EQ(b.bfcol(k), static_cast<std::int32_t>(column(rec, 20, 10)));
    EXPECT_EQ(b.bfcond(k), static_cast<float>(column(rec, 40, 10)));
    EXPECT_EQ(b.bfcdir(k).trimmed(), name);
  }
  EXPECT_EQ(k, b.mxbnd);
  const auto log = r.lines("run.log");
  const auto warnings = std::count_if(log.begin(), log.end(), [](const std::string& l) {
    return l.rfind("   Read; Warning flux not found for ", 0) == 0;
  });
  // Only one warning, since the "N/A" record is dropped silently.
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(has_line(log, "   Read; Warning flux not found for  Canyon    "));
  EXPECT_TRUE(has_line(log, "    Read; # of Boundary cells used =  " + std::to_string(b.mxbnd) + "  of  " +
                                std::to_string(records.size())));
  // Some records were dropped, so the note must be logged.
  EXPECT_TRUE(has_line(log, kNote.back()));

  // Returns: the stations in file order, each month as its record holds it;
  // the year before the run is passed over.
  const SwReturns& w = r.d.returns;
  ASSERT_EQ(w.nswst, static_cast<std::int32_t>(s.sw_stations.size()));
  for (std::size_t t = 1; t <= s.sw_stations.size(); ++t)
    EXPECT_EQ(w.swstid(static_cast<std::int32_t>(t)).trimmed(), s.sw_stations[t - 1]);
  ASSERT_EQ(w.sw2gwm.extent(1), 12 * s.years());
  double total = 0;
  int checked = 0;
  for (const std::string& rec : lines_of(read_file(path("SurfaceWater_GroundWater")))) {
    // Only records starting with a digit are data; the head lines are passed over.
    if (rec.empty() || !std::isdigit(static_cast<unsigned char>(rec[0]))) continue;
    const int year = std::stoi(rec.substr(0, 4));
    // The reader passes over years before the run too, so they are not checked.
    if (year < s.first_year) continue;
    std::string id = rec.substr(5, 12);
    id.erase(id.find_last_not_of(' ') + 1);
    // The station index is its place in the scenario's list, plus 1, which the loop above matched
    // to file order.
    const auto st = std::find(s.sw_stations.begin(), s.sw_stations.end(), id) - s.sw_stations.begin() + 1;
    for (int mo = 1; mo <= 12; ++mo) {
      // Month `mo` starts at column 17 + 8 x (mo - 1) and is 8 columns wide.
      const double v = column(rec, static_cast<std::size_t>(17 + 8 * (mo - 1)), 8);
      // The month index takes the year's place from the first year, which holds only if the
      // generator writes every year of the period.
      EXPECT_EQ(w.sw2gwm(static_cast<std::int32_t>(st), (year - s.first_year) * 12 + mo), static_cast<float>(v));
      total += v;
      ++checked;
    }
  }
  // Each station, year and month is checked once.
  EXPECT_EQ(checked, 12 * s.years() * static_cast<int>(s.sw_stations.size()));
  const auto avg = std::find_if(log.begin(), log.end(),
                                [](const std::string& l) { return l.rfind("    GetStateM; Average flow = ", 0) == 0; });
  ASSERT_NE(avg, log.end());
  // The log prints the average with no decimals (as "258." above), so it is compared within 1.0.
  EXPECT_NEAR(std::stod(avg->substr(30)), total / s.years(), 1.0);
  EXPECT_TRUE(has_line(log, "  ChkTime; SwReturn to GW  "));
  EXPECT_TRUE(has_line(log, "  ChkTime; Rim_Inflow      "));
  // Neither reader with a year check stopped the run.
  EXPECT_FALSE(has_line(log, " Stopped in ChkTime"));
}

}  // namespace
}  // namespace varnock
