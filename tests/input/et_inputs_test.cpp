/*
 * Tests the readers of the evapotranspiration inputs: the sizing of their arrays, the ET zone
 * file, native vegetation cells, sub-irrigated crop cells and flowing wells. Each is checked first
 * against small hand-written files and then against a generated scenario. A test builds an EtRun,
 * which opens the log, listing and check outputs (and the three echo files when Iprin is 1), sizes
 * IBOUND and the ET arrays, and attaches input text to a unit. The reader is then called through
 * run(), which captures the screen and turns a thrown RunStop into a result. Failure tests compare
 * the last three lines of the log and of the screen, and sometimes the cell report just above
 * them.
 */
#include "input/et_inputs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "control/counters.hpp"
#include "input/model.hpp"
#include "input/record_line.hpp"
#include "synth/scenario.hpp"
#include "synth/writers.hpp"
#include "test_util.hpp"
#include "textio/routines.hpp"
#include "textio/stop.hpp"
#include "run_capture.hpp"

namespace varnock {
namespace {

using testing::has_line;

using varnock::testing::lines_of;
using varnock::testing::read_file;
using varnock::testing::TempDir;
using varnock::testing::write_file;
using textio::ReadStatus;

// Last line of both the log and the screen after a reader stops on a record it cannot read.
const std::string kStopped = "   Stopped in Read, see *.log";  // free format: a leading blank

// First of the three closing lines; unit 60, for example, gives "   Read; Problem reading file
// 60".
std::string problem_line(int unit_no) { return "   Read; Problem reading file  " + std::to_string(unit_no); }

// A run in a scratch folder with the output streams and, with Iprin = 1, the
// echo files open as the driver opens them.
struct EtRun {
  // Scratch folder held for the whole run; every file below is opened by a bare name.
  TempDir dir;
  textio::Units u;
  RunState st;
  EtInputs et;
  Grid grid;
  PoolUsage usage;

  // The state is copied, so a test may change r.st without touching the state it passed in.
  explicit EtRun(const RunState& state) : st(state) {
    // The three output units are opened before any reader runs, because every reader writes to
    // them.
    EXPECT_TRUE(u.open_new(unit::log, "run.log"));
    EXPECT_TRUE(u.open_new(unit::listing, "run.out"));
    EXPECT_TRUE(u.open_new(unit::check, "run.chk"));
    // Echo files are opened only with detailed printout; the echo tests pass Iprin 1 and expect
    // the listing to point at these files.
    if (st.sw.iprin == 1) {
      EXPECT_TRUE(u.open_new(unit::crop_echo, "CROP.OUT"));
      EXPECT_TRUE(u.open_new(unit::native_veg_echo, "ETVEG.OUT"));
      EXPECT_TRUE(u.open_new(unit::flowing_wells_echo, "FLWELLS.OUT"));
    }
    // IBOUND is sized to the state's grid; tests then set single cells, as native_grid does.
    grid.ibound.resize(st.nlay, st.nrow, st.ncol);
    // Runs last because it sizes et from the counts and switches in st.
    allocate_et_inputs(et, st, usage);
  }
  // Writes the text, then attaches it to unit_no for reading; it must be called before the reader,
  // which takes its records from the unit.
  void input(int unit_no, const std::string& name, const std::string& text) {
    write_file(name, text);
    EXPECT_TRUE(u.open_old(unit_no, name));
  }
  // Flushes every unit first, so the file holds everything written so far, then splits it into
  // lines.
  std::vector<std::string> lines(const std::string& name) {
    u.flush_all();
    return lines_of(read_file(name));
  }
};

// Runs a reader; returns whether it stopped the run and with what status.
struct Ending {
  // True only when the reader threw RunStop.
  bool stopped = false;
  // The status carried by the RunStop; it stays success when the reader returned normally.
  ExitStatus status = ExitStatus::success;
  // What the reader printed to standard output while it ran.
  std::string screen;
};
// A RunStop is caught and recorded, not treated as a test failure, so readers that succeed and
// readers that stop both go through here.
Ending run(EtRun& r, const std::function<void()>& f) {
  ::testing::internal::CaptureStdout();
  Ending e;
  try {
    f();
  } catch (const RunStop& s) {
    e.stopped = true;
    e.status = s.status;
  }
  // Flushed before the capture ends, so the files are complete even when the reader stopped
  // partway.
  r.u.flush_all();
  e.screen = ::testing::internal::GetCapturedStdout();
  return e;
}

// The problem line, the line naming the file's record read last (`where`)
// and the stop line end the log and the screen.
void expect_read_problem(EtRun& r, const Ending& e, int unit_no, const std::string& where) {
  EXPECT_TRUE(e.stopped);
  EXPECT_EQ(e.status, ExitStatus::problem);
  // The log and the screen must end with the same three lines, in this order.
  const std::vector<std::string> want = {problem_line(unit_no), where, kStopped};
  const auto log = r.lines("run.log");
  // Checked before slicing, because log.end() - 3 on a shorter vector would point before its
  // start.
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()), want);
  const auto screen = lines_of(e.screen);
  ASSERT_GE(screen.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(screen.end() - 3, screen.end()), want);
}

// ---------------------------------------------------------------- sizing

