// The drain stage: springs and flowing wells as drains, elevation
// corrections against land surface, and the drain package file in its
// MODFLOW-1998 (.drn) and drain-with-return-flow (.drt) forms.
#include "wells/flwell.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "input/record_line.hpp"
#include "run_capture.hpp"
#include "test_util.hpp"
#include "textio/stop.hpp"

namespace varnock {
namespace {

using testing::expect_stop;
using testing::lines_of;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Fixed-width fields of the expected records, built by hand: an integer or a
// decimal text right-justified in 10 columns.
std::string w10(const std::string& s) { return std::string(10 - s.size(), ' ') + s; }
std::string i10(int n) { return w10(std::to_string(n)); }

// A record of the initial drain file, "(3I10,3F10.0)".
std::string drain(int l, int r, int c, double e, double k, double v) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "%10d%10d%10d%10.2f%10.2f%10.2f\n", l, r, c, e, k, v);
  return buf;
}
std::string count(int n) { return i10(n) + "\n"; }
// The start of a "< 50 GPM" list line, "(3X,I5,7X,3I10)": 3 blanks, the
// well number in 5 columns, 7 blanks.
std::string gpm_line(int n) {
  const std::string w = std::to_string(n);
  return std::string(3, ' ') + std::string(5 - w.size(), ' ') + w + std::string(7, ' ');
}

// The MODFLOW-1998 drain record "(3I10,3F10.2)".
std::string rec98(int l, int r, int c, const char* e, const char* k, const char* v) {
  return i10(l) + i10(r) + i10(c) + w10(e) + w10(k) + w10(v);
}
// The return-flow record "(3I10,2F10.2,3I10,F10.2,1X,A12,I5)".
std::string rec2k(int l, int r, int c, const char* e, const char* k, int rl, const char* share, const char* name,
                  int n) {
  std::string id = name;
  id.resize(12, ' ');
  std::string seq = std::to_string(n);
  return i10(l) + i10(r) + i10(c) + w10(e) + w10(k) + i10(rl) + i10(r) + i10(c) + w10(share) + " " + id +
         std::string(5 - seq.size(), ' ') + seq;
}

// A grid of nlay x nrow x ncol active cells whose land surface is
// GSE(r,c) = 1000 + 10 r + c ft, so that every cell's elevation says where it
// is; no conductivity layers and no flowing wells until a test adds them.
// Flowing-well parameters: return share 0.25, CF 1.0, D 0.5 ft, P 20 ft,
// minimum depth 1 ft, maximum depth 50 ft. One stress period, Iflw = 1,
// MODFLOW-1998 form.
struct DrainRun {
  TempDir dir;
  textio::Units u;
  RunState st;
  InputModel m;
  std::string err;  // standard error of the last run

  DrainRun(std::int32_t nlay, std::int32_t nrow, std::int32_t ncol) {
    st.nlay = nlay;
    st.nrow = nrow;
    st.ncol = ncol;
    st.nsp = 1;
    st.sw.iflw = 1;
    st.sw.im2k = 0;
    st.ctl.fwpar = {0.25f, 1.0f, 0.5f, 20.0f, 1.0f, 50.0f};
    Grid& g = m.grid;
    g.ibound.resize(nlay, nrow, ncol);
    g.ibound.fill(1);
    g.gse.resize(nrow, ncol);
    for (std::int32_t r = 1; r <= nrow; ++r)
      for (std::int32_t c = 1; c <= ncol; ++c) g.gse(r, c) = static_cast<float>(1000 + 10 * r + c);
    conductivity({});
    m.et.fwloc.resize(3, 0);
    EXPECT_TRUE(u.open_new(unit::log, "run.log"));
    EXPECT_TRUE(u.open_new(unit::check, "run.chk"));
    EXPECT_TRUE(u.open_new(unit::drn, "run.drn"));
  }

