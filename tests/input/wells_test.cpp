#include "input/wells.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "control/counters.hpp"
#include "synth/scenario.hpp"
#include "synth/writers.hpp"
#include "input/reader_run.hpp"
#include "input/record_line.hpp"
#include "test_util.hpp"
#include "textio/routines.hpp"
#include "textio/stop.hpp"
#include "run_capture.hpp"

namespace varnock {
namespace {

using testing::expect_stop;
using testing::screen_of;
using testing::has_line;

namespace fs = std::filesystem;
using textio::FString;
using varnock::testing::lines_of;
using varnock::testing::read_file;
using varnock::testing::TempDir;
using varnock::testing::write_file;

// The last line of every stop tail checked below, in the log and on the screen; comparisons are
// exact, so the blank is part of the expected text.
const std::string kStopped = "   Stopped in Read, see *.log";  // free format: a leading blank

// A run in a scratch folder with the output streams and echo files open, a
// period of record and the counts the counters and ALLOC would give.
struct WellRun : testing::ReaderRun {
  // The tables the readers fill; allocate() sizes them from st.dims, so counts() must come first.
  WellInputs d;

  // iprin 1 turns on the detailed printout that writes IRRWELLS.OUT and MUIN.OUT; the run covers
  // 2000 to 2001 and the two echo units get those file names.
  explicit WellRun(std::int32_t iprin = 1)
      : ReaderRun(iprin, 2000, 2001, {{unit::irr_wells_echo, "IRRWELLS.OUT"}, {unit::mi_echo, "MUIN.OUT"}}) {
    st.sw.ipmp = 1;
  }
  // Stands in for the counting pass: structures, parcels, wells and nhdwel go straight into
  // st.dims.
  void counts(std::int32_t ndw, std::int32_t ndpa, std::int32_t nwell, std::int32_t nhdwel) {
    st.dims.ndw = ndw;
    st.dims.ndpa = ndpa;
    st.dims.nwell = nwell;
    st.dims.nhdwel = nhdwel;
  }
  // Sizes d from st.dims and adds the words it holds to usage.
  void allocate() { allocate_wells(d, st, usage); }
};

// Right-justifies each value in a field of `w` columns.
std::string fields(const std::vector<std::string>& v, std::size_t w) {
  std::string s;
  for (const std::string& x : v) s += std::string(w - x.size(), ' ') + x;
  return s;
}
// Left-justifies s in w columns, with the same length rule: pad("S1", 12) is S1 followed by ten
// blanks.
std::string pad(const std::string& s, std::size_t w) { return s + std::string(w - s.size(), ' '); }

// Fixed-width records of the irrigation well file.
std::string structure_rec(const std::string& id, int parcels, const std::string& acres, const std::string& wacres) {
  return pad(id, 12) + fields({std::to_string(parcels), acres, wacres}, 12) + "\n";
}
// Parcel record: ID, then wells, acres, weighted acres and the sprinkler flag in 12-column fields,
// 60 columns.
std::string parcel_rec(const std::string& id, int wells, const std::string& acres, const std::string& wacres,
                       int sprinkler) {
  return pad(id, 12) + fields({std::to_string(wells), acres, wacres, std::to_string(sprinkler)}, 12) + "\n";
}
// Well record: five 12-column fields, 60 columns; the multi-node tests cut it at 60 to drop the
// newline and append the ID in columns 61-80.
std::string well_rec(int lay, int row, int col, const std::string& gpm, int year) {
  return fields({std::to_string(lay), std::to_string(row), std::to_string(col), gpm, std::to_string(year)}, 12) +
         "\n";
}

// One comment line; structure S1 with parcel P1 (three wells, two of them
// without a layer, one without capacity) and parcel P2 without wells;
// structure S2 with parcel P3 and one well.
std::string small_well_file() {
  // Counts match counts(2, 3, 4, 1) in the tests: 2 structures, 3 parcels, 4 wells. Well 1 has
  // layer 0 and year 0, well 2 has layer 0, row 0 and capacity 0, and S1's weighted acres 999
  // differ from its parcels' sum.
  return "# irrigation wells\n" + structure_rec("S1", 2, "100.", "999.") + parcel_rec("P1", 3, "60.", "30.5", 1) +
         well_rec(0, 5, 7, "100.", 0) + well_rec(0, 0, 7, "0.", 1990) + well_rec(2, 3, 4, "50.5", 2001) +
         parcel_rec("P2", 0, "40.", "20.25", 0) + structure_rec("S2", 1, "10.", "10.") + parcel_rec("P3", 1, "10.", "8.", 0) +
         well_rec(1, 2, 2, "12.5", 1985);
}

// ------------------------------------------------------------ sizing

TEST(WellsAllocate, SizesFromTheCountsAndTalliesThem) {
  RunState st;
  st.sw.ipmp = 1;
  st.dims.ndw = 2;
  st.dims.ndpa = 3;
  st.dims.nwell = 4;
  st.dims.nmip = 5;
  st.dims.nmipyr = 3;
  st.dims.nmii = 1;
  st.dims.nmiiyr = 2;
  WellInputs d;
  PoolUsage usage;
  allocate_wells(d, st, usage);
  EXPECT_EQ(d.irr.wdivid.size(), 2u);
  // Six rows of reals per structure, one column per structure.
  EXPECT_EQ(d.irr.wdivrec.extent(0), 6);
  EXPECT_EQ(d.irr.wdivrec.extent(1), 2);
  EXPECT_EQ(d.irr.parrec.extent(1), 3);
  EXPECT_EQ(d.irr.wellrec.extent(1), 4);
  EXPECT_EQ(d.irr.wellmnw.size(), 4u);
  // The pumping well count comes from nmip.
  EXPECT_EQ(d.mip.nwells, 5);
  EXPECT_EQ(d.mip.dat.extent(0), 5);
  EXPECT_EQ(d.mip.dat.extent(1), 3);
  EXPECT_EQ(d.mip.dat.extent(2), 13);
  EXPECT_EQ(d.mii.rec.extent(1), 1);
  // Reals: WDIVREC 12 + PARREC 18 + WELLREC 24 + MIPDAT 195 + MIIDAT 26.
  EXPECT_EQ(usage.reals, 12 + 18 + 24 + 195 + 26);
  // Integers: MIPREC 25 + MIIREC 5, MNW words 3 per M&I well, 5 per irrigation well.
  EXPECT_EQ(usage.integers, 25 + 5 + 3 * 6 + 5 * 4);
  // IDs: WDIVID, PARID, WELLMNW, MIPID + MIPMNW, MIIID + MIIMNW.
  EXPECT_EQ(usage.identifiers, 2 + 3 + 4 + 2 * 5 + 2 * 1);
}

TEST(WellsAllocate, MunicipalTablesOnlyWithPumping) {
  RunState st;  // pumping off: the M&I headers were read, their tables are not held
  st.dims.nmip = 5;
  st.dims.nmipyr = 3;
  st.dims.nmii = 1;
  st.dims.nmiiyr = 2;
  WellInputs d;
  PoolUsage usage;
  allocate_wells(d, st, usage);
  EXPECT_EQ(d.mip.dat.size(), 0u);
  EXPECT_EQ(d.mii.dat.size(), 0u);
  EXPECT_EQ(usage.reals + usage.integers + usage.identifiers, 0);
}

// ------------------------------------------------------------ irrigation wells

TEST(IrrigationWells, StoresStructuresParcelsAndWellsWithTheLocationChecks) {
  WellRun r;
  r.input(unit::irr_wells, "wells.dat", small_well_file());
  // The counts match the file exactly; larger counts in the file than here stop the run (see
  // EveryUnreadableRecordStopsTheRun).
  r.counts(2, 3, 4, 1);
  r.allocate();
  // screen_of returns what the reader wrote to the screen during the call.
  const std::string screen = screen_of(r, [&] { read_irrigation_wells(r.u, r.st, r.d); });
  const IrrigationWells& w = r.d.irr;

  // Tables are indexed from 1.
  EXPECT_EQ(w.wdivid(1), FString<12>("S1"));
  EXPECT_EQ(w.wdivid(2), FString<12>("S2"));
  // Sequence number, parcels, total acres; weighted acres become the parcels' sum.
  EXPECT_EQ(w.wdivrec(1, 2), 2.0f);
  // wdivrec(2, 1) is S1's two parcels and wdivrec(1, 2) is S2's sequence number; the file's 999
  // for S1 is replaced by 30.5 + 20.25 = 50.75, and S2 gets its one parcel's 8.
  EXPECT_EQ(w.wdivrec(2, 1), 2.0f);
  EXPECT_EQ(w.wdivrec(3, 1), 100.0f);
  EXPECT_EQ(w.wdivrec(4, 1), 30.5f + 20.25f);
  EXPECT_EQ(w.wdivrec(4, 2), 8.0f);
  // Parcels in file order, numbered within their structure.
  EXPECT_EQ(w.parid(3), FString<12>("P3"));
  // Row 1 is the parcel's number in its structure (P2 is second in S1, P3 first in S2), row 2 its
  // well count, row 3 acres, row 4 weighted acres, row 6 the sprinkler flag.
  EXPECT_EQ(w.parrec(1, 2), 2.0f);
  EXPECT_EQ(w.parrec(1, 3), 1.0f);
  EXPECT_EQ(w.parrec(2, 1), 3.0f);
  EXPECT_EQ(w.parrec(2, 2), 0.0f);
  EXPECT_EQ(w.parrec(3, 2), 40.0f);
  EXPECT_EQ(w.parrec(4, 1), 30.5f);
  EXPECT_EQ(w.parrec(6, 1), 1.0f);

  // One expected wellrec column: layer, row, column, capacity in ft3/day and year.
  struct Want {
    float lay, row, col, cfd, year;
  };
  // 100 gpm = 19250.002 ft3/day; 50.5 x 192.50002 = 9721.251; 12.5 x 192.50002 = 2406.25025.
  const Want want[] = {{1, 5, 7, 19250.002f, 1950}, {1, 0, 7, 0, 1990}, {2, 3, 4, 9721.251f, 2001},
                       {1, 2, 2, 2406.25025f, 1985}};
  // k is the well's 1-based column in wellrec, in file order across all parcels.
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    const Want& x = want[k - 1];
    EXPECT_EQ(w.wellrec(1, k), x.lay);
    EXPECT_EQ(w.wellrec(2, k), x.row);
    EXPECT_EQ(w.wellrec(3, k), x.col);
    // The capacity is a float product, so a few ulps of difference are allowed.
    EXPECT_FLOAT_EQ(w.wellrec(4, k), x.cfd);
    EXPECT_EQ(w.wellrec(5, k), x.year);
  }

