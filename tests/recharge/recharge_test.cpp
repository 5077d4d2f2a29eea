// The recharge distribution on small hand-made models. Cells are 100 ft x
// 100 ft (10,000 ft2), so a cell volume q in ft3/day is q / 10,000 ft/day.
// Monthly volumes of 31 acre-feet in January are 43,560 ft3/day.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "stage_fixture.hpp"

namespace varnock::testing {
namespace {

void expect_near_rel(double got, double want) { EXPECT_NEAR(got, want, std::fabs(want) * 2e-6 + 1e-7); }

// The numbers of the row that starts with `label` and ends with stress period isp.
std::vector<double> row_values(const std::vector<std::string>& lines, const std::string& label, int isp) {
  return row_after(lines, 0, label, isp);
}

int count_lines_starting(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const auto& l : lines)
    if (l.rfind(prefix, 0) == 0) ++n;
  return n;
}

// One structure, one canal record of three cells: active (100 ft), inactive
// (100 ft) and constant head (200 ft); 43,560 ft3/day of leakage.
struct CanalCase {
  int no_alloc_rech;
  double cell_rate;  // ft/day placed on the active cell
};

class CanalOnInactiveCells : public ::testing::TestWithParam<CanalCase> {};

TEST_P(CanalOnInactiveCells, WeightsFollowNoAllocRech) {
  const CanalCase c = GetParam();
  StageModel s(2, 3, 2000, 2000);
  s.periods({{2000, 2000, 1, 1}, {2000, 2000, 2, 2}});
  s.st.sw.irch = 1;
  s.st.sw.no_alloc_rech = c.no_alloc_rech;
  s.m.grid.ibound(1, 1, 2) = 0;
  s.m.grid.ibound(1, 1, 3) = -1;
  s.structures({"S1"});
  s.cu(cu_slot::loss, 1, 2000, 1, 31.0f);
  s.canals({{"S1", {{1, 1, 1, 100.0f, 1.0f}, {1, 1, 2, 100.0f, 1.0f}, {1, 1, 3, 200.0f, 1.0f}}}});
  s.run_recharge();
  // no_alloc_rech 0: the whole volume on the active cell; 1: its share 100/400.
  expect_near_rel(s.first_arrays.rchcan(1, 1), c.cell_rate);
  expect_near_rel(s.totals[0].can, c.cell_rate * 1.0e4);
  EXPECT_EQ(s.first_arrays.rchcan(1, 2), 0.0f);
  EXPECT_EQ(s.first_arrays.rchcan(1, 3), 0.0f);
  EXPECT_EQ(s.first_arrays.rech(1, 1), s.first_arrays.rchcan(1, 1));
  // Listed in stress period 1 only, in the check file; the count in the log too.
  const auto chk = s.lines("run.chk");
  EXPECT_EQ(count_lines_starting(chk, " S1                 2        1       1       2     INACTIVE"), 1);
  EXPECT_EQ(count_lines_starting(chk, " S1                 3        1       1       3   CONSTANT HEAD"), 1);
  const std::string count = " THERE WERE    2 CANAL REACHES THAT FELL ON INACTIVE OR CONSTANT HEAD CELLS.";
  EXPECT_TRUE(has_line(chk, count));
  EXPECT_TRUE(has_line(s.lines("run.log"), count));
}

INSTANTIATE_TEST_SUITE_P(Recharge, CanalOnInactiveCells,
                         ::testing::Values(CanalCase{0, 4.356}, CanalCase{1, 1.089}));

TEST(Recharge, CanalWhollyOnInactiveCellsPlacesNothing) {
  for (const int no_alloc : {0, 1}) {
    StageModel s(1, 2, 2000, 2000);
    s.periods({{2000, 2000, 1, 1}});
    s.st.sw.irch = 1;
    s.st.sw.no_alloc_rech = no_alloc;
    s.m.grid.ibound.fill(0);
    s.structures({"S1"});
    s.cu(cu_slot::loss, 1, 2000, 1, 31.0f);
    s.canals({{"S1", {{1, 1, 1, 100.0f, 1.0f}, {1, 1, 2, 100.0f, 1.0f}}}});
    s.run_recharge();
    EXPECT_EQ(s.totals[0].can, 0.0f);
    EXPECT_EQ(s.first_arrays.rchcan(1, 1), 0.0f);
  }
}

TEST(Recharge, ParcelsLandWithoutCanalAndStructuresWithoutLand) {
  // S1 has no canal record: its leakage moves to the no-canal value and is
  // spread over its land like its excess surface water. Parcel 1: 10 acres
  // with factor 0 (weighs as 1, receives nothing) and 30 acres with factor
  // 1 -> W = 40. Parcel 2 of the same structure: 20 acres alone, recharge
  // factor -0.5, and it gets the structure's full volumes again.
  // S2 has no land: its excess groundwater is listed, not placed. S9's land
  // has no structure: listed by its 12-character ID under A20, 8 blanks first.
  StageModel s(2, 3, 2000, 2000);
  s.periods({{2000, 2000, 1, 1}});
  s.st.sw.irch = 1;
  s.m.grid.rchfac(2, 3) = -0.5f;
  s.structures({"S1", "S2"});
  s.cu(cu_slot::swrf, 1, 2000, 1, 31.0f);
  s.cu(cu_slot::loss, 1, 2000, 1, 31.0f);
  s.cu(cu_slot::gwrf, 2, 2000, 1, 31.0f);
  s.parcels({{"S1", {{1, 2, 1, 10.0f, 0.0f}, {1, 2, 2, 30.0f, 1.0f}}},
             {"S9", {{1, 1, 1, 5.0f, 1.0f}}},
             {"S1", {{1, 2, 3, 20.0f, 1.0f}}}});
  s.run_recharge();
  const RechargeArrays& a = s.first_arrays;
  EXPECT_EQ(a.rchdps(2, 1), 0.0f);
  expect_near_rel(a.rchdps(2, 2), 30.0 * 43560.0 / 40.0 / 1.0e4);  // 3.267
  expect_near_rel(a.rchdps(2, 3), -0.5 * 43560.0 / 1.0e4);         // -2.178
  expect_near_rel(a.rchngs(2, 2), 3.267);
  expect_near_rel(a.rchngs(2, 3), -2.178);
  expect_near_rel(s.totals[0].dps, 32670.0 - 21780.0);
  EXPECT_EQ(s.totals[0].dpg, 0.0f);
  EXPECT_EQ(s.totals[0].can, 0.0f);
  expect_near_rel(a.rech(2, 2), 2 * 3.267);

  const auto chk = s.lines("run.chk");
  EXPECT_TRUE(has_line(chk, "        S9          "));
  EXPECT_TRUE(has_line(chk, " THERE WAS NO MATCHING ID IN GIS DATA FOR THE FOLLOWING CU STRUCTURES"));
  EXPECT_TRUE(has_line(chk, " S2                     0.00       43560.00           0.00"));
  EXPECT_TRUE(has_line(chk, "----- TOTALS            0.00       43560.00           0.00"));
  EXPECT_TRUE(has_line(s.lines("run.log"), " S2                     0.00       43560.00           0.00"));
  // S1's leakage already moved to its no-canal value: nothing left to list.
  EXPECT_TRUE(has_line(chk, "----- TOTAL         0.00"));
  EXPECT_EQ(count_lines_starting(chk, " S1 "), 0);
}

TEST(Recharge, StructureFactorsAndTheReturnSplit) {
  // Factors of S1: canal 0.5, excess SW 0.25, excess GW 0.25, no canal 0.25.
  // With ISwGw = 1 or 2 only the canal factor applies.
  for (const int iswgw : {0, 1, 2}) {
    StageModel s(1, 2, 2000, 2000);
    s.periods({{2000, 2000, 1, 1}});
    s.st.sw.irch = 1;
    s.st.sw.iswgw = iswgw;
    s.st.ctl.rfacid = {textio::FString<12>("S1")};
    s.st.ctl.rfacs.resize(4, 1);
    s.st.ctl.rfacs(1, 1) = 0.5f;
    for (int k = 2; k <= 4; ++k) s.st.ctl.rfacs(k, 1) = 0.25f;
    s.structures({"S1"});
    s.cu(cu_slot::loss, 1, 2000, 1, 31.0f);
    s.cu(cu_slot::swrf, 1, 2000, 1, 31.0f);
    s.cu(cu_slot::gwrf, 1, 2000, 1, 31.0f);
    s.canals({{"S1", {{1, 1, 1, 50.0f, 1.0f}}}});
    s.parcels({{"S1", {{1, 1, 2, 40.0f, 1.0f}}}});
    SCOPED_TRACE(iswgw);
    s.run_recharge();
    const double f = iswgw == 0 ? 0.25 : 1.0;
    expect_near_rel(s.first_arrays.rchcan(1, 1), 0.5 * 4.356);
    expect_near_rel(s.first_arrays.rchdps(1, 2), f * 4.356);
    expect_near_rel(s.first_arrays.rchdpg(1, 2), f * 4.356);
  }
}

TEST(Recharge, RimZones) {
  // RIM A: factor 0.5 from the control file, half of its area inactive: the
  // whole volume goes to the active cell (no_alloc_rech does not apply).
  // RIM B: not in the factor table -> factor 1.0, named in the check file.
  // RIM C: no rim inflow data -> skipped and reported at the last stress period.
  StageModel s(2, 2, 2000, 2000);
  s.periods({{2000, 2000, 1, 1}, {2000, 2000, 2, 2}});
  s.st.sw.irch = 1;
  s.st.sw.no_alloc_rech = 1;
  s.m.grid.ibound(1, 1, 2) = 0;
  s.st.ctl.rfrimid = {textio::FString<20>("RIM A")};
  s.st.ctl.rimfac.resize(1);
  s.st.ctl.rimfac(1) = 0.5f;
  s.structures({"S1"});
  s.rim({{"RIM A", {{1, 1, 1, 50.0f, 1.0f}, {1, 1, 2, 50.0f, 1.0f}}},
         {"RIM B", {{1, 2, 1, 10.0f, 1.0f}, {1, 2, 2, 30.0f, 1.0f}}},
         {"RIM C", {{1, 2, 2, 10.0f, 1.0f}}}},
        {{"RIM A", 31.0f}, {"RIM B", 31.0f}});
  s.run_recharge();
  const RechargeArrays& a = s.first_arrays;
  expect_near_rel(a.rchrim(1, 1), 0.5 * 4.356);
  EXPECT_EQ(a.rchrim(1, 2), 0.0f);
  expect_near_rel(a.rchrim(2, 1), 0.25 * 4.356);
  expect_near_rel(a.rchrim(2, 2), 0.75 * 4.356);
  expect_near_rel(s.totals[0].rim, 1.5 * 43560.0);
  const auto chk = s.lines("run.chk");
  EXPECT_EQ(count_lines_starting(chk, " Recharge; RIM INFLOW ID RIM B"), 1);
  EXPECT_EQ(count_lines_starting(chk, " RIM A                      2        1       1       2         1INACTIVE"), 1);
  EXPECT_TRUE(has_line(chk, "    1 RIM C               "));
  EXPECT_TRUE(has_line(chk, " THERE WERE   1 MISSING IDS IN RIM INFLOW RECHARGE DATA"));
}

TEST(Recharge, SummariesOfOneAndOfManyStressPeriods) {
  // One stress period: acre-feet per year (365.25 days).
  {
    StageModel s(1, 1, 2000, 2000);
    s.periods({{2000, 2000, 1, 12}});
    s.st.sw.irch = 1;
    s.structures({"S1"});
    s.cu_all(cu_slot::loss, 1, 1.0f);
    s.canals({{"S1", {{1, 1, 1, 10.0f, 1.0f}}}});
    s.run_recharge();
    const double rate = 43560.0 * 12.0 / 365.25;  // 1431.07
    char want[128];
    std::snprintf(want, sizeof want, "     CANAL AND DITCH LEAKAGE                 %15.2f%15.2f%10d", rate, 12.0, 1);
    const auto out = s.lines("run.out");
    EXPECT_TRUE(has_line(out, want));
    EXPECT_EQ(count_lines_starting(out, "     VOLUMETRIC RECHARGE                 CUBIC FEET PER DAY     ACRE-FT/YR"), 1);
    EXPECT_TRUE(has_line(out, "     STRESS PERIOD    1 to    1"));
  }
  // 18 monthly stress periods: volumes over the days of month isp mod 12,
  // a 12-period block at 12, and an annual summary over N = 1.5 written as 1.
  {
    StageModel s(1, 1, 2000, 2001);
    std::vector<std::array<std::int32_t, 4>> sp;
    for (int k = 0; k < 18; ++k) sp.push_back({2000 + k / 12, 2000 + k / 12, k % 12 + 1, k % 12 + 1});
    s.periods(sp);
    s.st.sw.irch = 1;
    s.structures({"S1"});
    s.cu_all(cu_slot::loss, 1, 31.0f);
    s.canals({{"S1", {{1, 1, 1, 10.0f, 1.0f}}}});
    s.run_recharge();
    const auto out = s.lines("run.out");
    // February (isp 2): 31 acre-feet over 28.25 days, reported per month.
    const auto feb = row_values(out, "     CANAL AND DITCH LEAKAGE                 ", 2);
    ASSERT_EQ(feb.size(), 2u);
    EXPECT_NEAR(feb[0], 43560.0 * 31.0 / 28.25, 0.02);
    EXPECT_NEAR(feb[1], 31.0, 0.005);
    EXPECT_TRUE(has_line(out, "     STRESS PERIOD    1 to   12"));
    EXPECT_EQ(count_lines_starting(out, "     STRESS PERIOD    7 to   18"), 0);
    const auto log = s.lines("run.log");
    EXPECT_TRUE(has_line(log, " Recharge; Average Annual Summary for    1 years"));
    // June (isp 18): 31 acre-feet per month over 30 days x 30 / 43560 / 1.5.
    const auto june = row_values(log, "     CANAL AND DITCH LEAKAGE                 ", 18);
    ASSERT_EQ(june.size(), 1u);
    EXPECT_NEAR(june[0], 31.0 / 1.5, 0.005);
  }
}

}  // namespace
}  // namespace varnock::testing