  /// Conductivity layers with their model layers; HK 1.0 ft/day everywhere.
  void conductivity(const std::vector<std::int32_t>& layers) {
    Grid& g = m.grid;
    g.nhk = static_cast<std::int32_t>(layers.size());
    g.layhk.resize(g.nhk);
    for (std::int32_t k = 1; k <= g.nhk; ++k) g.layhk(k) = layers[static_cast<std::size_t>(k - 1)];
    g.hk.resize(g.nhk, st.nrow, st.ncol);
    g.hk.fill(1.0f);
  }
  void wells(const std::vector<std::array<std::int32_t, 3>>& cells) {
    m.et.fwloc.resize(3, static_cast<std::int32_t>(cells.size()));
    for (std::int32_t n = 1; n <= m.et.fwloc.extent(1); ++n)
      for (std::int32_t v = 1; v <= 3; ++v)
        m.et.fwloc(v, n) = cells[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(v - 1)];
  }
  void springs(const std::string& text) {
    write_file("springs.dat", text);
    EXPECT_TRUE(u.open_old(unit::springs, "springs.dat"));
  }
  void drains(const std::string& text) {
    write_file("drains0.dat", text);
    EXPECT_TRUE(u.open_old(unit::drains_initial, "drains0.dat"));
  }

  FlowingWellDrains run() {
    ::testing::internal::CaptureStderr();
    FlowingWellDrains fw;
    try {
      fw = flwell(u, st, m);
    } catch (const RunStop&) {
      ADD_FAILURE() << "the run stopped";
    }
    u.flush_all();
    err = ::testing::internal::GetCapturedStderr();
    return fw;
  }
  /// Runs a stage that must stop with `want`; standard error lands in `err`.
  void run_to_stop(ExitStatus want) {
    expect_stop(*this, [&] { flwell(u, st, m); }, want, &err);
  }
  std::vector<std::string> lines(const char* name) {
    u.flush_all();
    return lines_of(read_file(name));
  }
};

// ---------------------------------------------------------------- springs

// The spring list ends at the first record with layer 0: the record after it
// (a cell far outside the 3 x 3 grid) is never read. The header count NH is
// MXACTD + NFC with Iflw = 1 and springs + NFC otherwise; one flowing well
// gives NFC = 1. The only initial drain (V = 0, no spring) is not written,
// so one record is written.
TEST(FlwellSprings, LayerZeroFirstGivesNoSprings) {
  struct Case {
    std::int32_t iflw;
    int nh;  // Iflw 1: MXACTD 8 + NFC 1 = 9; Iflw 2: 0 springs + NFC 1 = 1
  };
  for (const Case c : {Case{1, 9}, Case{2, 1}}) {
    SCOPED_TRACE(c.iflw);
    DrainRun r(1, 3, 3);
    r.st.sw.iflw = c.iflw;
    r.conductivity({1});
    r.wells({{1, 2, 2}});
    r.springs("# springs\n0 0 0 0 0\n1 9 9 1.0 1.0\n");
    r.drains(count(8) + count(1) + drain(1, 3, 3, 1000, 5, 0));
    r.run();
    EXPECT_EQ(r.err, "  FlWell; Reading Spring Data (102)\n");
    // A free-format record is a blank and the items separated by blanks: the
    // log's first item is one blank, so four blanks lead the text.
    EXPECT_EQ(r.lines("run.log"), (std::vector<std::string>{"    FlWell; Reading Spring Data (102)",
                                                             "  Varnock - Flwell; No spring data provided"}));
    const auto drn = r.lines("run.drn");
    ASSERT_EQ(drn.size(), 3u);
    EXPECT_EQ(drn[0], i10(c.nh) + i10(40) + i10(24));
    EXPECT_EQ(drn[1], i10(1));
    // GSE(2,2) = 1022; C = 1.0 x 3.1416 x 0.5 x 20 x 1.0 = 31.416
    EXPECT_EQ(drn[2], rec98(1, 2, 2, "1022.00", "31.42", "0.25"));
  }
}

// A record whose layer is 0 ends the list however many values it holds.
TEST(FlwellSprings, ShortLayerZeroRecordEndsTheList) {
  for (const char* end : {"0\n", "0 0 0\n", "0,\n"}) {
    SCOPED_TRACE(end);
    DrainRun r(1, 3, 3);
    r.st.sw.iflw = 2;
    r.springs(std::string("# springs\n1 1 2 990.0 20.0\n") + end + "1 9 9 1.0 1.0\n");
    r.drains(count(1) + count(1) + drain(1, 1, 2, 1000, 20, 0));
    r.run();
    // One spring, no flowing well: NH = 1 + 0; the drain on its cell matches it.
    EXPECT_EQ(r.lines("run.drn"),
              (std::vector<std::string>{i10(1) + i10(40) + i10(24), i10(1), rec98(1, 1, 2, "990.00", "20.00", "-1.00")}));
  }
}

