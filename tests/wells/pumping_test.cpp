// The pumping stage on small hand-made models. Rates in ft3/day.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "pump_fixture.hpp"

namespace varnock::testing {
namespace {

// A text left-justified in w columns (an A field) and right-justified (a number).
std::string lj(const std::string& s, std::size_t w) { return s + std::string(w - s.size(), ' '); }
std::string rj(const std::string& s, std::size_t w) { return std::string(w - s.size(), ' ') + s; }

// True when `block` appears as consecutive records of `lines`.
bool has_block(const std::vector<std::string>& lines, const std::vector<std::string>& block) {
  if (block.size() > lines.size()) return false;
  for (std::size_t i = 0; i + block.size() <= lines.size(); ++i)
    if (std::equal(block.begin(), block.end(), lines.begin() + static_cast<std::ptrdiff_t>(i))) return true;
  return false;
}

const std::string kAllMatched =
    "  Pump;  ALL CU STRUCTURES HAD A MATCHING ID IN THE IRRIGATION WELL GIS DATA or 0 pumping";

bool any_starts_with(const std::vector<std::string>& lines, const std::string& head) {
  for (const std::string& l : lines)
    if (l.rfind(head, 0) == 0) return true;
  return false;
}

// A record of the structure trace "(1X,A12,I4,2F12.0)".
std::string trace(const std::string& id, int isp, const std::string& amount, const std::string& cap) {
  std::string r(1, ' ');  // appended: GCC 12 warns falsely on " " + std::string
  return r.append(lj(id, 12)).append(rj(std::to_string(isp), 4)).append(rj(amount, 12)).append(rj(cap, 12));
}

// " THERE WERE n AGRICULTURAL WELLS ..." of the standard allocation, n in I4.
std::vector<std::string> inactive_count1(int n) {
  return {" THERE WERE " + rj(std::to_string(n), 4) +
              " AGRICULTURAL WELLS THAT FELL ON INACTIVE OR CONSTANT HEAD CELLS.",
          " See *.chk for a list (if any)"};
}
std::vector<std::string> inactive_count2(int n) {
  return {"", "Pump; Warning THERE WERE " + rj(std::to_string(n), 4) +
                  " AGRICULTURAL WELLS THAT FELL ON INACTIVE OR CONSTANT HEAD CELLS",
          "  May be OK if the cells are outside the GW model area. See *.chk for a listing"};
}

// ------------------------------------------------------------ standard allocation

// One structure, two parcels of weighted acres 30 and 10, one well of 1000
// ft3/day each; 4000 ft3/day of ground water. The acreage shares are 3/4 and
// 1/4: -3000 and -1000; the first is 2000 above its capacity.
TEST(Pumping, ParcelsShareByAcreageAndWellsByCapacity) {
  PumpModel s(2, 2, 2000, 2000);
  s.periods({{2000, 2000, 1, 1}});
  s.structures({"S1"});
  s.well_structures({{"S1", {{"P1", 30.0f, 0, {{1, 1, 1, 1000.0f}}}, {"P2", 10.0f, 0, {{1, 2, 2, 1000.0f}}}}}});
  s.run_pumping([](Averages& a) { PumpModel::ground_water(a, 1, 0.0f, 4000.0f); },
                [](std::int32_t, const Pumping& p) {
                  EXPECT_FLOAT_EQ(p.cell_rate(1, 1, 1), -3000.0f);
                  EXPECT_FLOAT_EQ(p.cell_rate(1, 2, 2), -1000.0f);
                  // Two wells pumped in layer 1: -4000 in all.
                  EXPECT_EQ(p.results().nwlay(1, 1), 2);
                  EXPECT_FLOAT_EQ(p.results().qaglay(1, 1), -4000.0f);
                });
  const auto chk = s.lines("run.chk");
  EXPECT_TRUE(has_line(chk, "    1    1    1    1  S1          P1            1       -3000.00     -1000.00     -2000.00"));
  // The second well pumps exactly its capacity: not listed.
  EXPECT_FALSE(any_starts_with(chk, "    2    1    2    2"));
  // No well on an inactive cell: the count line still goes to both files.
  EXPECT_TRUE(has_block(chk, inactive_count1(0)));
  EXPECT_TRUE(has_block(s.lines("run.log"), inactive_count1(0)));
}

// alloc_pump_max on: every well pumps the same fraction of its capacity,
// min(1, G / STRCAP); the acreage plays no part.
TEST(Pumping, CappedAllocationPumpsTheSameFractionOfEveryWell) {
  struct Case {
    float cap1, cap2, g, q1, q2;
  };
  const Case cases[] = {
      {1000.0f, 1000.0f, 4000.0f, -1000.0f, -1000.0f},  // min(1, 4000/2000) = 1
      {1000.0f, 1000.0f, 1000.0f, -500.0f, -500.0f},    // 1000/2000 = 0.5
      {1000.0f, 3000.0f, 2000.0f, -500.0f, -1500.0f},   // 2000/4000 = 0.5, acres 30/10 ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.g);
    PumpModel s(2, 2, 2000, 2000);
    s.st.sw.alloc_pump_max = 1;
    s.periods({{2000, 2000, 1, 1}});
    s.structures({"S1"});
    s.well_structures({{"S1", {{"P1", 30.0f, 0, {{1, 1, 1, c.cap1}}}, {"P2", 10.0f, 0, {{1, 2, 2, c.cap2}}}}}});
    s.run_pumping([&](Averages& a) { PumpModel::ground_water(a, 1, 0.0f, c.g); },
                  [&](std::int32_t, const Pumping& p) {
                    EXPECT_FLOAT_EQ(p.cell_rate(1, 1, 1), c.q1);
                    EXPECT_FLOAT_EQ(p.cell_rate(1, 2, 2), c.q2);
                  });
    // Never above capacity: nothing in the over-capacity list.
    EXPECT_FALSE(any_starts_with(s.lines("run.chk"), "    1    1"));
  }
}

// A parcel whose only well is on an inactive or constant-head cell (or has
// no row) can pump nothing and takes no acreage share: P1 (30 acres) drops
// out, P2 (10 acres) gets the whole 4000 with its 1000 ft3/day well. Both
// allocations, each with its own form of the inactive-well list.
TEST(Pumping, WellOnAnInactiveCellGetsNoShare) {
  struct Case {
    const char* what;
    std::int32_t ipmp, nlay;
    PumpModel::WellSpec well;  // P1's well
    std::int32_t ibound;       // at its cell (when it has one)
    std::string line;          // its record in the inactive-well list
  };
  const std::string ids = lj("S1", 12) + lj("P1", 12);
  const Case cases[] = {
      {"inactive", 1, 1, {1, 1, 1, 1000.0f}, 0, " " + ids + "1    1    1    INACTIVE"},
      {"constant head", 1, 1, {1, 1, 1, 1000.0f}, -1, " " + ids + "1    1    1    CONSTANT HEAD"},
      // The layer is printed in one column: layer 12 shows as "*".
      {"layer 12 inactive", 1, 12, {12, 1, 1, 1000.0f}, 0, " " + ids + "*    1    1    INACTIVE"},
      // A well the reader kept without a row has no cell.
      {"no row", 1, 1, {1, 0, 1, 1000.0f}, 1, " " + ids + "1    0    1    INACTIVE"},
      {"inactive, sprinkler split", 2, 1, {1, 1, 1, 1000.0f}, 0, "     1" + ids + "1    1    1    INACTIVE"},
      {"constant head, sprinkler split", 2, 1, {1, 1, 1, 1000.0f}, -3, "     1" + ids + "1    1    1    CONSTANT HEAD"},
      {"layer 12, sprinkler split", 2, 12, {12, 1, 1, 1000.0f}, 0, "     1" + ids + "*    1    1    INACTIVE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PumpModel s(2, 2, 2000, 2000);
    s.st.sw.ipmp = c.ipmp;
    s.periods({{2000, 2000, 1, 1}});
    s.layers(c.nlay);
    if (c.well.row != 0) s.m.grid.ibound(c.well.lay, c.well.row, c.well.col) = c.ibound;
    s.structures({"S1"});
    s.well_structures({{"S1", {{"P1", 30.0f, 0, {c.well}}, {"P2", 10.0f, 0, {{1, 2, 2, 1000.0f}}}}}});
    s.run_pumping([](Averages& a) { PumpModel::ground_water(a, 1, 0.0f, 4000.0f); },
                  [&](std::int32_t, const Pumping& p) {
                    // P2's share is 10/10: -4000 x (1000 x 1 / 1000).
                    EXPECT_FLOAT_EQ(p.cell_rate(1, 2, 2), -4000.0f);
                    if (c.well.row != 0) {
                      EXPECT_EQ(p.cell_rate(c.well.lay, c.well.row, c.well.col), 0.0f);
                    }
                    EXPECT_EQ(p.well_capacity()(1), 0.0f);
                    EXPECT_EQ(p.results().nwlay(1, 1), 1);
                  });
    const auto chk = s.lines("run.chk");
    const auto log = s.lines("run.log");
    if (c.ipmp == 1) {
      EXPECT_TRUE(has_block(chk, {"",
                                  " Pump; AGRICULTURAL WELLS THAT ARE LOCATED IN INACTIVE OR CONSTANT HEAD GRID CELLS",
                                  " See *.chk for a list", " STRESS PERIOD    1",
                                  " STRUCTURE   PARCEL    LAY  ROW  COL   CELL STATUS", c.line}));
      EXPECT_TRUE(has_block(chk, inactive_count1(1)));
      EXPECT_TRUE(has_block(log, inactive_count1(1)));
    } else {
      EXPECT_TRUE(has_block(chk, {"", " AGRICULTURAL WELLS THAT ARE LOCATED IN INACTIVE OR CONSTANT HEAD GRID CELLS",
                                  " STRESS PERIOD    1", "    # STRUCTURE   PARCEL    LAY  ROW  COL   CELL STATUS",
                                  c.line}));
      EXPECT_TRUE(has_block(chk, inactive_count2(1)));
      EXPECT_TRUE(has_block(log, inactive_count2(1)));
    }
  }
}

// A well in layer 0 (well 2, parcel 2) is logged once and pumps from layer 1
// for the rest of the run: 2000 over two 10-acre parcels, -1000 each.
TEST(Pumping, WellInLayerZeroMovesToLayerOneOnce) {
  PumpModel s(2, 2, 2000, 2000);
  s.periods({{2000, 2000, 1, 6}, {2000, 2000, 7, 12}});
  s.structures({"S1"});
  s.well_structures({{"S1", {{"P1", 10.0f, 0, {{1, 2, 2, 1000.0f}}}, {"P2", 10.0f, 0, {{0, 1, 1, 1000.0f}}}}}});
  s.run_pumping([](Averages& a) { PumpModel::ground_water(a, 1, 0.0f, 2000.0f); },
                [](std::int32_t isp, const Pumping& p) {
                  SCOPED_TRACE(isp);
                  EXPECT_FLOAT_EQ(p.cell_rate(1, 1, 1), -1000.0f);
                  EXPECT_FLOAT_EQ(p.results().qaglay(isp, 1), -2000.0f);
                  EXPECT_EQ(p.results().nwlay(isp, 1), 2);
                });
  const auto log = s.lines("run.log");
  const std::string reset = "  Pump; warning well  2  Parcel  2  is assigned to layer 0.  Reset to layer 1";
  EXPECT_EQ(std::count(log.begin(), log.end(), reset), 1);
  EXPECT_TRUE(has_block(log, inactive_count1(0)));
}

// A well's active capacity is the share of the stress period's years in
// which it runs: first year Y in years B..E gives (E - Y + 1) / (E - B + 1)
// when Y > B, all of it when Y <= B, none when Y > E. With alloc_pump_max on,
// the 800 ft3/day of each stress period is spread over those capacities.
TEST(Pumping, WellsDrilledDuringTheRunCountFromTheirFirstYear) {
  PumpModel s(2, 2, 1990, 1999);
  s.st.sw.alloc_pump_max = 1;
  s.periods({{1990, 1999, 1, 12}, {1990, 1994, 1, 12}, {1995, 1999, 1, 12}, {1993, 1996, 1, 12}});
  s.structures({"S1"});
  s.well_structures({{"S1",
                      {{"P1",
                        10.0f,
                        0,
                        {{1, 1, 1, 1000.0f, 1995}, {1, 1, 2, 1000.0f, 1990}, {1, 2, 1, 1000.0f, 1999}}}}}});
  struct Want {
    float cap[3];  // well 1995, well 1990, well 1999
  };
  const Want want[] = {
      {{500.0f, 1000.0f, 100.0f}},  // 1990-1999: 5/10, all, 1/10
      {{0.0f, 1000.0f, 0.0f}},      // 1990-1994: none, all, none
      {{1000.0f, 1000.0f, 200.0f}},  // 1995-1999: all, all, 1/5
      {{500.0f, 1000.0f, 0.0f}},    // 1993-1996: 2/4, all, none
  };
  s.run_pumping([](Averages& a) { PumpModel::ground_water(a, 1, 0.0f, 800.0f); },
                [&](std::int32_t isp, const Pumping& p) {
                  SCOPED_TRACE(isp);
                  const Want& w = want[isp - 1];
                  const float strcap = w.cap[0] + w.cap[1] + w.cap[2];
                  const float cells[3] = {p.cell_rate(1, 1, 1), p.cell_rate(1, 1, 2),
                                          p.cell_rate(1, 2, 1)};
                  for (int k = 0; k < 3; ++k) {
                    EXPECT_FLOAT_EQ(p.well_capacity()(k + 1), w.cap[k]);
                    // -k x 800 / STRCAP: for example 1990-1999, 800/1600 = 0.5 -> -250, -500, -50.
                    EXPECT_NEAR(cells[k], -w.cap[k] * 800.0f / strcap, 1e-3);
                  }
                });
}

// Structures that cannot pump: S2's only well starts after the stress
// period, S3 has no parcels. Both are listed under "no active wells" with
// their diversion (value 6) and under "no pumping capacity" with the amount
// G = value 8 + value 9 they did not pump.
TEST(Pumping, StructuresWithoutCapacityAreListedAndTotalled) {
  PumpModel s(2, 2, 2000, 2000);
  s.periods({{2000, 2000, 1, 12}});
  s.structures({"S1", "S2", "S3"});
  s.well_structures({{"S1", {{"P1", 10.0f, 0, {{1, 1, 1, 1000.0f}}}}},
                     {"S2", {{"P2", 10.0f, 0, {{1, 2, 2, 1000.0f, 2005}}}}},
                     {"S3", {}}});
  s.run_pumping(
      [](Averages& a) {
        PumpModel::ground_water(a, 1, 0.0f, 500.0f);
        a.avgcu(avg::gwdv, 1, 2) = 300.0f;  // the diversion differs from 100 + 150
        a.avgcu(avg::gwsp, 1, 2) = 100.0f;
        a.avgcu(avg::gwns, 1, 2) = 150.0f;
        PumpModel::ground_water(a, 3, 0.0f, 62.5f);
      },
      [](std::int32_t, const Pumping& p) {
        EXPECT_FLOAT_EQ(p.cell_rate(1, 1, 1), -500.0f);
        EXPECT_EQ(p.cell_rate(1, 2, 2), 0.0f);
      });
  const std::vector<std::string> no_active{
      " Pump; Warning no active wells but pumping for the following:", "",
      "    # ID           Q ft^3/day   BegYr   EndYr", " ____ ____________ __________ _______ _______",
      "    1 " + lj("S2", 12) + rj("300.00", 15) + "    2000    2000",
      "    2 " + lj("S3", 12) + rj("62.50", 15) + "    2000    2000"};
  const auto chk = s.lines("run.chk");
  const auto log = s.lines("run.log");
  EXPECT_TRUE(has_block(chk, no_active));
  EXPECT_TRUE(has_block(log, no_active));
  // 250 + 62.5 = 312.5 not pumped.
  EXPECT_TRUE(has_block(chk, {"", " STRUCTURES THAT HAVE NO PUMPING CAPACITY FOR STRESS PERIOD    1",
                              "                 AMOUNT", " STRUCTURE     NOT PUMPED",
                              " S2            0.250000000E+03", " S3            0.625000000E+02", "",
                              " TOTAL AMOUNT NOT PUMPED IN FT3/DAY 0.312500000E+03"}));
  EXPECT_TRUE(has_block(log, {"", " TOTAL AMOUNT NOT PUMPED IN FT3/DAY 0.312500000E+03"}));
}

// One structure whose only well has no capacity: "no active wells" needs a
// diversion above 0.001; a positive amount is listed; the total not pumped
// reaches the log only above 0.1 ft3/day.
TEST(Pumping, SmallAmountsNotPumpedStayInTheCheckFile) {
  struct Case {
    float g;
    const char* listed;  // F15.2 in the "no active wells" list; nullptr: not listed
    const char* amount;  // E15.9 line of the no-capacity list; nullptr: none
    const char* total;
    bool in_log;
  };
  const Case cases[] = {
      {0.25f, "0.25", "0.250000000E+00", "0.250000000E+00", true},
      {0.0625f, "0.06", "0.625000000E-01", "0.625000000E-01", false},
      {0.00048828125f, nullptr, "0.488281250E-03", "0.488281250E-03", false},  // 2^-11, not above 0.001
      {0.0f, nullptr, nullptr, "0.000000000E+00", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.g);
    PumpModel s(2, 2, 2000, 2000);
    s.periods({{2000, 2000, 1, 12}});
    s.structures({"S1"});
    s.well_structures({{"S1", {{"P1", 10.0f, 0, {{1, 1, 1, 0.0f}}}}}});
    s.run_pumping([&](Averages& a) { PumpModel::ground_water(a, 1, 0.0f, c.g); });
    const auto chk = s.lines("run.chk");
    const auto log = s.lines("run.log");
    const std::string heading = " Pump; Warning no active wells but pumping for the following:";
    EXPECT_EQ(has_line(chk, heading), c.listed != nullptr);
    EXPECT_EQ(has_line(log, heading), c.listed != nullptr);
    if (c.listed) {
      const std::string line = "    1 " + lj("S1", 12) + rj(c.listed, 15) + "    2000    2000";
      EXPECT_TRUE(has_line(chk, line));
      EXPECT_TRUE(has_line(log, line));
    }
    std::vector<std::string> block{" STRUCTURE     NOT PUMPED"};
    if (c.amount) block.push_back(" S1            " + std::string(c.amount));
    block.push_back("");
    const std::string total = " TOTAL AMOUNT NOT PUMPED IN FT3/DAY " + std::string(c.total);
    block.push_back(total);
    EXPECT_TRUE(has_block(chk, block));
    EXPECT_EQ(has_line(log, total), c.in_log);
  }
}

// CU structures B and D have ground water but no structure of their ID in the
// well file (C's 0.001 is not above 0.001): listed, totalled, never pumped.
// 3000 ft3/day x 365.25 / 43560 = 25.15 af/yr.
TEST(Pumping, GroundWaterWithoutWellDataIsListed) {
  PumpModel s(2, 2, 2000, 2000);
  s.periods({{2000, 2000, 1, 12}});
  s.structures({"A", "B", "C", "D"});
  s.well_structures({{"A", {{"P1", 10.0f, 0, {{1, 1, 1, 1000.0f}}}}}});
  s.run_pumping(
      [](Averages& a) {
        PumpModel::ground_water(a, 1, 0.0f, 100.0f);
        PumpModel::ground_water(a, 2, 0.0f, 1000.0f);
        PumpModel::ground_water(a, 3, 0.0f, 0.001f);
        PumpModel::ground_water(a, 4, 2000.0f, 0.0f);
      },
      [](std::int32_t, const Pumping& p) {
        EXPECT_FLOAT_EQ(p.results().qaglay(1, 1), -100.0f);  // A's water only
      });
  const auto chk = s.lines("run.chk");
  const std::string tail = "      OK if not in GW model Grid";
  EXPECT_TRUE(has_block(chk, {"", " THERE WAS NO MATCHING ID IN GIS DATA FOR THIS CU STRUCTURE",
                              "    #  CU STRUCTURE ID     GROUND-WATER DIVERSION (FT3/D)",
                              "  Pump 1303; Warning No GIS for     1 " + lj("B", 12) + rj("1000.00", 12) + tail,
                              "  Pump 1303; Warning No GIS for     2 " + lj("D", 12) + rj("2000.00", 12) + tail}));
  const std::vector<std::string> total{"", "  Pump 1312; TOTAL GW DIVERTED BUT NOT PUMPED BECAUSE",
                                       "       There was NO ID MATCH -" + rj("3000.00", 12) + " ft^3/day" +
                                           rj("25.15", 12) + " af/yr",
                                       "       OK if not in GW model Grid. See *.chk for a list"};
  EXPECT_TRUE(has_block(chk, total));
  EXPECT_TRUE(has_block(s.lines("run.log"), total));
  EXPECT_FALSE(has_line(chk, kAllMatched));
}

TEST(Pumping, AllMatchedLineEvenWithoutGroundWater) {
  struct Case {
    const char* what;
    std::vector<std::string> cu;
    float unmatched_gw;  // of the last CU structure when it has no well data
  };
  const Case cases[] = {
      {"every ID matched, every diversion 0", {"A"}, 0.0f},
      {"unmatched with 0.001", {"A", "C"}, 0.001f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PumpModel s(2, 2, 2000, 2000);
    s.periods({{2000, 2000, 1, 12}});
    s.structures(c.cu);
    s.well_structures({{"A", {{"P1", 10.0f, 0, {{1, 1, 1, 1000.0f}}}}}});
    const auto n = static_cast<std::int32_t>(c.cu.size());
    s.run_pumping([&](Averages& a) {
      if (n > 1) PumpModel::ground_water(a, n, 0.0f, c.unmatched_gw);
    });
    const auto chk = s.lines("run.chk");
    EXPECT_TRUE(has_block(chk, {"", kAllMatched}));
    EXPECT_FALSE(any_starts_with(chk, "  Pump 1303"));
    EXPECT_FALSE(any_starts_with(s.lines("run.log"), "  Pump 1312"));
  }
}

// The structure trace (fort.2045): one record per matched pair and stress
// period, structures without capacity included (STRCAP 0), well-file
// structures without a CU structure left out.
TEST(Pumping, StructureTraceHasOneRecordPerMatchedPair) {
  PumpModel s(2, 2, 2000, 2000);
  s.periods({{2000, 2000, 1, 6}, {2000, 2000, 7, 12}});
  s.structures({"S1", "S2"});
  s.well_structures({{"S1", {{"P1", 30.0f, 0, {{1, 1, 1, 1000.0f}}}, {"P2", 10.0f, 0, {{1, 2, 2, 1000.0f}}}}},
                     {"S2", {{"P3", 10.0f, 0, {{1, 2, 1, 0.0f}}}}},
                     {"S3", {{"P4", 10.0f, 0, {{1, 1, 2, 1000.0f}}}}}});
  s.run_pumping([](Averages& a) {
    PumpModel::ground_water(a, 1, 0.0f, 4000.0f);
    PumpModel::ground_water(a, 2, 0.0f, 250.0f);
  });
  EXPECT_EQ(s.lines("fort.2045"),
            (std::vector<std::string>{trace("S1", 1, "4000.", "2000."), trace("S2", 1, "250.", "0."),
                                      trace("S1", 2, "4000.", "2000."), trace("S2", 2, "250.", "0.")}));
}

// ------------------------------------------------------------ sprinkler split

// S1 can pump only from sprinkler parcels: its other 400 moves to them
// (value 8 = 1000, value 9 = 0). S2 the reverse. S3 has both and keeps its
// split: P3 (sprinkler, 30 acres) pumps -600, P4 (10 acres) -4000, which is
// above its 1000 ft3/day (FYI line). S4's only well starts after the stress
// period, S5 has no parcels, S7 only a late well: their water is not pumped.
// S6 has wells but no CU structure.
TEST(Pumping, SprinklerSplitMovesWaterToTheWellsThatCanPumpIt) {
  PumpModel s(3, 3, 2000, 2000);
  s.st.sw.ipmp = 2;
  s.periods({{2000, 2000, 1, 12}});
  s.structures({"S1", "S2", "S3", "S4", "S5", "S7"});
  s.well_structures({{"S1", {{"P1", 30.0f, 1, {{1, 1, 1, 1000.0f}}}}},
                     {"S2", {{"P2", 20.0f, 0, {{1, 1, 2, 1000.0f}}}}},
                     {"S3", {{"P3", 30.0f, 1, {{1, 2, 1, 1000.0f}}}, {"P4", 10.0f, 0, {{1, 2, 2, 1000.0f}}}}},
                     {"S4", {{"P5", 10.0f, 1, {{1, 3, 1, 1000.0f, 2005}}}, {"P6", 10.0f, 0, {}}}},
                     {"S5", {}},
                     {"S6", {{"P7", 10.0f, 0, {{1, 3, 2, 1000.0f}}}}},
                     {"S7", {{"P8", 10.0f, 1, {{1, 3, 3, 1000.0f, 2005}}}}}});
  s.run_pumping(
      [](Averages& a) {
        for (const std::int32_t j : {1, 2, 4}) PumpModel::ground_water(a, j, 600.0f, 400.0f);
        PumpModel::ground_water(a, 3, 600.0f, 4000.0f);
        PumpModel::ground_water(a, 5, 0.0f, 250.0f);
        PumpModel::ground_water(a, 6, 125.0f, 0.0f);
      },
      [](std::int32_t, const Pumping& p) {
        const auto q = [&p](std::int32_t lay, std::int32_t row, std::int32_t col) { return p.cell_rate(lay, row, col); };
        EXPECT_FLOAT_EQ(q(1, 1, 1), -1000.0f);  // 1000 x (1000 x 1 / 1000)
        EXPECT_FLOAT_EQ(q(1, 1, 2), -1000.0f);
        EXPECT_FLOAT_EQ(q(1, 2, 1), -600.0f);
        EXPECT_FLOAT_EQ(q(1, 2, 2), -4000.0f);
        for (const std::int32_t c : {1, 2, 3}) EXPECT_EQ(q(1, 3, c), 0.0f);
      });
  // The moved amounts stay in the averages.
  EXPECT_EQ(s.av.avgcu(avg::gwsp, 1, 1), 1000.0f);
  EXPECT_EQ(s.av.avgcu(avg::gwns, 1, 1), 0.0f);
  EXPECT_EQ(s.av.avgcu(avg::gwsp, 1, 2), 0.0f);
  EXPECT_EQ(s.av.avgcu(avg::gwns, 1, 2), 1000.0f);
  EXPECT_EQ(s.av.avgcu(avg::gwsp, 1, 3), 600.0f);
  EXPECT_EQ(s.av.avgcu(avg::gwns, 1, 3), 4000.0f);
  EXPECT_EQ(s.av.avgcu(avg::gwsp, 1, 4), 600.0f);
  EXPECT_EQ(s.av.avgcu(avg::gwns, 1, 4), 400.0f);

  const auto chk = s.lines("run.chk");
  EXPECT_TRUE(has_line(chk, " Pump; FYI Pumping < Capacity  " + lj("S3", 12) + lj("P4", 12) + "  1" +
                                rj("-4000.00", 15) + rj("-1000.00", 13)));
  EXPECT_FALSE(any_starts_with(chk, " Pump; FYI Pumping < Capacity  S1"));
  // S1 and S2 have records whose missing kind holds 0: not printed. Sprinkler
  // 600 + 125 = 725, other 400 + 250 = 650, together 1375.
  EXPECT_TRUE(has_block(chk, {"", " STRUCTURES THAT HAVE NO PUMPING CAPACITY FOR STRESS PERIOD    1",
                              "             SPRINKLER AMOUNT   NO SPRINKLER AMOUNT",
                              " STRUCTURE     NOT PUMPED           NOT PUMPED",
                              " S4            0.600000000E+03     0.400000000E+03",
                              " " + lj("S5", 12) + std::string(22, ' ') + "0.250000000E+03",
                              " S7            0.125000000E+03", "", " TOTAL AMOUNT NOT PUMPED IN FT3/DAY",
                              " SPRINKLER     NO SPRINKLER       TOTAL",
                              "0.725000000E+030.650000000E+030.137500000E+04"}));

  // One trace record per well-file structure, matched or not: ID, stress
  // period and STRCAP (the unmatched S6 shows 0 for both values).
  const auto tr = s.lines("fort.2045");
  const std::vector<std::pair<std::string, std::string>> want{{"S1", "1000."}, {"S2", "1000."}, {"S3", "2000."},
                                                              {"S4", "0."},    {"S5", "0."},    {"S6", "0."},
                                                              {"S7", "0."}};
  ASSERT_EQ(tr.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    SCOPED_TRACE(want[k].first);
    const std::string full = trace(want[k].first, 1, "0.", want[k].second);
    EXPECT_EQ(tr[k].substr(0, 17), full.substr(0, 17));
    EXPECT_EQ(tr[k].substr(29), full.substr(29));
  }
  EXPECT_EQ(tr[5], trace("S6", 1, "0.", "0."));
}

// With alloc_pump_max on, the sprinkler split pumps G = P + N (after the
// move) from every well at the same fraction min(1, G / STRCAP). S1: P1
// (sprinkler) 1000, P2 (other) 1000 + 2000: STRCAP 4000. S2 can pump only
// from sprinkler parcels (4000): its 2000 of other water moves, G = 2000.
TEST(Pumping, SprinklerSplitWithCappedAllocationPumpsBothAmounts) {
  struct Case {
    float p, n;
    float q[3];  // P1's well, P2's two wells
    const char* g;
  };
  const Case cases[] = {
      {600.0f, 1400.0f, {-500.0f, -500.0f, -1000.0f}, "2000."},    // 2000 / 4000 = 0.5
      {3000.0f, 3000.0f, {-1000.0f, -1000.0f, -2000.0f}, "6000."},  // min(1, 6000 / 4000)
      {0.0f, 1000.0f, {-250.0f, -250.0f, -500.0f}, "1000."},       // 1000 / 4000 = 0.25
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.g);
    PumpModel s(3, 3, 2000, 2000);
    s.st.sw.ipmp = 2;
    s.st.sw.alloc_pump_max = 1;
    s.periods({{2000, 2000, 1, 12}});
    s.structures({"S1", "S2"});
    s.well_structures(
        {{"S1", {{"P1", 30.0f, 1, {{1, 1, 1, 1000.0f}}}, {"P2", 10.0f, 0, {{1, 2, 2, 1000.0f}, {1, 2, 1, 2000.0f}}}}},
         {"S2", {{"P3", 10.0f, 1, {{1, 3, 3, 4000.0f}}}}}});
    s.run_pumping(
        [&](Averages& a) {
          PumpModel::ground_water(a, 1, c.p, c.n);
          PumpModel::ground_water(a, 2, 0.0f, 2000.0f);
        },
        [&](std::int32_t, const Pumping& p) {
          const auto q = [&p](std::int32_t lay, std::int32_t row, std::int32_t col) { return p.cell_rate(lay, row, col); };
          EXPECT_FLOAT_EQ(q(1, 1, 1), c.q[0]);
          EXPECT_FLOAT_EQ(q(1, 2, 2), c.q[1]);
          EXPECT_FLOAT_EQ(q(1, 2, 1), c.q[2]);
          EXPECT_FLOAT_EQ(q(1, 3, 3), -2000.0f);  // 4000 x 2000 / 4000
        });
    EXPECT_EQ(s.lines("fort.2045"),
              (std::vector<std::string>{trace("S1", 1, c.g, "4000."), trace("S2", 1, "2000.", "4000.")}));
    EXPECT_FALSE(any_starts_with(s.lines("run.chk"), " Pump; FYI"));
  }
}

// ------------------------------------------------------------ repeated IDs

// Two CU structures carry the ID S1. Each match pumps its own water from S1's
// wells; S2 after it keeps its own well and water. S1's capacities are
// computed once: its well on an inactive cell is listed once and STRCAP is
// 1000, not 2000.
TEST(Pumping, TwoCuStructuresOfOneIdShareItsWells) {
  for (const std::int32_t ipmp : {1, 2}) {
    SCOPED_TRACE(ipmp);
    PumpModel s(2, 2, 2000, 2000);
    s.st.sw.ipmp = ipmp;
    s.periods({{2000, 2000, 1, 12}});
    s.m.grid.ibound(1, 1, 2) = 0;
    s.structures({"S1", "S1", "S2"});
    s.well_structures({{"S1", {{"P1", 10.0f, 0, {{1, 1, 1, 1000.0f}, {1, 1, 2, 1000.0f}}}}},
                       {"S2", {{"P2", 10.0f, 0, {{1, 2, 2, 500.0f}}}}}});
    s.run_pumping(
        [](Averages& a) {
          PumpModel::ground_water(a, 1, 0.0f, 300.0f);
          PumpModel::ground_water(a, 2, 200.0f, 0.0f);  // sprinkler water, no sprinkler parcel
          PumpModel::ground_water(a, 3, 0.0f, 100.0f);
        },
        [](std::int32_t, const Pumping& p) {
          const auto q = [&p](std::int32_t lay, std::int32_t row, std::int32_t col) { return p.cell_rate(lay, row, col); };
          EXPECT_FLOAT_EQ(q(1, 1, 1), -500.0f);  // -300 - 200
          EXPECT_EQ(q(1, 1, 2), 0.0f);
          EXPECT_FLOAT_EQ(q(1, 2, 2), -100.0f);
          EXPECT_EQ(p.results().nwlay(1, 1), 3);
        });
    const auto chk = s.lines("run.chk");
    const auto tr = s.lines("fort.2045");
    if (ipmp == 1) {
      EXPECT_TRUE(has_block(chk, inactive_count1(1)));
      EXPECT_EQ(tr, (std::vector<std::string>{trace("S1", 1, "300.", "1000."), trace("S1", 1, "200.", "1000."),
                                              trace("S2", 1, "100.", "500.")}));
    } else {
      EXPECT_TRUE(has_block(chk, inactive_count2(1)));
      EXPECT_EQ(s.av.avgcu(avg::gwsp, 1, 2), 0.0f);
      EXPECT_EQ(s.av.avgcu(avg::gwns, 1, 2), 200.0f);
      ASSERT_EQ(tr.size(), 2u);
      EXPECT_EQ(tr[0].substr(29), rj("1000.", 12));
      EXPECT_EQ(tr[1].substr(29), rj("500.", 12));
    }
  }
}

}  // namespace
}  // namespace varnock::testing