TEST(EtInputsAllocate, SizesFollowTheCountsAndSwitches) {
  // Three switches on, so crop, ET and flowing-well arrays are all sized.
  RunState st;
  st.sw.ievt = 1;
  st.sw.isir = 2;
  st.sw.iflw = 1;
  st.nrow = 4;
  st.ncol = 5;
  st.nsp = 30;
  Dims& d = st.dims;
  d.ndm = 3;
  // Per crop: crop 1 has 3 structures of up to 4 cells, crop 2 has 2 of up to 6, and the other
  // three crops have none.
  d.ndm2 = {3, 2, 0, 0, 0};
  d.ndvm2 = {4, 6, 0, 0, 0};
  d.nez = 2;
  d.npts = 5;
  d.net = 3;
  d.netcel = 7;
  d.nfw = 6;
  EtInputs et;
  PoolUsage usage;
  allocate_et_inputs(et, st, usage);
  // SIRCEL of a crop holds 5 values per cell, times the crop's cell room, times its structure
  // count: 5 x 4 x 3 = 60 for crop 1.
  EXPECT_EQ(et.sircel[0].size(), 5u * 4 * 3);
  EXPECT_EQ(et.sircel[1].size(), 5u * 6 * 2);
  EXPECT_EQ(et.sircel[2].size(), 0u);
  // ETY is zones by points, 2 x 5.
  EXPECT_EQ(et.ety.extent(0), 2);
  EXPECT_EQ(et.ety.extent(1), 5);
  // One adjustment factor per stress period.
  EXPECT_EQ(et.etadj.size(), 30u);
  // The second extent of NVCEL is the NETCEL cell count; its 5 values per cell give the 35 reals
  // below.
  EXPECT_EQ(et.nvcel.extent(1), 7);
  // ETAREA covers every row and column, 4 x 5.
  EXPECT_EQ(et.etarea.size(), 20u);
  // Three integers per well for its layer, row and column, so 3 x 6 = 18.
  EXPECT_EQ(et.fwloc.extent(1), 6);
  // Reals: SIRTOT 60 + SIRCEL 60 + 60 + SIR1TOT 12 + ETX 5 + ETY 10 + ETADJ 30
  // + NVTOT 12 + NVCEL 35 + ETAREA 20 = 304.
  EXPECT_EQ(usage.reals, 304);
  // Integers: EZNTYP 2 + NVFIRST 3 + FWLOC 18 = 23; names: SIRID 15 + SIR1ID 3 + EZNAME 2 + NVNAME 3 = 23.
  EXPECT_EQ(usage.integers, 23);
  EXPECT_EQ(usage.identifiers, 23);

  // Without the switches nothing is sized.
  RunState off = st;
  off.sw = {};
  EtInputs none;
  PoolUsage zero;
  allocate_et_inputs(none, off, zero);
  EXPECT_EQ(zero.reals + zero.integers + zero.identifiers, 0);
}

// ---------------------------------------------------------------- ET file

// The ET file after its header record: renaming rule, two zones, three points.
std::string et_file(int factors) {
  // Records in order: the renaming id and type; each zone's name with its type count, then that
  // many types; NPTS X values; then NPTS Y values per zone. That makes 7 zone records, 3 points
  // and 6 rates, so factor 1 is record 17.
  std::string t = "'OPEN WATER'\nWETLAND\n";
  t += "'RIVER BOTTOM' 2\nRIPARIAN\nWETLAND\n";
  t += "UPLAND 1\n'SAGE BRUSH'\n";
  t += "0.0\n2.5\n10.0\n";
  t += "0.0125\n0.005\n0.0\n";
  t += "0.008\n0.002\n0.0\n";
  for (int i = 1; i <= factors; ++i) t += std::to_string(i) + ".0\n";  // factor i is i
  t += "99.0\n";                                                     // never read
  return t;
}

// Counts match et_file: two zones and three points on a 1 x 2 x 3 grid; nsp decides how many
// factors the reader takes.
RunState et_state(std::int32_t nsp) {
  RunState st;
  st.sw.ievt = 1;
  st.nsp = nsp;
  st.nlay = 1;
  st.nrow = 2;
  st.ncol = 3;
  st.dims.nez = 2;
  st.dims.nezval2 = 4;
  st.dims.npts = 3;
  return st;
}

TEST(EtDataRead, ZonesPointsAndRenamingRule) {
  EtRun r(et_state(3));
  r.input(unit::et_data, "et.dat", et_file(3));
  // The reader must return normally; the lambda runs inside run() so the screen is captured.
  ASSERT_FALSE(run(r, [&] { read_et_data(r.u, r.st, r.et); }).stopped);
  const EtInputs& et = r.et;
  // Quoted names are stored without their quotes and compared trimmed.
  EXPECT_EQ(et.etrnid.trimmed(), "OPEN WATER");
  EXPECT_EQ(et.etrntyp.trimmed(), "WETLAND");
  EXPECT_EQ(et.ezname(1).trimmed(), "RIVER BOTTOM");
  EXPECT_EQ(et.ezname(2).trimmed(), "UPLAND");
  // EZNTYP is each zone's type count as the zone record states it.
  EXPECT_EQ(et.ezntyp(1), 2);
  EXPECT_EQ(et.ezntyp(2), 1);
  // EZTYPE of a zone holds exactly that many type names.
  ASSERT_EQ(et.eztype[0].size(), 2u);
  EXPECT_EQ(et.eztype[0][1].trimmed(), "WETLAND");
  ASSERT_EQ(et.eztype[1].size(), 1u);
  EXPECT_EQ(et.eztype[1][0].trimmed(), "SAGE BRUSH");
  const float x[3] = {0.0f, 2.5f, 10.0f}, y1[3] = {0.0125f, 0.005f, 0.0f}, y2[3] = {0.008f, 0.002f, 0.0f};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FLOAT_EQ(et.etx(i), x[i - 1]);
    EXPECT_FLOAT_EQ(et.ety(1, i), y1[i - 1]);
    EXPECT_FLOAT_EQ(et.ety(2, i), y2[i - 1]);
  }

  const auto out = r.lines("run.out");
  const std::string blank20(20, ' ');
  // Names are listed padded to 20 columns: OPEN WATER takes 10 trailing blanks and RIVER BOTTOM
  // takes 8.
  EXPECT_TRUE(has_line(out, " EVAPOTRANSPIRATION VEGETATION ZONE DATA"));
  EXPECT_TRUE(has_line(out, " VEGETATION AREAS WITH ID OPEN WATER          "));
  EXPECT_TRUE(has_line(out, " WILL BE ASSIGNED VEGETATION TYPEWETLAND             "));
  EXPECT_TRUE(has_line(out, "RIVER BOTTOM        "));
  EXPECT_TRUE(has_line(out, "     SAGE BRUSH          "));
  EXPECT_TRUE(has_line(out, " VEGETATION ZONE - UPLAND              "));
  // (F10.3,F12.6): X = 2.5 with zone 1's Y = 0.005.
  EXPECT_TRUE(has_line(out, "     2.500    0.005000"));
  // (10X,I10,10X,E10.4): stress period 3 with factor 3.0.
  EXPECT_TRUE(has_line(out, std::string(10, ' ') + "         3" + std::string(10, ' ') + "0.3000E+01"));
  // Both the check file and the log announce the reading; the log names unit 60.
  EXPECT_TRUE(has_line(r.lines("run.chk"), "  Read; READING USER INPUT EVAPOTRANSPIRATION DATA"));
  EXPECT_TRUE(has_line(r.lines("run.log"), "  Read; Reading ET Vegetation Zone Data (60)"));
}