// At most 1000 springs are read. Springs 1..999 lie on (1,1,1), the 1000th on
// (1,3,3) and the 1001st on (1,2,2). A drain on (1,3,3) with the 1000th
// spring's conductance is written; one on (1,2,2) with the 1001st's is not.
// With Iflw = 2 and no flowing wells NH = 1000 springs + 0.
TEST(FlwellSprings, AThousandAtMost) {
  DrainRun r(1, 3, 3);
  r.st.sw.iflw = 2;
  std::string text = "# springs\n";
  for (int i = 1; i <= 999; ++i) text += "1 1 1 900.0 500.0\n";
  text += "1 3 3 950.0 20.0\n";
  text += "1 2 2 960.0 10.0\n";
  r.springs(text);
  r.drains(count(99) + count(2) + drain(1, 3, 3, 1000, 20, 0) + drain(1, 2, 2, 1000, 10, 0));
  r.run();
  EXPECT_TRUE(testing::has_line(r.lines("run.log"), "  Varnock - Flwell; Spring data provided"));
  EXPECT_EQ(r.lines("run.drn"),
            (std::vector<std::string>{i10(1000) + i10(40) + i10(24), i10(1),
                                      rec98(1, 3, 3, "950.00", "20.00", "-1.00")}));
}

// Blank records between springs are passed over, commas separate values, and
// the list may end at the end of the file.
TEST(FlwellSprings, BlankRecordsPassedOver) {
  DrainRun r(1, 3, 3);
  r.springs("# springs\n# layer row column elevation conductance\n\n1 1 2 990.0 20.0\n   \n1,3,1,995.0,50.0\n");
  r.drains(count(2) + count(2) + drain(1, 1, 2, 1000, 20, 0) + drain(1, 3, 1, 1000, 50, 0));
  r.run();
  EXPECT_EQ(r.lines("run.drn"),
            (std::vector<std::string>{i10(2) + i10(40) + i10(24), i10(2), rec98(1, 1, 2, "990.00", "20.00", "-1.00"),
                                      rec98(1, 3, 1, "995.00", "50.00", "-1.00")}));
}

// ---------------------------------------------------------------- initial drains

// FWPAR(5) = 1 and FWPAR(6) = 50, GSE(r,c) = 1000 + 10 r + c; every record
// has V = -1 and no spring, so each is written with its own corrected
// elevation and conductance.
//   m 1 (1,1,2): GSE 1012, E 1014, d = +2  -> listed, E = 1012 - 1 = 1011
//   m 2 (1,2,3): GSE 1023, E 963,  d = -60 -> E = 1023 - 50 = 973, not listed
//   m 3 (1,3,4): GSE 1034, E 1024, d = -10 -> unchanged
//   m 4 (1,1,1): GSE 1011, E 1011, d = 0   -> not above land: unchanged, not listed
TEST(FlwellDrains, ElevationsCorrectedAgainstLand) {
  DrainRun r(1, 3, 4);
  r.springs("# none\n");
  r.drains(count(4) + count(4) + drain(1, 1, 2, 1014, 12.5, -1) + drain(1, 2, 3, 963, 12.5, -1) +
           drain(1, 3, 4, 1024, 12.5, -1) + drain(1, 1, 1, 1011, 12.5, -1));
  r.run();
  EXPECT_EQ(r.lines("run.drn"),
            (std::vector<std::string>{i10(4) + i10(40) + i10(24), i10(4), rec98(1, 1, 2, "1011.00", "12.50", "-1.00"),
                                      rec98(1, 2, 3, "973.00", "12.50", "-1.00"),
                                      rec98(1, 3, 4, "1024.00", "12.50", "-1.00"),
                                      rec98(1, 1, 1, "1011.00", "12.50", "-1.00")}));
  EXPECT_EQ(r.lines("run.chk"),
            (std::vector<std::string>{
                "",
                " SUBROUTINE FLWELL",
                "",
                " CORRECTIONS FOR DRAINS WITH ELEVATIONS HIGHER THAN LAND SURFACE",
                " OR DRAINS WITH ELEVATIONS GREATER THAN   50.00 FT BELOW LAND ELEVATION",
                " IF DRAIN ELEV IS ABOVE LAND ELEVATION,",
                " DRAIN ELEV SET TO     1.00 FT BELOW LAND ELEVATION",
                " IF DRAIN ELEV IS GREATER THAN   50.00 FT BELOW LAND ELEVATION,",
                " DRAIN ELEVATION SET TO    50.00 FT BELOW LAND ELEVATION",
                "",
                " DRAIN LAY  ROW  COL   DR ELEV    SURF       DIFF",
                // "(4I5,3F10.3)": m 1, cell (1,1,2), E 1014, GSE 1012, d 2
                "    1    1    1    2  1014.000  1012.000     2.000",
            }));
}