  // The checks in their order: changed from layer 0; missing location, then the layer problem.
  const auto log = r.lines("run.log");
  const std::vector<std::string> want_log{
      "  Read; Reading Irrigation Well Data (40)",
      " well information for 0 layer that was changed, parcelP1          " + fields({"0", "5", "7"}, 6) +
          "  100.000" + fields({"0"}, 6),
      " well information for missing location P1          " + fields({"0", "0", "7"}, 6) + "    0.000" +
          fields({"1990"}, 6),
      "  Read; Problem layer =  0 for Structure S1           Parcel = P1          . Setting to layer 1"};
  EXPECT_EQ(log, want_log);

  // Only P1's second well has capacity 0; the number printed is its position within the parcel.
  const auto chk = r.lines("run.chk");
  const std::vector<std::string> want_chk{"",
                                          " Read; READING IRRIGATION WELL GIS DATA",
                                          "",
                                          " THE FOLLOWING WELLS HAVE ZERO PUMPING CAPACITY",
                                          "    STRUCTURE    PARCEL            WELL #",
                                          "     S1          P1                   2"};
  EXPECT_EQ(chk, want_chk);

  // One free-format line per well on the screen, after the progress line.
  const auto sl = lines_of(screen);
  // The progress line plus one line for each of the four wells.
  ASSERT_EQ(sl.size(), 5u);
  EXPECT_EQ(sl[0], "  Read; Reading Irrigation Well Data (40)");
  // The last line is S2's well; its capacity is printed in gpm, as read, not converted.
  std::istringstream w4(sl[4]);
  int l = 0, i = 0, j = 0, y = 0;
  float cap = 0;
  w4 >> l >> i >> j >> cap >> y;
  EXPECT_EQ(std::tie(l, i, j, y), std::make_tuple(1, 2, 2, 1985));
  EXPECT_EQ(cap, 12.5f);