TEST(EtDataRead, AdjustmentFactorsRepeatAfterTwelve) {
  struct Case {
    std::int32_t nsp;
    std::vector<float> want;  // ETADJ(1..NSP); factor i of the file is i
    const char* next;         // the record left next on the unit
  };
  std::vector<float> thirty;
  // Period p takes factor (p - 1) % 12 + 1, so p = 13 gives 1 and p = 30 gives 6.
  for (int p = 1; p <= 30; ++p) thirty.push_back(static_cast<float>((p - 1) % 12 + 1));
  // At most 12 factors are read: with nsp 30 or 12 the record 13.0 is left next, with 5 it is 6.0
  // and with 1 it is 2.0.
  const Case cases[] = {
      {30, thirty, "13.0"},
      {5, {1, 2, 3, 4, 5}, "6.0"},
      {12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "13.0"},
      {1, {1}, "2.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nsp);
    EtRun r(et_state(c.nsp));
    r.input(unit::et_data, "et.dat", et_file(13));
    ASSERT_FALSE(run(r, [&] { read_et_data(r.u, r.st, r.et); }).stopped);
    for (int p = 1; p <= c.nsp; ++p) EXPECT_FLOAT_EQ(r.et.etadj(p), c.want[static_cast<std::size_t>(p - 1)]) << p;
    std::string_view rec;
    // The record still waiting on the unit shows exactly how many factor records were consumed.
    ASSERT_TRUE(r.u.next_record(unit::et_data, rec));
    EXPECT_EQ(rec, c.next);
    // Only the factors read are listed.
    const auto out = r.lines("run.out");
    // A factor line is 40 columns wide (10X,I10,10X,E10.4), with the mantissa's "0." at 0-based
    // column 30 and "E+" at 36; counting such lines counts the listed factors.
    const auto listed = std::count_if(out.begin(), out.end(), [](const std::string& l) {
      return l.size() == 40 && l.compare(30, 2, "0.") == 0 && l.compare(36, 2, "E+") == 0;
    });
    // min(nsp, 12): 12 for 30 periods, 5 for 5, 1 for 1.
    EXPECT_EQ(listed, std::min(c.nsp, 12));
  }
  // The edge values spelled out: ETADJ(13) = F1, ETADJ(24) = F12, ETADJ(25) = F1.
  EXPECT_EQ(thirty[12], 1.0f);
  EXPECT_EQ(thirty[23], 12.0f);
  EXPECT_EQ(thirty[24], 1.0f);
}

TEST(EtDataRead, ShortFileIsAReadProblem) {
  // Cut inside the points (after the first point, record 8), inside the zone
  // types (after UPLAND 1, record 6), and a non-numeric first factor (record
  // 17: 7 zone records, 3 points, 6 rates).
  const std::string full = et_file(3);
  // Cutting at find(...) ends the text just before that record; end_line names the record read
  // last before the end, and record_line names the record that held x.
  const std::pair<std::string, std::string> cuts[] = {
      {full.substr(0, full.find("2.5")), testing::end_line("et.dat", 60, 8, "0.0")},
      {full.substr(0, full.find("'SAGE BRUSH'")), testing::end_line("et.dat", 60, 6, "UPLAND 1")},
      {full.substr(0, full.find("1.0\n")) + "x\n", testing::record_line("et.dat", 60, 17, "x")},
  };
  for (const auto& [text, where] : cuts) {
    SCOPED_TRACE(text);
    EtRun r(et_state(3));
    r.input(unit::et_data, "et.dat", text);
    const Ending e = run(r, [&] { read_et_data(r.u, r.st, r.et); });
    expect_read_problem(r, e, unit::et_data, where);
  }
}

// ---------------------------------------------------------------- native vegetation

// Grid of one layer, 2 rows, 3 columns: (1,1) and (1,2) active, (2,1)
// constant head, (2,3) inactive. One comment record, three types, five cells.
const std::string kNative =
    "# native vegetation\n"
    "RIPARIAN 2 30.0 20.0\n"
    "1 1 1 10.0 0.0\n"          // factor 0.0: counted as 1.0, all 10 acres in the Fac total
    "1 1 2 20.0 0.5\n"          // half of 20 acres
    "'OPEN WATER' 2 12.0 12.0\n"  // renamed WETLAND
    "1 1 1 5.0 1.0\n"           // the same cell as RIPARIAN's first
    "1 2 3 7.0 1.0\n"           // inactive
    "DRYLAND 1 3.0 3.0\n"
    "1 2 1 3.0 1.0\n";          // constant head

// Built on et_state(1), with dims sized for kNative's three types and five cells.
RunState native_state(std::int32_t iprin = 0) {
  RunState st = et_state(1);
  st.sw.iprin = iprin;
  st.dims.net = 3;
  st.dims.netcel = 5;
  st.dims.nhdetv = 1;
  return st;
}

// Cells (1,1) = 1 and (1,2) = 2 are active and (2,1) = -1; the others keep the value the resize
// gave them. The renaming rule is set here because read_et_data would set it, so OPEN WATER
// records become WETLAND.
void native_grid(EtRun& r) {
  r.grid.ibound(1, 1, 1) = 1;
  r.grid.ibound(1, 1, 2) = 2;
  r.grid.ibound(1, 2, 1) = -1;
  r.et.etrnid = "OPEN WATER";
  r.et.etrntyp = "WETLAND";
}

TEST(NativeVegetationRead, CellsAreasAndTotals) {
  EtRun r(native_state());
  native_grid(r);
  r.input(unit::native_veg, "native.dat", kNative);
  ASSERT_FALSE(run(r, [&] { read_native_vegetation(r.u, r.st, r.grid, r.et); }).stopped);
  const EtInputs& et = r.et;
  EXPECT_EQ(et.nvname(1).trimmed(), "RIPARIAN");
  EXPECT_EQ(et.nvname(2).trimmed(), "WETLAND");
  EXPECT_EQ(et.nvname(3).trimmed(), "DRYLAND");
  // Per type: sequence number, cell count, total acres and total acres times factor. These are the
  // values the type record states, and kNative's cells agree with them: RIPARIAN's 10 + 20 acres
  // and 10 x 1 + 20 x 0.5.
  const float tot[3][4] = {{1, 2, 30, 20}, {2, 2, 12, 12}, {3, 1, 3, 3}};
  for (int v = 1; v <= 3; ++v)
    for (int t = 1; t <= 4; ++t) EXPECT_FLOAT_EQ(et.nvtot(t, v), tot[v - 1][t - 1]) << v << "," << t;
  // Index of each type's first cell in NVCEL: 1, 3 and 5, since the types have 2, 2 and 1 cells.
  EXPECT_EQ(et.nvfirst(1), 1);
  EXPECT_EQ(et.nvfirst(2), 3);
  EXPECT_EQ(et.nvfirst(3), 5);
  // Value 5 of a cell is its factor; value 4 holds its acres.
  EXPECT_FLOAT_EQ(et.nvcel(5, 1), 1.0f);  // 0.0 stored as 1.0
  EXPECT_FLOAT_EQ(et.nvcel(5, 2), 0.5f);
  // Cell 4 is the inactive (2,3) one; it is stored anyway, with its row and column in values 2 and
  // 3.
  EXPECT_FLOAT_EQ(et.nvcel(2, 4), 2.0f);
  EXPECT_FLOAT_EQ(et.nvcel(3, 4), 3.0f);
  // Two types on cell (1,1) add up; every cell counts in ETAREA whatever its status.
  EXPECT_FLOAT_EQ(et.etarea(1, 1), 15.0f);
  EXPECT_FLOAT_EQ(et.etarea(1, 2), 20.0f);
  EXPECT_FLOAT_EQ(et.etarea(2, 1), 3.0f);
  // No record names cell (2,2), so it keeps 0.
  EXPECT_FLOAT_EQ(et.etarea(2, 2), 0.0f);
  EXPECT_FLOAT_EQ(et.etarea(2, 3), 7.0f);
  // Active cells only: 10 + 20 + 5 acres; with factors 10 x 1 + 20 x 0.5 + 5 x 1.
  EXPECT_FLOAT_EQ(et.et_area_active, 35.0f);
  EXPECT_FLOAT_EQ(et.et_area_fac, 25.0f);

  const auto log = r.lines("run.log");
  // 35 / 640 = 0.0546875 and 25 / 640 = 0.0390625.
  EXPECT_TRUE(has_line(log, " Read; Total ET area Active (1998)   =        35.0000 acres        0.0547 sqmi"));
  EXPECT_TRUE(has_line(log, "       Total ET area * Fac (1998)    =        25.0000 acres        0.0391 sqmi"));
  // The log names unit 55 for this file.
  EXPECT_TRUE(has_line(log, "  Read; Reading Native Vegetation GIS Data (55)"));
  EXPECT_TRUE(has_line(r.lines("run.chk"), "  Read; READING NATIVE VEGETATION DISTRIBUTION GIS DATA"));
  // Without detailed printout the listing gets no banner.
  EXPECT_FALSE(has_line(r.lines("run.out"), " EVAPOTRANSPIRATION VEGETATION TYPE DATA"));
}

TEST(NativeVegetationRead, EchoToEtveg) {
  EtRun r(native_state(1));
  native_grid(r);
  r.input(unit::native_veg, "native.dat", kNative);
  ASSERT_FALSE(run(r, [&] { read_native_vegetation(r.u, r.st, r.grid, r.et); }).stopped);
  const auto echo = r.lines("ETVEG.OUT");
  // Only the first two types are compared; WETLAND's cells and DRYLAND follow them in the file.
  const std::vector<std::string> head = {
      "", "", std::string(50, '-'), " EVAPOTRANSPIRATION VEGETATION TYPE DATA", std::string(50, '-'), "",
      " VEGETATION TYPE   SEQ NO.   NO. CELLS   TOT ACRES  TOT AC*FC",
      // (A20,I4,I12,2F12.2)
      "RIPARIAN               1           2       30.00       20.00",
      "  LAYER   ROW   COLUMN   ACRES    FACTOR",
      // (I5,2I8,4F9.2): the factor as stored
      "    1       1       1    10.00     1.00",
      "    1       1       2    20.00     0.50",
      "",
      " VEGETATION TYPE   SEQ NO.   NO. CELLS   TOT ACRES  TOT AC*FC",
      "WETLAND                2           2       12.00       12.00"};
  // Checked before indexing so a short echo fails cleanly rather than reading past its end.
  ASSERT_GE(echo.size(), head.size());
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(echo[i], head[i]) << i;
  const auto out = r.lines("run.out");
  // With detailed printout the listing gets the banner and a pointer to ETVEG.OUT instead of the
  // data.
  EXPECT_TRUE(has_line(out, " EVAPOTRANSPIRATION VEGETATION TYPE DATA"));
  EXPECT_TRUE(has_line(out, "      SEE ETVEG.OUT"));
}

TEST(NativeVegetationRead, Failures) {
  // Both helpers fix the file name and unit 55, so a case gives only the record number and text.
  const auto at = [](std::size_t n, const char* text) { return testing::record_line("native.dat", 55, n, text); };
  const auto end = [](std::size_t n, const char* text) { return testing::end_line("native.dat", 55, n, text); };
  struct Case {
    const char* name;
    std::string text;
    std::int32_t netcel;
    std::string where;         // the record read last
    // Set only for cells outside the grid; it is expected as the fourth line from the end of the
    // log.
    std::string outside = "";  // the cell report before the problem line
  };
  // In the first cases A and B fill out the three types, so the only thing wrong is the cell
  // record.
  const Case cases[] = {
      {"row outside the grid", "# c\nRIPARIAN 1 1.0 1.0\n1 3 1 1.0 1.0\nA 0 0 0\nB 0 0 0\n", 5, at(3, "1 3 1 1.0 1.0"),
       "  Read; Problem cell outside the grid in file   55, record        3: layer     1, row     3, column     1"},
      {"column zero", "# c\nRIPARIAN 1 1.0 1.0\n1 1 0 1.0 1.0\nA 0 0 0\nB 0 0 0\n", 5, at(3, "1 1 0 1.0 1.0")},
      // Four cells are read by record 7; DRYLAND's would be the fifth.
      {"more cells than counted", kNative, 4, at(8, "DRYLAND 1 3.0 3.0")},
      {"file ends inside a type", kNative.substr(0, kNative.find("DRYLAND")), 5, end(7, "1 2 3 7.0 1.0")},
      {"comment records only", "# c\n", 5, end(1, "# c")},
      {"bad cell value", "# c\nRIPARIAN 1 1.0 1.0\n1 1 x 1.0 1.0\n", 5, at(3, "1 1 x 1.0 1.0")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunState st = native_state();
    st.dims.netcel = c.netcel;
    EtRun r(st);
    native_grid(r);
    r.input(unit::native_veg, "native.dat", c.text);
    const Ending e = run(r, [&] { read_native_vegetation(r.u, r.st, r.grid, r.et); });
    expect_read_problem(r, e, unit::native_veg, c.where);
    // Cases without a cell report skip the extra log check.
    if (c.outside.empty()) continue;
    const auto log = r.lines("run.log");
    ASSERT_GE(log.size(), 4u);
    // The cell report sits just above the three lines that expect_read_problem checks.
    EXPECT_EQ(log[log.size() - 4], c.outside);
  }
}

// ---------------------------------------------------------------- sub-irrigated crops

std::string right(const std::string& s, std::size_t w) { return std::string(w - s.size(), ' ') + s; }
// Left-justifies s in w columns; s must be no longer than w.
std::string left(const std::string& s, std::size_t w) { return s + std::string(w - s.size(), ' '); }
// "(A12,I12,2F12.0)"
std::string crop_structure(const std::string& id, const std::string& n, const std::string& acres,
                           const std::string& weighted) {
  // Fields are passed as text, so a case can put a non-number such as "two" in the count column.
  return left(id, 12) + right(n, 12) + right(acres, 12) + right(weighted, 12) + "\n";
}

// Crop 1: MEADOW A states 999 / 888 acres but its cells hold 40 / 35; MEADOW
// B has no cells. Crop 2: one structure of one cell.
const std::string kCrop1 = "# crop 1\n" + crop_structure("MEADOW A", "2", "999.", "888.") + "1 2 3 10.0 0.5\n" +
                           "1 2 4 30.0 1.0\n" + crop_structure("MEADOW B", "0", "5.", "5.");
// Two comment records precede the structure, where crop 1 has one; so PASTURE X's cell is record 4
// of crop2.dat.
const std::string kCrop2 = "# crop 2\n# cells\n" + crop_structure("PASTURE X", "1", "4.", "1.") + "1 1 1 4.0 0.25\n";

// Room for crop 1's two structures of up to two cells and crop 2's one structure of one cell on a
// 1 x 2 x 4 grid. NHDIRM {1, 2} matches the comment records of kCrop1 and kCrop2.
RunState crop_state(std::int32_t iprin = 0) {
  RunState st;
  st.sw.isir = 2;
  st.sw.iprin = iprin;
  st.nsp = 1;
  st.nlay = 1;
  st.nrow = 2;
  st.ncol = 4;
  Dims& d = st.dims;
  d.ndm = 2;
  d.ndvm = 2;
  d.ndm2 = {2, 1, 0, 0, 0};
  d.ndvm2 = {2, 1, 0, 0, 0};
  d.nhdirm = {1, 2, 0, 0, 0};
  return st;
}

TEST(SubirrigatedCropRead, SummedTotalsAndCropOneCopy) {
  EtRun r(crop_state());
  r.input(unit::crop_inputs[0], "crop1.dat", kCrop1);
  r.input(unit::crop_inputs[1], "crop2.dat", kCrop2);
  ASSERT_FALSE(run(r, [&] { read_subirrigated_crops(r.u, r.st, r.et); }).stopped);
  const EtInputs& et = r.et;
  EXPECT_EQ(et.sirid(1, 1).trimmed(), "MEADOW A");
  EXPECT_EQ(et.sirid(1, 2).trimmed(), "MEADOW B");
  EXPECT_EQ(et.sirid(2, 1).trimmed(), "PASTURE X");
  // Acres 10 + 30; acres x factor 10 x 0.5 + 30 x 1.0; no cells: 0.
  const float a[4] = {1, 2, 40, 35}, b[4] = {2, 0, 0, 0}, x[4] = {1, 1, 4, 1};
  for (int t = 1; t <= 4; ++t) {
    EXPECT_FLOAT_EQ(et.sirtot(1, t, 1), a[t - 1]) << t;
    EXPECT_FLOAT_EQ(et.sirtot(1, t, 2), b[t - 1]) << t;
    EXPECT_FLOAT_EQ(et.sirtot(2, t, 1), x[t - 1]) << t;
    // SIR1TOT and SIR1ID are the copy of crop 1 that the test name refers to, equal to SIRTOT(1,
    // ...).
    EXPECT_FLOAT_EQ(et.sir1tot(t, 1), a[t - 1]) << t;
    EXPECT_FLOAT_EQ(et.sir1tot(t, 2), b[t - 1]) << t;
  }
  EXPECT_EQ(et.sir1id(1).trimmed(), "MEADOW A");
  EXPECT_EQ(et.sir1id(2).trimmed(), "MEADOW B");
  // MEADOW A's second cell (1, 2, 4, 30 acres, factor 1) and PASTURE X's only cell (1, 1, 1, 4
  // acres, factor 0.25).
  const float c2[5] = {1, 2, 4, 30, 1}, p1[5] = {1, 1, 1, 4, 0.25f};
  for (int v = 1; v <= 5; ++v) {
    EXPECT_FLOAT_EQ(et.sircel[0](v, 2, 1), c2[v - 1]) << v;
    EXPECT_FLOAT_EQ(et.sircel[1](v, 1, 1), p1[v - 1]) << v;
  }
  const auto chk = r.lines("run.chk");
  EXPECT_TRUE(has_line(chk, "  Read; READING SUB-IRRIGATED CROP GIS DATA #    1"));
  EXPECT_TRUE(has_line(chk, "  Read; READING SUB-IRRIGATED CROP GIS DATA #    2"));
  const auto out = r.lines("run.out");
  // Without detailed printout the listing carries each crop's header but no pointer to CROP.OUT.
  EXPECT_TRUE(has_line(out, " SUB-IRRIGATED CROP DATA #     2"));
  EXPECT_FALSE(has_line(out, "     SEE CROP.OUT"));
  const auto log = r.lines("run.log");
  // Exactly one log line per crop, naming unit 52 for crop 1 and 522 for crop 2.
  ASSERT_EQ(log.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    EXPECT_NE(log[static_cast<std::size_t>(k)].find("Read; Reading Subirrigated Crop #"), std::string::npos);
    EXPECT_NE(log[static_cast<std::size_t>(k)].find(k == 0 ? " 52 " : " 522 "), std::string::npos);
  }
}

TEST(SubirrigatedCropRead, EchoToCropOut) {
  EtRun r(crop_state(1));
  r.input(unit::crop_inputs[0], "crop1.dat", kCrop1);
  r.input(unit::crop_inputs[1], "crop2.dat", kCrop2);
  ASSERT_FALSE(run(r, [&] { read_subirrigated_crops(r.u, r.st, r.et); }).stopped);
  const auto echo = r.lines("CROP.OUT");
  // A structure with no cells, MEADOW B, still prints its cell heading, followed by blank lines
  // before crop 2's banner.
  const std::vector<std::string> head = {
      "", "", std::string(50, '-'), " SUB-IRRIGATED CROP DATA #     1", std::string(50, '-'), "",
      " IRR. MEAD ID   SEQ NO.   NO. CELLS   TOT ACRES  TOT AC*FAC",
      // (A12,I8,I12,3X,2F11.2): the totals as the record states them
      "MEADOW A           1           2        999.00     888.00",
      "  LAYER   ROW   COLUMN   ACRES    FACTOR",
      // (I5,2I8,2F9.2)
      "    1       2       3    10.00     0.50",
      "    1       2       4    30.00     1.00",
      "",
      " IRR. MEAD ID   SEQ NO.   NO. CELLS   TOT ACRES  TOT AC*FAC",
      "MEADOW B           2           0          5.00       5.00",
      "  LAYER   ROW   COLUMN   ACRES    FACTOR",
      "",
      "",
      std::string(50, '-'),
      " SUB-IRRIGATED CROP DATA #     2"};
  ASSERT_GE(echo.size(), head.size());
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(echo[i], head[i]) << i;
  const auto out = r.lines("run.out");
  // One pointer per crop.
  EXPECT_EQ(std::count(out.begin(), out.end(), "     SEE CROP.OUT"), 2);
}

TEST(SubirrigatedCropRead, Failures) {
  // The structure records as crop_structure() writes them, without the newline.
  const auto head = [](const char* id, const char* n, const char* acres, const char* weighted) {
    const std::string r = crop_structure(id, n, acres, weighted);
    return r.substr(0, r.size() - 1);
  };
  const auto at1 = [](std::size_t n, const std::string& text) {
    return testing::record_line("crop1.dat", 52, n, text);
  };
  const auto at2 = [](std::size_t n, const std::string& text) {
    return testing::record_line("crop2.dat", 522, n, text);
  };
  const auto end2 = [](std::size_t n, const std::string& text) { return testing::end_line("crop2.dat", 522, n, text); };
  struct Case {
    const char* name;
    std::string crop1, crop2;
    // Which of the two files the problem is reported for; both files are attached in every case.
    int unit_no;
    std::string where;         // the record read last
    std::string outside = "";  // the cell report before the problem line
  };
  const Case cases[] = {
      {"count field not a number", "# c\n" + crop_structure("MEADOW A", "two", "1.", "1."), kCrop2, 52,
       at1(2, head("MEADOW A", "two", "1.", "1."))},
      // Three cells where crop 1 has room for two: the structure record stops the run.
      {"more cells than counted", "# c\n" + crop_structure("MEADOW A", "3", "1.", "1.") + "1 1 1 1 1\n1 1 2 1 1\n1 1 3 1 1\n",
       kCrop2, 52, at1(2, head("MEADOW A", "3", "1.", "1."))},
      {"second crop ends inside its cells", kCrop1, "# c\n# c\n" + crop_structure("PASTURE X", "1", "4.", "1."), 522,
       end2(3, head("PASTURE X", "1", "4.", "1."))},
      {"second crop holds its comments only", kCrop1, "# c\n", 522, end2(1, "# c")},
      {"bad cell value", kCrop1, "# c\n# c\n" + crop_structure("PASTURE X", "1", "4.", "1.") + "1 1 1 4.0 x\n", 522,
       at2(4, "1 1 1 4.0 x")},
      // The grid has one layer of 2 rows and 4 columns; a crop cell's own
      // layer addresses IBOUND, so it is checked too.
      {"cell below the last layer", kCrop1, "# c\n# c\n" + crop_structure("PASTURE X", "1", "4.", "1.") + "2 1 1 4.0 1\n",
       522, at2(4, "2 1 1 4.0 1"),
       "  Read; Problem cell outside the grid in file  522, record        4: layer     2, row     1, column     1"},
      {"cell beyond the last column", "# c\n" + crop_structure("MEADOW A", "1", "1.", "1.") + "1 2 5 1.0 1\n", kCrop2, 52,
       at1(3, "1 2 5 1.0 1"),
       "  Read; Problem cell outside the grid in file   52, record        3: layer     1, row     2, column     5"},
  };
  // Each case gets a fresh run, so one case's stop leaves nothing open for the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EtRun r(crop_state());
    r.input(unit::crop_inputs[0], "crop1.dat", c.crop1);
    r.input(unit::crop_inputs[1], "crop2.dat", c.crop2);
    const Ending e = run(r, [&] { read_subirrigated_crops(r.u, r.st, r.et); });
    expect_read_problem(r, e, c.unit_no, c.where);
    if (c.outside.empty()) continue;
    const auto log = r.lines("run.log");
    ASSERT_GE(log.size(), 4u);
    // The report sits just above the problem line, the record line and the stop line.
    EXPECT_EQ(log[log.size() - 4], c.outside);
  }
}

// ---------------------------------------------------------------- flowing wells

RunState flow_state(std::int32_t iprin) {
  // Two wells, with one comment record, on a grid of 2 layers, 40 rows and 5 columns.
  RunState st;
  st.sw.iflw = 1;
  st.sw.iprin = iprin;
  st.dims.nfw = 2;
  st.dims.nhdflw = 1;
  st.nlay = 2;
  st.nrow = 40;
  st.ncol = 5;
  return st;
}

// The grid has 2 layers of 40 rows and 5 columns: the second well is in its last cell.
const std::string kFlowing = "# flowing wells\n           2\n1 2 3\n2, 40, 5\n";

// kFlowing's second well is written with commas, which free-format reading accepts like blanks.
TEST(FlowingWellsRead, CellsAsReadAndEcho) {
  EtRun r(flow_state(1));
  r.input(unit::flowing_wells, "flw.dat", kFlowing);
  ASSERT_FALSE(run(r, [&] { read_flowing_wells(r.u, r.st, r.et); }).stopped);
  // FWLOC holds layer, row and column for each well, as read.
  const std::int32_t want[2][3] = {{1, 2, 3}, {2, 40, 5}};
  for (int w = 1; w <= 2; ++w)
    for (int v = 1; v <= 3; ++v) EXPECT_EQ(r.et.fwloc(v, w), want[w - 1][v - 1]);
  const std::vector<std::string> echo = {"",
                                         "",
                                         std::string(50, '-'),
                                         " FLOWING WELL LOCATIONS",
                                         std::string(50, '-'),
                                         "",
                                         "       LAYER     ROW     COLUMN",
                                         "         1         2         3",
                                         "         2        40         5"};
  // The whole echo file is compared, so nothing may follow the two well lines.
  EXPECT_EQ(r.lines("FLWELLS.OUT"), echo);
  EXPECT_TRUE(has_line(r.lines("run.out"), "     SEE FLWELLS.OUT"));
  EXPECT_TRUE(has_line(r.lines("run.log"), "  Read; Reading Well Location Data (95)"));
}

TEST(FlowingWellsRead, ShortFileIsAReadProblem) {
  // The file ends after its comment, ends after one well of two, or holds "a" in a row field.
  const std::pair<const char*, std::string> cuts[] = {
      {"# flowing wells\n", testing::end_line("flw.dat", 95, 1, "# flowing wells")},
      {"# flowing wells\n 2\n1 2 3\n", testing::end_line("flw.dat", 95, 3, "1 2 3")},
      {"# f\n 2\n1 2 3\n1 a 2\n", testing::record_line("flw.dat", 95, 4, "1 a 2")},
  };
  for (const auto& [text, where] : cuts) {
    SCOPED_TRACE(text);
    EtRun r(flow_state(0));
    r.input(unit::flowing_wells, "flw.dat", text);
    const Ending e = run(r, [&] { read_flowing_wells(r.u, r.st, r.et); });
    expect_read_problem(r, e, unit::flowing_wells, where);
  }
}

TEST(FlowingWellsRead, CellOutsideTheGridStops) {
  struct Case {
    const char* text;
    const char* outside;  // the cell report
    std::size_t record;   // the cell's record, read last
    const char* cell;     // its text
  };
  // Layer 3 of 2, row 41 of 40, and column 0; in the last two the bad cell is record 3, so record
  // 4 is never read.
  const Case cases[] = {
      {"# f\n 2\n1 2 3\n3 1 1\n",
       "  Read; Problem cell outside the grid in file   95, record        4: layer     3, row     1, column     1", 4,
       "3 1 1"},
      {"# f\n 2\n1 41 3\n1 1 1\n",
       "  Read; Problem cell outside the grid in file   95, record        3: layer     1, row    41, column     3", 3,
       "1 41 3"},
      {"# f\n 2\n1 2 0\n1 1 1\n",
       "  Read; Problem cell outside the grid in file   95, record        3: layer     1, row     2, column     0", 3,
       "1 2 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EtRun r(flow_state(0));
    r.input(unit::flowing_wells, "flw.dat", c.text);
    const Ending e = run(r, [&] { read_flowing_wells(r.u, r.st, r.et); });
    // The record line names the bad cell's own record, since the reader stops there.
    expect_read_problem(r, e, unit::flowing_wells, testing::record_line("flw.dat", 95, c.record, c.cell));
    const auto log = r.lines("run.log");
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[log.size() - 4], c.outside);
  }
}

// ---------------------------------------------------------------- generated files

// The generator's ET family, counted and sized the way the run does it, reads
// back whole and agrees with the scenario.
TEST(EtInputsGenerated, ReadBackConsistently) {
  // Monthly periods over three years (36 > 12 factors), and three annual ones.
  for (const std::int32_t isir : {1, 2}) {
    SCOPED_TRACE(isir);
    TempDir dir;
    // Three years: monthly periods give 36 stress periods, annual ones give 3.
    synth::Options o;
    o.isir = isir;
    o.years = 3;
    o.periods = isir == 1 ? synth::Periods::monthly : synth::Periods::annual;
    const synth::Scenario s = synth::build_scenario(o);
    synth::Model m{dir.path(), {}};
    synth::write_et_files(s, m);
    // Finds the path the writer bound to a key; an unknown key fails the test and yields an empty
    // path.
    auto file = [&](const std::string& key) {
      for (const auto& [k, f] : m.bound)
        if (k == key) return m.path(f).string();
      ADD_FAILURE() << key;
      return std::string();
    };

    // Outputs are opened directly here, since this test does not use EtRun.
    textio::Units u;
    ASSERT_TRUE(u.open_new(unit::log, "run.log"));
    ASSERT_TRUE(u.open_new(unit::listing, "run.out"));
    ASSERT_TRUE(u.open_new(unit::check, "run.chk"));
    RunState st;
    st.sw.ievt = 1;
    st.sw.isir = isir;
    st.sw.iflw = 1;
    st.nlay = s.nlay;
    st.nrow = s.nrow;
    st.ncol = s.ncol;
    st.nsp = static_cast<std::int32_t>(s.periods.size());
    const char* crop_keys[2] = {"SubIrrigated_Crop_01", "SubIrrigated_Crop_02"};
    // Each crop file is counted in turn into st.dims, and the counts are reported once after the
    // loop.
    for (int k = 1; k <= isir; ++k) {
      ASSERT_TRUE(u.open_old(unit::crop_inputs[static_cast<std::size_t>(k - 1)], file(crop_keys[k - 1])));
      irmcnt(u, k, unit::crop_inputs[static_cast<std::size_t>(k - 1)], st.dims);
    }
    irmcnt_report(u, isir, st.dims);
    // The native vegetation and flowing well counts are also taken from the opened units, as the
    // run does before sizing.
    ASSERT_TRUE(u.open_old(unit::native_veg, file("GIS_NativeLand_Data")));
    etvcnt(u, st.dims);
    ASSERT_TRUE(u.open_old(unit::flowing_wells, file("GIS_FlowingWell_Data")));
    flwcnt(u, st.dims);
    // The ET header as the sizing reads it.
    ASSERT_TRUE(u.open_old(unit::et_data, file("Et_Data")));
    textio::skipn(u, unit::et_data);
    // The header values are consumed here, leaving the unit at the renaming record where
    // read_et_data starts, as with et_file's text above.
    ASSERT_EQ(u.read_free(unit::et_data, st.dims.nez, st.dims.nezval2, st.dims.npts), ReadStatus::ok);

    // IBOUND is copied from the scenario so the native vegetation reader sees the same active
    // cells.
    Grid grid;
    grid.ibound.resize(s.nlay, s.nrow, s.ncol);
    for (int k = 1; k <= s.nlay; ++k)
      for (int i = 1; i <= s.nrow; ++i)
        for (int j = 1; j <= s.ncol; ++j) grid.ibound(k, i, j) = s.ib(k, i, j);
    EtInputs et;
    PoolUsage usage;
    // Sized only after all counts are in st.dims.
    allocate_et_inputs(et, st, usage);

    ::testing::internal::CaptureStdout();
    bool stopped = false;
    try {
      // The order matters: read_et_data sets the renaming rule that read_native_vegetation
      // applies, which the tests above supply through native_grid instead.
      read_subirrigated_crops(u, st, et);
      read_et_data(u, st, et);
      read_native_vegetation(u, st, grid, et);
      read_flowing_wells(u, st, et);
    } catch (const RunStop&) {
      stopped = true;
    }
    u.flush_all();
    const std::string screen = ::testing::internal::GetCapturedStdout();
    // The captured screen is shown if a reader stopped, to tell which file failed.
    ASSERT_FALSE(stopped) << screen;

    // Every file consumed to its end.
    std::string_view rec;
    // next_record returning false means every record of the unit was consumed.
    for (int k = 1; k <= isir; ++k)
      EXPECT_FALSE(u.next_record(unit::crop_inputs[static_cast<std::size_t>(k - 1)], rec)) << rec;
    EXPECT_FALSE(u.next_record(unit::native_veg, rec)) << rec;
    EXPECT_FALSE(u.next_record(unit::flowing_wells, rec)) << rec;
    EXPECT_FALSE(u.next_record(unit::et_data, rec)) << rec;

    // Crops: the summed totals stay within the rounding of the stated ones; cells on the grid.
    for (int k = 1; k <= isir; ++k) {
      for (int j = 1; j <= st.dims.ndm2[static_cast<std::size_t>(k - 1)]; ++j) {
        // The cell count is stored as a float in SIRTOT's second value.
        const auto n = static_cast<int>(et.sirtot(k, 2, j));
        EXPECT_GE(n, 1);
        double acres = 0;
        for (int c = 1; c <= n; ++c) {
          acres += et.sircel[static_cast<std::size_t>(k - 1)](4, c, j);
          // Only the row and column are checked here, against layer 1.
          EXPECT_TRUE(grid.ibound.contains(1, static_cast<int>(et.sircel[static_cast<std::size_t>(k - 1)](2, c, j)),
                                           static_cast<int>(et.sircel[static_cast<std::size_t>(k - 1)](3, c, j))));
        }
        // Relative tolerance with a floor: 40 acres allows 0.04, and under 1 acre allows 0.001.
        EXPECT_NEAR(et.sirtot(k, 3, j), acres, 1e-3 * std::max(1.0, acres));
      }
    }
    for (int j = 1; j <= st.dims.ndm2[0]; ++j) {
      // Crop 1's copy must match exactly, names and all four totals.
      EXPECT_EQ(et.sir1id(j), et.sirid(1, j));
      for (int t = 1; t <= 4; ++t) EXPECT_EQ(et.sir1tot(t, j), et.sirtot(1, t, j));
    }

    // ET file: one zone per scenario zone plus one per crop; functions fall to 0 at extinction.
    EXPECT_EQ(st.dims.nez, static_cast<std::int32_t>(s.et_zones.size()) + isir);
    for (std::size_t z = 0; z < s.et_zones.size(); ++z)
      EXPECT_EQ(et.ezname(static_cast<std::int32_t>(z + 1)).trimmed(), s.et_zones[z]);
    // X values rise strictly, and every zone's last Y is 0.
    for (int i = 2; i <= st.dims.npts; ++i) EXPECT_GT(et.etx(i), et.etx(i - 1));
    for (int z = 1; z <= st.dims.nez; ++z) EXPECT_EQ(et.ety(z, st.dims.npts), 0.0f);
    // 36 monthly periods for isir 1, 3 annual ones for isir 2.
    EXPECT_EQ(st.nsp, isir == 1 ? 36 : 3);
    // Period p from 13 on repeats factor (p - 13) % 12 + 1: p = 13 gives 1 and p = 36 gives 12.
    for (int p = 13; p <= st.nsp; ++p) EXPECT_EQ(et.etadj(p), et.etadj((p - 13) % 12 + 1));
    for (int p = 1; p <= st.nsp; ++p) EXPECT_GT(et.etadj(p), 0.0f);

    // Native vegetation: the renamed areas carry a scenario type; ETAREA holds every cell's acres.
    double all = 0, active = 0;
    for (int v = 1; v <= st.dims.net; ++v) {
      EXPECT_NE(std::find(s.veg_types.begin(), s.veg_types.end(), std::string(et.nvname(v).trimmed())),
                s.veg_types.end())
          << et.nvname(v).trimmed();
      // NVTOT's second value is the type's cell count, and NVFIRST its first index in NVCEL.
      for (int c = 0; c < static_cast<int>(et.nvtot(2, v)); ++c) {
        const int at = et.nvfirst(v) + c;
        all += et.nvcel(4, at);
        if (grid.ibound(1, static_cast<int>(et.nvcel(2, at)), static_cast<int>(et.nvcel(3, at))) > 0)
          active += et.nvcel(4, at);
      }
    }
    double area = 0;
    for (int i = 1; i <= s.nrow; ++i)
      for (int j = 1; j <= s.ncol; ++j) area += et.etarea(i, j);
    // Relative tolerance of 1e-4 on the float sums.
    EXPECT_NEAR(area, all, 1e-4 * all);
    EXPECT_NEAR(et.et_area_active, active, 1e-4 * active);
    EXPECT_GT(et.et_area_active, 0.0f);
    // The factor-weighted area may not exceed the active area, allowing 0.01% for rounding.
    EXPECT_LE(et.et_area_fac, et.et_area_active * 1.0001f);

    // Flowing wells as the scenario placed them.
    ASSERT_EQ(st.dims.nfw, static_cast<std::int32_t>(s.flowing_wells.size()));
    for (int w = 1; w <= st.dims.nfw; ++w) {
      const auto& c = s.flowing_wells[static_cast<std::size_t>(w - 1)];
      EXPECT_EQ(et.fwloc(1, w), c.lay);
      EXPECT_EQ(et.fwloc(2, w), c.row);
      EXPECT_EQ(et.fwloc(3, w), c.col);
    }
  }
}

}  // namespace
}  // namespace varnock