// A drain on a spring's cell becomes a spring drain when some spring there has
// a conductance within 1.0 of the drain's; the last spring of the cell
// supplies the MODFLOW-1998 record's elevation and conductance, while the
// return-flow form keeps the drain's corrected elevation and conductance.
//   m 1 (1,1,1) K 11.5, spring 10   -> |10 - 11.5| = 1.5: not written
//   m 2 (1,1,2) K 20.5, spring 20   -> 0.5: written
//   m 3 (1,2,1) K 29.0, spring 30   -> exactly 1.0: written
//   m 4 (1,2,2) K 40.5, springs 40 then 100 -> the first matches, the second
//       (994 ft, 100) is the cell's spring; E 1030 is 8 above GSE 1022 -> 1021
//   m 5 (1,3,1) K 48.5, spring 50   -> 1.5 below: not written
//   m 6 (1,3,3) V -1, no spring     -> written with its own E and K
//   m 7 (1,1,3) V 0, no spring      -> not written
// Iflw = 1: NH = MXACTD 7 + NFC 0 = 7; four records written. NSP = 1: no
// reuse records follow.
TEST(FlwellDrains, SpringDrainsInBothForms) {
  const std::string springs =
      "# springs\n1 1 1 990.0 10.0\n1 1 2 991.0 20.0\n1 2 1 992.0 30.0\n1 2 2 993.0 40.0\n1 2 2 994.0 100.0\n"
      "1 3 1 995.0 50.0\n";
  const std::string drains = count(7) + count(7) + drain(1, 1, 1, 1005, 11.5, 0) + drain(1, 1, 2, 1006, 20.5, 0) +
                             drain(1, 2, 1, 1015, 29.0, 0) + drain(1, 2, 2, 1030, 40.5, 0) +
                             drain(1, 3, 1, 1020, 48.5, 0) + drain(1, 3, 3, 1000, 7.0, -1) +
                             drain(1, 1, 3, 1000, 5.0, 0);
  {
    DrainRun r(1, 3, 4);
    r.springs(springs);
    r.drains(drains);
    r.run();
    EXPECT_EQ(r.lines("run.drn"),
              (std::vector<std::string>{i10(7) + i10(40) + i10(24), i10(4),
                                        rec98(1, 1, 2, "991.00", "20.00", "-1.00"),
                                        rec98(1, 2, 1, "992.00", "30.00", "-1.00"),
                                        rec98(1, 2, 2, "994.00", "100.00", "-1.00"),
                                        rec98(1, 3, 3, "1000.00", "7.00", "-1.00")}));
    // Only m 4 lies above land: "(4I5,3F10.3)" with 4, (1,2,2), 1030, 1022, 8.
    EXPECT_EQ(r.lines("run.chk").back(), "    4    1    2    2  1030.000  1022.000     8.000");
  }
  {
    DrainRun r(1, 3, 4);
    r.st.sw.im2k = 1;
    r.springs(springs);
    r.drains(drains);
    r.run();
    EXPECT_EQ(r.lines("run.drn"),
              (std::vector<std::string>{"         7 0 0 0 RETURNFLOW  NOPRINT  ", i10(4),
                                        rec2k(1, 1, 2, "1006.00", "20.50", 1, "0.00", "Spring", 1),
                                        rec2k(1, 2, 1, "1015.00", "29.00", 1, "0.00", "Spring", 2),
                                        rec2k(1, 2, 2, "1021.00", "40.50", 1, "0.00", "Spring", 3),
                                        rec2k(1, 3, 3, "1000.00", "7.00", 1, "0.00", "Spring", 4)}));
  }
}