  // With the detailed printout run.out carries only the heading and a pointer to the echo file.
  const auto out = r.lines("run.out");
  EXPECT_EQ(out, (std::vector<std::string>{"", "", std::string(50, '-'), " WELL DATA", " WELL CAPACITY IS IN GPM",
                                           std::string(50, '-'), "", "     SEE IRRWELLS.OUT FILE"}));
  const auto echo = r.lines("IRRWELLS.OUT");
  // The echo shows well 1 already in layer 1 but its year still 0, and capacities in gpm with one
  // decimal.
  const std::vector<std::string> want_echo{
      "", "", std::string(50, '-'), " WELL DATA", " WELL CAPACITY IS IN GPM", std::string(50, '-'), "",
      "   DIV ID     NO. PAR.       TOT ACRES       WTED TOT ACS",
      "S1              2      " + fields({"100.000", "999.000"}, 15), "",
      "  PARCEL ID   NO. WELLS      TOT ACRES       WTED ACRES  SPRINKLER (1)",
      "P1              3       " + fields({"60.000", "30.500"}, 15) + fields({"1"}, 8),
      "   LAY  ROW  COL  CAPACITY    YEAR", fields({"1", "5", "7"}, 5) + fields({"100.0"}, 11) + fields({"0"}, 8),
      fields({"1", "0", "7"}, 5) + fields({"0.0"}, 11) + fields({"1990"}, 8),
      fields({"2", "3", "4"}, 5) + fields({"50.5"}, 11) + fields({"2001"}, 8),
      "P2              0       " + fields({"40.000", "20.250"}, 15) + fields({"0"}, 8),
      "   LAY  ROW  COL  CAPACITY    YEAR"};
  // Only the part through P2's empty well heading is compared; S2's lines follow it.
  ASSERT_GE(echo.size(), want_echo.size());
  EXPECT_EQ(std::vector<std::string>(echo.begin(), echo.begin() + static_cast<std::ptrdiff_t>(want_echo.size())),
            want_echo);
}

// With iprin 0 no echo file is created under either name, and run.out lacks the pointer line.
TEST(IrrigationWells, WithoutDetailedPrintoutNothingGoesToTheEcho) {
  WellRun r(0);
  r.input(unit::irr_wells, "wells.dat", small_well_file());
  r.counts(2, 3, 4, 1);
  r.allocate();
  screen_of(r, [&] { read_irrigation_wells(r.u, r.st, r.d); });
  EXPECT_FALSE(fs::exists("IRRWELLS.OUT"));
  EXPECT_FALSE(fs::exists("fort.42"));
  const auto out = r.lines("run.out");
  EXPECT_FALSE(has_line(out, "     SEE IRRWELLS.OUT FILE"));
}

// The multi-node layout: the well ID in columns 61-80, top, bottom layer and
// the multi-parcel flag in I10 fields.
TEST(IrrigationWells, MultiNodeLayoutFillsTheWellRecords) {
  // Flags 1 and 2 both read the multi-node fields; they differ only in the echo heading.
  for (const std::int32_t flag : {1, 2}) {
    SCOPED_TRACE(flag);
    WellRun r;
    r.st.sw.mnwflag = flag;
    // Well 1's ID fills all 20 columns, with top 1, bottom 3 and multi-parcel 1; well 2 has ID W2,
    // top and bottom 2, multi-parcel 0 and year 0.
    const std::string text = structure_rec("S1", 1, "5.", "5.") + parcel_rec("P1", 2, "5.", "5.", 0) +
                             well_rec(1, 2, 3, "10.", 1999).substr(0, 60) + "WELL-A-LONG-NAME-001" +
                             fields({"1", "3", "1"}, 10) + "\n" + well_rec(2, 4, 6, "20.", 0).substr(0, 60) +
                             pad("W2", 20) + fields({"2", "2", "0"}, 10) + "\n";
    r.input(unit::irr_wells, "wells.dat", text);
    r.counts(1, 1, 2, 0);
    r.allocate();
    screen_of(r, [&] { read_irrigation_wells(r.u, r.st, r.d); });
    const IrrigationWells& w = r.d.irr;
    EXPECT_EQ(w.wellmnw(1).id, FString<20>("WELL-A-LONG-NAME-001"));
    EXPECT_EQ(std::tie(w.wellmnw(1).top, w.wellmnw(1).bottom, w.wellmnw(1).multi, w.wellmnw(1).zero),
              std::make_tuple(1, 3, 1, 0));
    EXPECT_EQ(w.wellmnw(2).id, FString<20>("W2"));
    EXPECT_EQ(std::tie(w.wellmnw(2).top, w.wellmnw(2).bottom, w.wellmnw(2).multi), std::make_tuple(2, 2, 0));
    EXPECT_EQ(w.wellrec(3, 2), 6.0f);
    // The first 60 columns are still read as in the plain layout, including year 0 becoming 1950.
    EXPECT_EQ(w.wellrec(5, 2), 1950.0f);
    const auto echo = r.lines("IRRWELLS.OUT");
    // The heading only for flag 1; the well echo with the first 12 characters of the ID.
    EXPECT_EQ(has_line(echo, "   LAY  ROW  COL  CAPACITY    YEAR   WELL_ID"), flag == 1);
    // The echo cuts the ID to its first 12 characters and adds top and bottom layer in 10-column
    // fields.
    EXPECT_TRUE(has_line(echo, fields({"1", "2", "3"}, 5) + fields({"10.0"}, 11) + fields({"1999"}, 8) +
                                   "WELL-A-LONG-" + fields({"1", "3"}, 10)));
  }
}

// Each malformed input must stop the run, either with the generic problem line, the record line
// and kStopped, or with the multi-node message.
TEST(IrrigationWells, EveryUnreadableRecordStopsTheRun) {
  // The records as written, without their newlines.
  const auto at = [](std::size_t n, const std::string& rec) {
    return testing::record_line("wells.dat", 40, n, rec.substr(0, rec.size() - 1));
  };
  const auto end = [](std::size_t n, const std::string& rec) {
    return testing::end_line("wells.dat", 40, n, rec.substr(0, rec.size() - 1));
  };
  // The counts and flag are what the run believes, so a case can make the file disagree with them.
  struct Case {
    const char* what;
    std::string text;
    std::int32_t ndw, ndpa, nwell, nhdwel, mnwflag;
    bool mnw_message;
    std::string where = "";  // the record read last, after the problem line
  };
  const std::string s1 = structure_rec("S1", 1, "5.", "5.");
  // Comment lines count as records. Where a count in the file exceeds the run's counts, the stop
  // names the record holding that count, before the parcels or wells are read.
  const Case cases[] = {
      {"comment records missing", "# only\n", 1, 1, 1, 2, 0, false, end(1, "# only\n")},
      {"bad parcel record", s1 + "P1          xx\n", 1, 1, 1, 0, 0, false, at(2, "P1          xx\n")},
      {"file ends in a parcel's wells", s1 + parcel_rec("P1", 2, "5.", "5.", 0) + well_rec(1, 1, 1, "1.", 0), 1, 1,
       2, 0, 0, false, end(3, well_rec(1, 1, 1, "1.", 0))},
      {"bad well record", s1 + parcel_rec("P1", 1, "5.", "5.", 0) + "           1           1   x\n", 1, 1, 1, 0, 0,
       false, at(3, "           1           1   x\n")},
      // Counts larger than the file was counted with stop on the record that holds them.
      {"more parcels than counted", structure_rec("S1", 2, "5.", "5.") + parcel_rec("P1", 0, "5.", "5.", 0) +
                                        parcel_rec("P2", 0, "5.", "5.", 0),
       1, 1, 0, 0, 0, false, at(1, structure_rec("S1", 2, "5.", "5."))},
      {"more wells than counted", s1 + parcel_rec("P1", 2, "5.", "5.", 0) + well_rec(1, 1, 1, "1.", 0) +
                                      well_rec(1, 1, 2, "1.", 0),
       1, 1, 1, 0, 0, false, at(2, parcel_rec("P1", 2, "5.", "5.", 0))},
      {"multi-node fields unreadable",
       s1 + parcel_rec("P1", 1, "5.", "5.", 0) + well_rec(1, 1, 1, "1.", 0).substr(0, 60) + pad("W1", 20) + "         x\n",
       1, 1, 1, 0, 1, true, at(3, well_rec(1, 1, 1, "1.", 0).substr(0, 60) + pad("W1", 20) + "         x\n")},
      {"multi-node file ends", s1 + parcel_rec("P1", 1, "5.", "5.", 0), 1, 1, 1, 0, 1, false,
       end(2, parcel_rec("P1", 1, "5.", "5.", 0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WellRun r;
    r.st.sw.mnwflag = c.mnwflag;
    r.input(unit::irr_wells, "wells.dat", c.text);
    r.counts(c.ndw, c.ndpa, c.nwell, c.nhdwel);
    r.allocate();
    // expect_stop fails the test unless the call stops the run, and returns the screen.
    const std::string screen = expect_stop(r, [&] { read_irrigation_wells(r.u, r.st, r.d); });
    const auto log = r.lines("run.log");
    // The multi-node message takes five log lines ending with the record, and has no kStopped
    // line.
    if (c.mnw_message) {
      const std::vector<std::string> msg{"   Read; Problem reading Irrigation Well file (40)",
                                         "         MNW flag is set - top layer, bottom layer, ",
                                         "         well ID and multi-parcel flag required in ",
                                         "         irrigation well input file.", c.where};
      ASSERT_GE(log.size(), 5u);
      EXPECT_EQ(std::vector<std::string>(log.end() - 5, log.end()), msg);
      EXPECT_NE(screen.find("   Read; Problem reading Irrigation Well file (40)\n"), std::string::npos);
    } else {
      // Otherwise the last three log lines, and the same three lines in a row on the screen.
      ASSERT_GE(log.size(), 3u);
      EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
                (std::vector<std::string>{"   Read; Problem reading file  40", c.where, kStopped}));
      EXPECT_NE(screen.find("   Read; Problem reading file  40\n" + c.where + "\n" + kStopped + "\n"),
                std::string::npos);
    }
  }
}

// A well whose layer, row or column lies outside the grid (5 layers, 1000 x
// 1000) stops in the reader with the file's unit and the well's record (the
// second well, record 5). The place checked is the one after an adjustment.
TEST(IrrigationWells, WellOutsideTheGridStopsInRead) {
  // Each case is one placement of the second well, or an adjustment that moves a well.
  struct Case {
    const char* what;
    int lay, row, col;
    std::string adjustment;  // a well-adjustment file, when not empty
    const char* where;       // layer, row and column reported
  };
  // The message prints each number in a 6-column field; record 5 is the comment, structure,
  // parcel, first well, then the second well.
  const Case cases[] = {
      {"layer below the grid", 6, 2, 3, "", "layer     6, row     2, column     3"},
      {"negative layer", -1, 2, 3, "", "layer    -1, row     2, column     3"},
      {"row past the grid", 1, 1001, 3, "", "layer     1, row  1001, column     3"},
      {"negative row", 1, -2, 3, "", "layer     1, row    -2, column     3"},
      {"column past the grid", 1, 2, 1001, "", "layer     1, row     2, column  1001"},
      {"negative column", 1, 2, -4, "", "layer     1, row     2, column    -4"},
      // A missing row does not excuse a layer outside the grid.
      {"layer below the grid, no row", 6, 0, 3, "", "layer     6, row     0, column     3"},
      // A move outside the grid stops already in the adjustment reader.
      {"moved outside the grid", 1, 2, 3, "S1 P1 1 2 3 1 1001 3\n",
       "well S1 of parcel P1 moves to layer 1, row 1001, column 3, outside the grid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WellRun r;
    // With adjustments on the stop comes from read_well_adjustments, on unit 111 and its record 1;
    // the irrigation reader never runs.
    if (!c.adjustment.empty()) {
      r.st.sw.iwadj = 1;
      r.input(unit::well_adjust, "adj.dat", c.adjustment);
      const std::string screen = expect_stop(r, [&] { read_well_adjustments(r.u, r.st, r.d.adj); });
      const std::string line = std::string("  Read; Problem in file adj.dat (unit 111), record 1: ") + c.where;
      EXPECT_TRUE(has_line(r.lines("run.log"), line)) << line;
      EXPECT_TRUE(has_line(lines_of(screen), line)) << screen;
      continue;
    }
    const std::string second = well_rec(c.lay, c.row, c.col, "10.", 0);
    r.input(unit::irr_wells, "wells.dat",
            "# wells\n" + structure_rec("S1", 1, "5.", "5.") + parcel_rec("P1", 2, "5.", "5.", 0) +
                well_rec(1, 1, 1, "10.", 0) + second);
    r.counts(1, 1, 2, 1);
    r.allocate();
    const std::string screen = expect_stop(r, [&] { read_irrigation_wells(r.u, r.st, r.d); });
    // The grid message names unit 40 and record 5, then the common stop lines name the same
    // record; log and screen end with the same four lines.
    const std::string problem = "  Read; Problem cell outside the grid in file   40, record        5: " +
                                std::string(c.where);
    const std::vector<std::string> tail{problem, "   Read; Problem reading file  40",
                                        testing::record_line("wells.dat", 40, 5, second.substr(0, second.size() - 1)),
                                        kStopped};
    const auto log = r.lines("run.log");
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()), tail);
    const auto sl = lines_of(screen);
    ASSERT_GE(sl.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(sl.end() - 4, sl.end()), tail);
  }
}

// Places the reader keeps: a missing row or column (the stage gives such a
// well no cell), layer 0 (moved to layer 1) and the grid's last cell.
TEST(IrrigationWells, MissingRowOrColumnAndLayerZeroAreKept) {
  // The stored layer per case: 0 becomes 1 whatever the row and column; rows and columns are
  // stored as read, 0 included, and 5, 1000, 1000 is accepted.
  struct Case {
    int lay, row, col;
    float want_lay;
  };
  const Case cases[] = {{2, 3, 0, 2.0f}, {3, 0, 9, 3.0f}, {0, 4, 0, 1.0f}, {0, 0, 0, 1.0f}, {5, 1000, 1000, 5.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lay << " " << c.row << " " << c.col);
    WellRun r;
    r.input(unit::irr_wells, "wells.dat",
            structure_rec("S1", 1, "5.", "5.") + parcel_rec("P1", 1, "5.", "5.", 0) +
                well_rec(c.lay, c.row, c.col, "10.", 0));
    r.counts(1, 1, 1, 0);
    r.allocate();
    screen_of(r, [&] { read_irrigation_wells(r.u, r.st, r.d); });
    const IrrigationWells& w = r.d.irr;
    EXPECT_EQ(std::make_tuple(w.wellrec(1, 1), w.wellrec(2, 1), w.wellrec(3, 1)),
              std::make_tuple(c.want_lay, static_cast<float>(c.row), static_cast<float>(c.col)));
  }
}

// ------------------------------------------------------------ adjustments

TEST(WellAdjustments, ReadsUntilTheFirstBadRecordAndMovesOnlyExactMatches) {
  WellRun r;
  r.st.sw.iwadj = 1;
  // Sizing the well tables after the adjustments are read must keep them.
  // The layer-0 record must not match: the well is moved to layer 1 before the
  // look-up. A second record for the same old location loses to the first.
  // The records that must not match move their wells to (4, 9, 9), a cell of
  // the grid, so that only the look-up decides.
  r.input(unit::well_adjust, "adj.dat",
          "# adjustments\n# str parcel old new\n"
          "S1 P1 0 5 7 4 9 9\n"
          "S1 P1 1 5 7 2 6 8\n"
          "S1 P1 1 5 7 3 3 3\n"
          "S2 P3 1 2 2 1 2 3\n"
          "MI1 P1 1 2 3 4 9 9\n"
          "MI1 99999 1 2 3 2 4 4\n"
          "bad record x 1 1 1 1 1\n"
          "S2 P3 1 2 3 2 2 2\n");
  // The two comment lines are skipped, six records are read, and the unreadable one ends the
  // reading without stopping the run; the record after it is never read.
  EXPECT_EQ(read_well_adjustments(r.u, r.st, r.d.adj), 6);  // reading ends at the bad record
  // Nothing is counted until a reader looks a well up.
  EXPECT_EQ(r.d.adj.adjusted, 0);

  r.input(unit::irr_wells, "wells.dat", small_well_file());
  // One pumping well, MI1, with one year, at layer 1, row 2, column 3.
  r.input(unit::mi_pumping, "mip.dat",
          "1 1\n"
          "MI1 1 1 2 3 7\n"
          "2000 1 2 3 4 5 6 7 8 9 10 11 12\n");
  r.counts(2, 3, 4, 1);
  r.st.dims.nmip = 1;
  r.st.dims.nmipyr = 1;
  r.st.ctl.iyrend = 2000;
  r.allocate();
  // read_mi_pumping starts after the header, so it is read here as header() does.
  textio::skipn(r.u, unit::mi_pumping);
  std::int32_t a = 0, b = 0;
  ASSERT_EQ(r.u.read_free(unit::mi_pumping, a, b), textio::ReadStatus::ok);
  screen_of(r, [&] {
    read_irrigation_wells(r.u, r.st, r.d);
    read_mi_pumping(r.u, r.st, r.d);
  });
  const IrrigationWells& w = r.d.irr;
  // Well 1 (layer 0 -> 1, row 5, column 7) takes the first record for layer 1.
  EXPECT_EQ(std::make_tuple(w.wellrec(1, 1), w.wellrec(2, 1), w.wellrec(3, 1)), std::make_tuple(2.0f, 6.0f, 8.0f));
  // Well 4 of S2/P3 at (1,2,2) moves once: a moved well is not looked up again.
  EXPECT_EQ(std::make_tuple(w.wellrec(1, 4), w.wellrec(2, 4), w.wellrec(3, 4)), std::make_tuple(1.0f, 2.0f, 3.0f));
  // Well 3 at layer 2, row 3, column 4 has no record and keeps its layer.
  EXPECT_EQ(w.wellrec(1, 3), 2.0f);
  // The M&I well matches with the parcel ID 99999 only (the P1 record for its cell comes first).
  EXPECT_EQ(std::make_tuple(r.d.mip.rec(2, 1), r.d.mip.rec(3, 1), r.d.mip.rec(4, 1)), std::make_tuple(2, 4, 4));
  EXPECT_EQ(r.d.adj.adjusted, 3);
}

// The new place of an adjusted well must be in the grid (here 2 layers,
// 5 rows, 6 columns). A 0 keeps its meaning in the well files (layer 0 is
// layer 1, row or column 0 a well without a location) and is taken.
TEST(WellAdjustments, NewPlacesBeyondTheGridStop) {
  // The first record of each file, S0 P0 to (2, 2, 2), is record 2 and inside the grid; the case's
  // record is record 3.
  struct Case {
    const char* record;
    const char* problem;  // "" when the record is taken
  };
  const Case cases[] = {
      {"S1 P1 1 1 1 3 1 1", "well S1 of parcel P1 moves to layer 3, row 1, column 1, outside the grid"},
      {"S1 P1 1 1 1 1 6 1", "well S1 of parcel P1 moves to layer 1, row 6, column 1, outside the grid"},
      {"S1 P1 1 1 1 1 1 7", "well S1 of parcel P1 moves to layer 1, row 1, column 7, outside the grid"},
      {"MI1 99999 1 1 1 -1 2 2", "well MI1 of parcel 99999 moves to layer -1, row 2, column 2, outside the grid"},
      {"S1 P1 1 1 1 0 0 0", ""},
      {"S1 P1 9 9 9 2 5 6", ""},  // an old place beyond the grid only never matches
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    WellRun r;
    r.st.nlay = 2;
    r.st.nrow = 5;
    r.st.ncol = 6;
    r.input(unit::well_adjust, "adj.dat", std::string("# adjustments\nS0 P0 1 1 1 2 2 2\n") + c.record + "\n");
    // An empty problem means both records are taken.
    if (*c.problem == '\0') {
      screen_of(r, [&] { EXPECT_EQ(read_well_adjustments(r.u, r.st, r.d.adj), 2); });
      continue;
    }
    const std::string screen = expect_stop(r, [&] { read_well_adjustments(r.u, r.st, r.d.adj); });
    const std::string line = std::string("  Read; Problem in file adj.dat (unit 111), record 3: ") + c.problem;
    EXPECT_TRUE(has_line(r.lines("run.log"), line)) << line;
    EXPECT_TRUE(has_line(lines_of(screen), line)) << screen;
  }
}

// Record k moves structure S<k>, parcel P, from layer 1, row 1, column k to (2, 2, 2).
TEST(WellAdjustments, TheTableGrowsPastAHundredRecords) {
  WellRun r;
  std::string text;
  for (int k = 1; k <= 250; ++k) {
    const std::string n = std::to_string(k);
    text.append("S").append(n).append(" P 1 1 ").append(n).append(" 2 2 2\n");
  }
  r.input(unit::well_adjust, "adj.dat", text);
  EXPECT_EQ(read_well_adjustments(r.u, r.st, r.d.adj), 250);
  std::int32_t l = 1, i = 1, j = 201;
  // Entries far past the hundredth are still found.
  EXPECT_TRUE(adjust_well(r.d.adj, FString<12>("S201"), FString<12>("P"), l, i, j));
  EXPECT_EQ(std::tie(l, i, j), std::make_tuple(2, 2, 2));
  l = 1, i = 1, j = 201;
  // The structure is part of the key: S200 with old column 201 matches nothing, returns false and
  // leaves the place untouched.
  EXPECT_FALSE(adjust_well(r.d.adj, FString<12>("S200"), FString<12>("P"), l, i, j));
  EXPECT_EQ(std::tie(l, i, j), std::make_tuple(1, 1, 201));
}

// ------------------------------------------------------------ M&I

// Reads the header the way ALLOC does, then the tables.
void header(WellRun& r, int in, std::int32_t& n, std::int32_t& y) {
  textio::skipn(r.u, in);
  r.u.read_free_checked(in, n, y);
}

TEST(MiWells, ReadsPumpingAndInjectionTables) {
  WellRun r;
  // Header 2 2: two wells, at most two years. W1 has no yearly records; the comma after 2001 is
  // read as a separator, since 0.1 lands in the next word.
  r.input(unit::mi_pumping, "mip.dat",
          "# M&I pumping\n2 2\n"
          "W1 0 1 2 3 1\n"
          "W2 2 2 5 6 1\n"
          "2000 1 2 3 4 5 6 7 8 9 10 11 12.5\n"
          "2001, 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0 1.1 1.2\n");
  r.input(unit::mi_injection, "mii.dat", "1 1\nINJ1 1 1 1 1 2\n1999 1 1 1 1 1 1 1 1 1 1 1 1\n");
  header(r, unit::mi_pumping, r.st.dims.nmip, r.st.dims.nmipyr);
  header(r, unit::mi_injection, r.st.dims.nmii, r.st.dims.nmiiyr);
  // The pumping table covers 2000 to 2001; the period is changed to 1999 before the injection
  // table is read.
  r.st.ctl.iyrbeg = 2000;
  r.st.ctl.iyrend = 2001;
  r.allocate();
  const std::string screen = screen_of(r, [&] {
    read_mi_pumping(r.u, r.st, r.d);
    r.st.ctl.iyrend = 1999;  // the injection table covers only 1999
    r.st.ctl.iyrbeg = 1999;
    read_mi_injection(r.u, r.st, r.d);
  });
  const MiWells& m = r.d.mip;
  // W1 has no yearly records: W2's record follows it directly.
  EXPECT_EQ(m.id(2), FString<12>("W2"));
  EXPECT_EQ(std::make_tuple(m.rec(1, 1), m.rec(2, 1), m.rec(3, 1), m.rec(4, 1), m.rec(5, 1)),
            std::make_tuple(0, 1, 2, 3, 1));
  EXPECT_EQ(std::make_tuple(m.rec(1, 2), m.rec(2, 2), m.rec(3, 2), m.rec(4, 2)), std::make_tuple(2, 2, 5, 6));
  // dat(well, year, 1) is the year and words 2 to 13 the months: 12.5 is W2's twelfth value.
  EXPECT_EQ(m.dat(2, 1, 1), 2000.0f);
  EXPECT_EQ(m.dat(2, 1, 13), 12.5f);
  EXPECT_EQ(m.dat(2, 2, 1), 2001.0f);
  EXPECT_EQ(m.dat(2, 2, 2), 0.1f);
  EXPECT_EQ(r.d.mii.id(1), FString<12>("INJ1"));
  EXPECT_EQ(r.d.mii.dat(1, 1, 1), 1999.0f);

  // One progress line per reader, with its unit.
  EXPECT_EQ(lines_of(screen), (std::vector<std::string>{"  Read; Reading M&I Pumping Data (80)",
                                                        "  Read; Reading M&I Recharge Data (85)"}));
  const auto log = r.lines("run.log");
  EXPECT_TRUE(has_line(log, "  ChkTime; M&I_Pumping     "));
  EXPECT_TRUE(has_line(log, "  ChkTime; M&I_Recharge    "));
  EXPECT_EQ(r.lines("run.chk"),
            (std::vector<std::string>{"", "  Read; READING MUNICIPAL AND INDUSTRIAL PUMPING AND RECHARGE DATA"}));
  const auto echo = r.lines("MUIN.OUT");
  const std::vector<std::string> head{"", "", std::string(52, '-'),
                                      " MUNICIPAL AND INDUSTRIAL PUMPING AND INJECTION DATA",
                                      " VALUES ARE IN ACRE-FEET PER MONTH", std::string(52, '-'), ""};
  ASSERT_GE(echo.size(), head.size() + 6);
  EXPECT_EQ(std::vector<std::string>(echo.begin(), echo.begin() + 7), head);
  // echo[7] starts the pumping section after the seven heading lines.
  EXPECT_EQ(echo[7], "  *** PUMPING DATA ***  NMIP=    2");
  EXPECT_EQ(echo[8], " ID - W1            LAYER   1  ROW   2  COLUMN   3");
  EXPECT_EQ(echo[9].substr(0, 14), "  YEAR   JAN  ");
  EXPECT_EQ(echo[10], " ID - W2            LAYER   2  ROW   5  COLUMN   6");
  // E10.5 of 1.0: 0.10000E+01 is 11 characters, so the optional leading zero goes.
  EXPECT_EQ(echo[12].substr(0, 18), "  2000  .10000E+01");
  EXPECT_TRUE(has_line(echo, "  *** INJECTION DATA ***"));
}

TEST(MiWells, MultiNodeRecordsCarryTopAndBottomLayers) {
  WellRun r;
  r.st.sw.mnwflag = 1;
  // One year, layer 1, row 2, column 3, then top 1 and bottom 3.
  r.input(unit::mi_pumping, "mip.dat", "1 1\nW1 1 1 2 3 1 1 3\n2000 1 2 3 4 5 6 7 8 9 10 11 12\n");
  header(r, unit::mi_pumping, r.st.dims.nmip, r.st.dims.nmipyr);
  r.st.ctl.iyrend = 2000;
  r.allocate();
  screen_of(r, [&] { read_mi_pumping(r.u, r.st, r.d); });
  const MiMnw& w = r.d.mip.mnw(1);
  EXPECT_EQ(std::make_tuple(w.top, w.bottom, w.zero), std::make_tuple(1, 3, 0));
  EXPECT_EQ(w.id, FString<20>("W1"));
  EXPECT_TRUE(has_line(r.lines("MUIN.OUT"),
                       " ID - W1            LAYER   1  ROW   2  COLUMN   3 TOPLAYER    1  BOTLAYER   3"));
}

// No file is opened on either unit; each reader prints its absent line instead of reading.
TEST(MiWells, NoFileWritesTheAbsentLines) {
  WellRun r;
  r.st.dims.nmip = 0;
  r.allocate();
  // Unit 80 not connected; neither is 85.
  const std::string screen = screen_of(r, [&] {
    read_mi_pumping(r.u, r.st, r.d);
    read_mi_injection(r.u, r.st, r.d);
  });
  // The pumping line goes to MUIN.OUT, the recharge line ends run.out, run.out still points to
  // MUIN.OUT and run.chk stays empty.
  EXPECT_EQ(screen, "No M&I pumping data in this simulation\nNo M&I recharge data in this simulation\n");
  const auto out = r.lines("run.out");
  EXPECT_EQ(out.back(), "No M&I recharge data in this simulation");
  EXPECT_TRUE(has_line(out, "     SEE MUIN.OUT FILE"));
  EXPECT_TRUE(has_line(r.lines("MUIN.OUT"), "No M&I pumping data in this simulation"));
  EXPECT_EQ(r.lines("run.chk"), std::vector<std::string>{});
}

// The header is read before allocate, so the tables are sized from it; the cases then break a
// record after it.
TEST(MiWells, EveryUnreadableRecordStopsTheRun) {
  // The header is record 1, the first well record 2.
  struct Case {
    const char* what;
    int in;
    std::string text;
    std::int32_t mnwflag;
    bool mnw_message;
    std::string where = "";  // the record read last, after the problem line
  };
  // W1 claims 2 years against the header's 1 and stops on its own record; 1.5 in an integer field
  // stops; with mnwflag 1 an unreadable top layer gives the four-line multi-node message naming
  // both units.
  const Case cases[] = {
      {"file ends before the second well", unit::mi_pumping, "2 1\nW1 0 1 1 1 1\n", 0, false,
       testing::end_line("mi.dat", 80, 2, "W1 0 1 1 1 1")},
      {"bad yearly record", unit::mi_pumping, "1 1\nW1 1 1 1 1 1\n2000 1 2 x\n", 0, false,
       testing::record_line("mi.dat", 80, 3, "2000 1 2 x")},
      {"more years than the header", unit::mi_pumping, "1 1\nW1 2 1 1 1 1\n", 0, false,
       testing::record_line("mi.dat", 80, 2, "W1 2 1 1 1 1")},
      {"injection well unreadable", unit::mi_injection, "1 1\nW1 1 1.5 1 1 1\n", 0, false,
       testing::record_line("mi.dat", 85, 2, "W1 1 1.5 1 1 1")},
      {"multi-node layers unreadable", unit::mi_injection, "1 1\nW1 1 1 1 1 1 x 2\n", 1, true,
       testing::record_line("mi.dat", 85, 2, "W1 1 1 1 1 1 x 2")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WellRun r;
    r.st.sw.mnwflag = c.mnwflag;
    r.input(c.in, "mi.dat", c.text);
    if (c.in == unit::mi_pumping) header(r, c.in, r.st.dims.nmip, r.st.dims.nmipyr);
    else header(r, c.in, r.st.dims.nmii, r.st.dims.nmiiyr);
    r.allocate();
    expect_stop(r, [&] {
      if (c.in == unit::mi_pumping) read_mi_pumping(r.u, r.st, r.d);
      else read_mi_injection(r.u, r.st, r.d);
    });
    const auto log = r.lines("run.log");
    if (c.mnw_message) {
      ASSERT_GE(log.size(), 4u);
      EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
                (std::vector<std::string>{"   Read; Problem reading M&I Well file (80 or 85)",
                                          "         MNW flag is set - top layer, bottom layer, ",
                                          "         required in M&I well input file.", c.where}));
    } else {
      ASSERT_GE(log.size(), 3u);
      EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
                (std::vector<std::string>{"   Read; Problem reading file  " + std::to_string(c.in), c.where,
                                          kStopped}));
    }
  }
}

// ------------------------------------------------------------ generated model

// The generator's well files, counted by welcnt and ALLOC's header reads,
// read back and compared with the scenario.
TEST(WellsGenerated, ReadsTheGeneratorsFilesConsistently) {
  // Both layouts, each with its own seed.
  for (const std::int32_t mnw : {0, 1}) {
    SCOPED_TRACE(mnw);
    WellRun r;
    synth::Options o;
    o.nrow = 15;
    o.ncol = 18;
    o.nlay = 3;
    o.years = 3;
    o.structures = 5;
    o.mnwflag = mnw;
    o.seed = 7 + static_cast<std::uint64_t>(mnw);
    const synth::Scenario s = synth::build_scenario(o);
    synth::Model m{r.dir.path() / "model", {}};
    fs::create_directories(m.dir);
    synth::write_wells(s, m);
    // Finds the file bound to a key; a missing key fails the test and returns an empty path, so
    // the open below fails too.
    auto path = [&](const std::string& key) {
      for (const auto& [k, f] : m.bound)
        if (k == key) return m.path(f).string();
      ADD_FAILURE() << key;
      return std::string();
    };
    ASSERT_TRUE(r.u.open_old(unit::irr_wells, path("GIS_Well_Data")));
    ASSERT_TRUE(r.u.open_old(unit::well_adjust, path("Well_Adjustment_Data")));
    ASSERT_TRUE(r.u.open_old(unit::mi_pumping, path("M&I_Pumping_Data")));
    ASSERT_TRUE(r.u.open_old(unit::mi_injection, path("M&I_Recharge_Data")));
    r.st.sw.mnwflag = mnw;
    r.st.sw.iwadj = 1;
    r.st.ctl.iyrbeg = s.first_year;
    r.st.ctl.iyrend = s.last_year;
    welcnt(r.u, r.st.dims);
    header(r, unit::mi_pumping, r.st.dims.nmip, r.st.dims.nmipyr);
    header(r, unit::mi_injection, r.st.dims.nmii, r.st.dims.nmiiyr);
    r.allocate();

    // The adjustments, parsed here on their own: old location -> new.
    std::map<std::tuple<std::string, std::string, int, int, int>, std::tuple<int, int, int>> moves;
    for (const std::string& l : lines_of(read_file(path("Well_Adjustment_Data")))) {
      if (l.empty() || l[0] == '#') continue;
      std::istringstream in(l);
      std::string a, b;
      int v[6];
      in >> a >> b >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5];
      // Removes one character from each end of a token that starts with a quote.
      auto unq = [](std::string t) { return t.size() > 1 && t.front() == '\'' ? t.substr(1, t.size() - 2) : t; };
      moves.emplace(std::make_tuple(unq(a), unq(b), v[0], v[1], v[2]), std::make_tuple(v[3], v[4], v[5]));
    }
    // Makes sure the adjustment path is exercised at all.
    ASSERT_FALSE(moves.empty());

    screen_of(r, [&] {
      // The map merges duplicate keys, so this count matches only while the generated file has
      // none.
      EXPECT_EQ(read_well_adjustments(r.u, r.st, r.d.adj), static_cast<std::int32_t>(moves.size()));
      read_irrigation_wells(r.u, r.st, r.d);
      read_mi_pumping(r.u, r.st, r.d);
      read_mi_injection(r.u, r.st, r.d);
    });

    const IrrigationWells& w = r.d.irr;
    ASSERT_EQ(w.wdivid.extent(0), static_cast<std::int32_t>(s.structures.size()));
    // P and W run over parcels and wells across all structures in file order, matching the 1-based
    // table columns.
    std::int32_t P = 0, W = 0, moved = 0;
    for (std::size_t d = 0; d < s.structures.size(); ++d) {
      const synth::Structure& st = s.structures[d];
      const auto dv = static_cast<std::int32_t>(d) + 1;
      EXPECT_EQ(w.wdivid(dv), FString<12>(st.id));
      EXPECT_EQ(w.wdivrec(2, dv), static_cast<float>(st.parcels.size()));
      double sum = 0;
      for (const synth::Parcel& p : st.parcels) {
        ++P;
        EXPECT_EQ(w.parid(P), FString<12>(p.id));
        EXPECT_NEAR(w.parrec(3, P), p.acres, 0.006);
        EXPECT_EQ(w.parrec(6, P), static_cast<float>(p.sprinkler));
        sum += p.weighted_acres;
        for (const synth::Well& x : p.wells) {
          ++W;
          SCOPED_TRACE(W);
          int l = x.cell.lay, i = x.cell.row, j = x.cell.col;
          const auto it = moves.find({st.id, p.id, l, i, j});
          if (it != moves.end()) {
            std::tie(l, i, j) = it->second;
            ++moved;
          }
          EXPECT_EQ(w.wellrec(1, W), static_cast<float>(l));
          EXPECT_EQ(w.wellrec(2, W), static_cast<float>(i));
          EXPECT_EQ(w.wellrec(3, W), static_cast<float>(j));
          // The file carries capacity to one decimal; each gpm is 192.50002 ft3/day, so 100 gpm
          // gives 19250.002.
          EXPECT_FLOAT_EQ(w.wellrec(4, W), static_cast<float>(std::round(x.gpm * 10.0) / 10.0) * 192.50002f);
          // Year 0 is stored as 1950.
          EXPECT_EQ(w.wellrec(5, W), x.year == 0 ? 1950.0f : static_cast<float>(x.year));
          if (mnw) {
            EXPECT_EQ(w.wellmnw(W).id, FString<20>(x.id));
            EXPECT_EQ(std::tie(w.wellmnw(W).top, w.wellmnw(W).bottom, w.wellmnw(W).multi),
                      std::tie(x.top, x.bottom, x.multi_parcel));
          }
        }
      }
      // A structure's weighted acres are its parcels' sum, each rounded as written.
      EXPECT_NEAR(w.wdivrec(4, dv), sum, 0.05);
    }
    EXPECT_EQ(P, r.st.dims.ndpa);
    EXPECT_EQ(W, r.st.dims.nwell);

    const auto check_mi = [&](const MiWells& t, const std::vector<synth::MiWell>& src) {
      ASSERT_EQ(t.nwells, static_cast<std::int32_t>(src.size()));
      for (std::int32_t i = 1; i <= t.nwells; ++i) {
        const synth::MiWell& x = src[static_cast<std::size_t>(i - 1)];
        int l = x.cell.lay, rr = x.cell.row, c = x.cell.col;
        const auto it = moves.find({x.id, "99999", l, rr, c});
        if (&t == &r.d.mip && it != moves.end()) {
          std::tie(l, rr, c) = it->second;
          ++moved;
        }
        EXPECT_EQ(t.id(i), FString<12>(x.id));
        EXPECT_EQ(std::make_tuple(t.rec(2, i), t.rec(3, i), t.rec(4, i)), std::make_tuple(l, rr, c));
        // Years stored for the well: at least the scenario's years and at most the header's
        // maximum.
        const std::int32_t n = t.rec(1, i);
        ASSERT_GE(n, s.years());
        ASSERT_LE(n, t.nyears);
        // Consecutive years ending with the run's last year.
        for (std::int32_t y = 1; y <= n; ++y)
          EXPECT_EQ(t.dat(i, y, 1), static_cast<float>(s.last_year - n + y));
        // The sixth monthly value of the last year must be positive.
        EXPECT_GT(t.dat(i, n, 7), 0.0f);
      }
    };
    check_mi(r.d.mip, s.mi_wells);
    check_mi(r.d.mii, s.mi_injection_wells);
    EXPECT_GT(moved, 0);
    EXPECT_EQ(r.d.adj.adjusted, moved);
  }
}

}  // namespace
}  // namespace varnock