// ---------------------------------------------------------------- flowing wells

// Three layers of 2 rows and 3 columns; conductivity layers LAYHK = 2, 3, 2,
// so layer 2 takes the LAST of them (k = 3) and layer 3 takes k = 2; layer 1
// has none. HK(1,*,*) = 1000 would show a first-match search.
// CF x 3.1416 x D x P = 1.0 x 3.1416 x 0.5 x 20 = 31.416.
//   well 1 (2,2,1): HK(3,2,1) = 10 -> 314.16
//   well 2 (1,1,2): no conductivity layer for layer 1 -> left out, listed
//   well 3 (2,2,1): another 314.16 -> the cell's drain 628.32
//   well 4 (2,1,1): inactive -> reported, not listed (layer 2)
//   well 5 (3,1,3): constant head -> reported, not listed (layer 3)
//   well 6 (3,2,2): HK(2,2,2) = 2 -> 62.832
//   well 7 (1,2,3): inactive -> reported, and listed (layer 1)
//   well 8 (2,1,3): HK(3,1,3) = 5 -> 157.08
// Drains in grid order (layer, row, column): (2,1,3), (2,2,1), (3,2,2), their
// elevations GSE = 1013, 1021, 1022. NH = MXACTD 0 + NFC 3 = 3. NSP = 3 gives
// two reuse records.
TEST(FlwellWells, ConductanceSummedPerCellInGridOrder) {
  DrainRun r(3, 2, 3);
  r.st.nsp = 3;
  r.conductivity({2, 3, 2});
  Grid& g = r.m.grid;
  for (std::int32_t i = 1; i <= 2; ++i)
    for (std::int32_t j = 1; j <= 3; ++j) g.hk(1, i, j) = 1000.0f;
  g.hk(2, 2, 2) = 2.0f;
  g.hk(3, 2, 1) = 10.0f;
  g.hk(3, 1, 3) = 5.0f;
  g.ibound(2, 1, 1) = 0;
  g.ibound(3, 1, 3) = -1;
  g.ibound(1, 2, 3) = 0;
  r.wells({{2, 2, 1}, {1, 1, 2}, {2, 2, 1}, {2, 1, 1}, {3, 1, 3}, {3, 2, 2}, {1, 2, 3}, {2, 1, 3}});
  r.springs("# none\n");
  r.drains(count(0) + count(0));
  const FlowingWellDrains fw = r.run();

  EXPECT_EQ(fw.used, 4);
  EXPECT_EQ(fw.left_out, 4);
  EXPECT_NEAR(fw.cond(2, 2, 1), 2 * 314.16, 1e-3);
  EXPECT_NEAR(fw.cond(3, 2, 2), 62.832, 1e-4);
  EXPECT_NEAR(fw.cond(2, 1, 3), 157.08, 1e-3);
  EXPECT_FLOAT_EQ(fw.elev(2, 2, 1), 1021.0f);
  EXPECT_EQ(fw.cond(1, 1, 2), 0.0f);
  EXPECT_EQ(fw.cond(2, 1, 1), 0.0f);

  EXPECT_EQ(r.lines("run.drn"),
            (std::vector<std::string>{i10(3) + i10(40) + i10(24), i10(3), rec98(2, 1, 3, "1013.00", "157.08", "0.25"),
                                      rec98(2, 2, 1, "1021.00", "628.32", "0.25"),
                                      rec98(3, 2, 2, "1022.00", "62.83", "0.25"), "        -1", "        -1"}));
  const auto chk = r.lines("run.chk");
  ASSERT_GE(chk.size(), 11u);
  EXPECT_EQ(std::vector<std::string>(chk.begin(), chk.begin() + 11),
            (std::vector<std::string>{
                "",
                " SUBROUTINE FLWELL",
                "",
                " FLOWING WELL #     4  IN LAY  2 ROW   1 COL   1 IS IN AN INACTIVE CELL",
                " FLOWING WELL #     5  IN LAY  3 ROW   1 COL   3 IS IN A CONSTANT HEAD CELL",
                " FLOWING WELL #     7  IN LAY  1 ROW   2 COL   3 IS IN AN INACTIVE CELL",
                "",
                " THE FOLLOWING < 50 GPM WELLS ARE LOCATED IN A LAYER OTHER THAN 2 OR 3",
                " THESE ARE NOT INCLUDED AS FLOWING WELLS",
                " FLOWING WELL #       LAYER     ROW     COLUMN",
                // "(3X,I5,7X,3I10)" for wells 2 and 7 follow
                gpm_line(2) + i10(1) + i10(1) + i10(2),
            }));
  ASSERT_GE(chk.size(), 13u);
  EXPECT_EQ(chk[11], gpm_line(7) + i10(1) + i10(2) + i10(3));
  EXPECT_EQ(chk[12], " CORRECTIONS FOR DRAINS WITH ELEVATIONS HIGHER THAN LAND SURFACE");
}

// Wells left out only for their cell's status, or with no conductivity layers
// at all (NHK = 0), and the "< 50 GPM" list.
TEST(FlwellWells, LayerListOnlyWhenAWellLacksAConductivityLayer) {
  struct Case {
    const char* why;
    std::vector<std::int32_t> layhk;
    bool listed;
  };
  const Case cases[] = {
      {"layer 1 well inactive, LAYHK 1 2", {1, 2}, false},
      {"no conductivity layers", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    DrainRun r(2, 2, 2);
    r.conductivity(c.layhk);
    r.m.grid.ibound(1, 1, 1) = 0;
    r.wells({{1, 1, 1}, {2, 2, 2}});
    r.springs("# none\n");
    r.drains(count(0) + count(0));
    const FlowingWellDrains fw = r.run();
    const auto chk = r.lines("run.chk");
    EXPECT_TRUE(testing::has_line(chk, " FLOWING WELL #     1  IN LAY  1 ROW   1 COL   1 IS IN AN INACTIVE CELL"));
    const bool heading =
        testing::has_line(chk, " THE FOLLOWING < 50 GPM WELLS ARE LOCATED IN A LAYER OTHER THAN 2 OR 3");
    EXPECT_EQ(heading, c.listed);
    // Listed: the inactive layer-1 well 1 only; well 2 is in layer 2.
    EXPECT_EQ(testing::has_line(chk, gpm_line(1) + i10(1) + i10(1) + i10(1)), c.listed);
    // With LAYHK 1 2, well 2 drains (2,2,2): C = 31.416 x HK 1.0; otherwise no drain.
    EXPECT_EQ(fw.used, c.listed ? 0 : 1);
    EXPECT_EQ(fw.left_out, c.listed ? 2 : 1);
    const auto drn = r.lines("run.drn");
    ASSERT_GE(drn.size(), 2u);
    EXPECT_EQ(drn[1], i10(c.listed ? 0 : 1));
  }
}

// ---------------------------------------------------------------- drain file

// The return-flow form on two layers: a spring drain returns 0.00 to its own
// cell, a flowing well returns FWPAR(1) = 0.25 to layer 1 of its row and
// column, and the sequence number runs on from the springs to the wells.
//   spring drain (2,1,2): E 1014 is 2 above GSE 1012 -> 1011; K 30.4 within
//     1.0 of the spring's 30
//   V = -1 drain (1,1,1) with no spring: E 951 is 60 below GSE 1011 -> 961
//   flowing well (2,2,3): C = 31.416 x HK 10 = 314.16 at GSE 1023
// NH = MXACTD 2 + NFC 1 = 3; NSP = 3: the reuse record "        -1" with NH
// twice, and no conductance-parameter record.
TEST(FlwellDrainFile, ReturnFlowForm) {
  DrainRun r(2, 2, 3);
  r.st.sw.im2k = 1;
  r.st.nsp = 3;
  r.conductivity({2});
  r.m.grid.hk(1, 2, 3) = 10.0f;
  r.wells({{2, 2, 3}});
  r.springs("# springs\n2 1 2 900.0 30.0\n");
  r.drains(count(2) + count(2) + drain(2, 1, 2, 1014, 30.4, 0) + drain(1, 1, 1, 951, 3.0, -1));
  r.run();
  EXPECT_EQ(r.lines("run.drn"),
            (std::vector<std::string>{
                // "(I10,3I2,1X,A10,1X,A10)": NH, 0, 0, 0, RETURNFLOW, "NOPRINT  " right-justified in 10
                "         3 0 0 0 RETURNFLOW  NOPRINT  ",
                i10(3),
                rec2k(2, 1, 2, "1011.00", "30.40", 2, "0.00", "Spring", 1),
                rec2k(1, 1, 1, "961.00", "3.00", 1, "0.00", "Spring", 2),
                rec2k(2, 2, 3, "1023.00", "314.16", 1, "0.25", "FlowingWell", 3),
                "        -1" + i10(3),
                "        -1" + i10(3),
            }));
  // The spring record ends in "      0.00 Spring          1".
  EXPECT_EQ(r.lines("run.drn")[2].substr(80), "      0.00 Spring          1");
}

// Reuse records: none with one stress period, one per later stress period.
// One flowing well at (1,1,1): NH = 0 + 1.
TEST(FlwellDrainFile, ReuseRecords) {
  struct Case {
    std::int32_t im2k, nsp;
    std::vector<std::string> after;  // the records after the flowing-well drain
  };
  const Case cases[] = {
      {0, 1, {}},
      {0, 3, {"        -1", "        -1"}},
      {1, 1, {}},
      {1, 3, {"        -1" + i10(1), "        -1" + i10(1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Im2K " << c.im2k << ", NSP " << c.nsp);
    DrainRun r(1, 1, 1);
    r.st.sw.im2k = c.im2k;
    r.st.nsp = c.nsp;
    r.conductivity({1});
    r.wells({{1, 1, 1}});
    r.springs("# none\n");
    r.drains(count(0) + count(0));
    r.run();
    const auto drn = r.lines("run.drn");
    ASSERT_GE(drn.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(drn.begin() + 3, drn.end()), c.after);
  }
}

// The header's NH is the larger of MXACTD + NFC (Iflw = 1) or springs + NFC
// (Iflw = 2) and the number of records written; the first stress period's
// count is the number written, and the second stress period's reuse record
// carries NH in the return-flow form. Grid 1 x 2 x 2, one flowing well at (1,2,2);
// springs as given, drains:
//   S (1,1,1) K 10 V 0, on the spring (1,1,1) of conductance 10 -> written
//   X (1,1,2) V 0, no spring                                  -> not written
//   Y (1,2,1) V -1, no spring                                 -> written
TEST(FlwellDrainFile, CountsFollowTheRecordsWritten) {
  const std::string S = drain(1, 1, 1, 1000, 10, 0), X = drain(1, 1, 2, 1000, 5, 0), Y = drain(1, 2, 1, 1000, 5, -1);
  struct Case {
    const char* why;
    std::int32_t iflw;
    std::string springs, drains;
    int nh, written;
  };
  const Case cases[] = {
      // every record qualifies: NH = 5 + 1 = 6, count = ITMP 2 + NFC 1 = 3
      {"all qualify", 1, "1 1 1 900 10\n", count(5) + count(2) + S + Y, 6, 3},
      // rule: NH 6, count 3 + 1 = 4; X is not written: 3
      {"one left out", 1, "1 1 1 900 10\n", count(5) + count(3) + S + X + Y, 6, 3},
      // rule: NH 1 + 1 = 2 is fewer than the 3 written
      {"MXACTD too small", 1, "1 1 1 900 10\n", count(1) + count(2) + S + Y, 3, 3},
      // Iflw 2, one spring: rule NH 1 + 1 = 2, written S, Y and the well
      {"springs fewer than written", 2, "1 1 1 900 10\n", count(9) + count(2) + S + Y, 3, 3},
      // Iflw 2, two springs: rule NH 2 + 1 = 3, written S and the well
      {"springs more than written", 2, "1 1 1 900 10\n1 2 1 900 70\n", count(9) + count(2) + S + X, 3, 2},
  };
  for (const std::int32_t im2k : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.why << ", Im2K " << im2k);
      DrainRun r(1, 2, 2);
      r.st.sw.iflw = c.iflw;
      r.st.sw.im2k = im2k;
      r.st.nsp = 2;
      r.conductivity({1});
      r.wells({{1, 2, 2}});
      r.springs("# springs\n" + c.springs);
      r.drains(c.drains);
      r.run();
      const auto drn = r.lines("run.drn");
      ASSERT_EQ(drn.size(), static_cast<std::size_t>(3 + c.written));
      EXPECT_EQ(drn[0].substr(0, 10), i10(c.nh));
      EXPECT_EQ(drn[1], i10(c.written));
      EXPECT_EQ(drn.back(), im2k == 0 ? "        -1" : "        -1" + i10(c.nh));
    }
  }
}

// ---------------------------------------------------------------- stops

// A spring record that is not five numbers is a run-time read error naming
// the unit, the file, the record and its text.
TEST(FlwellStops, UnreadableSpringRecord) {
  for (const char* bad : {"1 2 3", "1 2 x 4 5"}) {
    SCOPED_TRACE(bad);
    DrainRun r(1, 3, 3);
    r.springs(std::string("# springs\n1 1 1 900 10\n") + bad + "\n1 2 2 900 10\n");
    r.drains(count(0) + count(0));
    r.run_to_stop(ExitStatus::read_error);
    EXPECT_TRUE(r.err.starts_with(
        "  FlWell; Reading Spring Data (102)\n  Run-time read error on unit 102, file springs.dat, record 3: "))
        << r.err;
    EXPECT_NE(r.err.find(std::string("    Record: \"") + bad + "\""), std::string::npos) << r.err;
  }
}

// A malformed or missing record of the initial drain file is a run-time read
// error on unit 88.
TEST(FlwellStops, UnreadableInitialDrains) {
  struct Case {
    std::string text;
    std::string report;
  };
  const Case cases[] = {
      {"", "  Run-time read error on unit 88, file drains0.dat: end of file after record 0"},
      {count(2) + count(2) + drain(1, 1, 1, 1000, 5, -1),
       "  Run-time read error on unit 88, file drains0.dat: end of file after record 3"},
      {count(2) + count(1) + "         1         x         1",
       "  Run-time read error on unit 88, file drains0.dat, record 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DrainRun r(1, 3, 3);
    r.springs("# none\n");
    r.drains(c.text);
    r.run_to_stop(ExitStatus::read_error);
    EXPECT_NE(r.err.find("\n" + c.report), std::string::npos) << r.err;
  }
}

// Spring and initial-drain cells outside the grid stop the run with the
// cell report, the problem line and the stop line on the log and the screen.
TEST(FlwellStops, CellOutsideTheGrid) {
  // After the problem line, the file's record read last: the cell's own.
  const std::string outside_drain = drain(1, 3, 4, 1000, 5, -1);
  struct Case {
    std::string springs, drains;
    int unit_no;
    std::string report;
    std::string where;
  };
  const Case cases[] = {
      {"# s\n1 1 1 900 10\n1 4 1 900 10\n", count(0) + count(0), 102,
       "  Read; Problem cell outside the grid in file  102, record        3: layer     1, row     4, column     1",
       testing::record_line("springs.dat", 102, 3, "1 4 1 900 10")},
      {"# s\n2 1 1 900 10\n", count(0) + count(0), 102,
       "  Read; Problem cell outside the grid in file  102, record        2: layer     2, row     1, column     1",
       testing::record_line("springs.dat", 102, 2, "2 1 1 900 10")},
      {"# s\n", count(2) + count(2) + drain(1, 1, 1, 1000, 5, -1) + outside_drain, 88,
       "  Read; Problem cell outside the grid in file   88, record        4: layer     1, row     3, column     4",
       testing::record_line("drains0.dat", 88, 4, outside_drain.substr(0, outside_drain.size() - 1))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    DrainRun r(1, 3, 3);
    r.springs(c.springs);
    r.drains(c.drains);
    const std::string screen = expect_stop(r, [&] { flwell(r.u, r.st, r.m); }, ExitStatus::problem);
    const std::vector<std::string> tail = {c.report, "   Read; Problem reading file  " + std::to_string(c.unit_no),
                                           c.where, "   Stopped in Read, see *.log"};
    const auto log = r.lines("run.log");
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()), tail);
    const auto scr = lines_of(screen);
    ASSERT_GE(scr.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(scr.end() - 4, scr.end()), tail);
  }
}

}  // namespace
}  // namespace varnock
