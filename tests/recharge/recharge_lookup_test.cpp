// The recharge stage's ID look-ups and its walk over a feature's cells, on
// small hand-made models: an ID listed twice is served by its first entry,
// and parcels honour no_alloc_rech like canals do. Cells are 100 ft x 100 ft
// (10,000 ft2); 31 acre-feet in January are 31 x 43,560 / 31 = 43,560
// ft3/day, so a cell taking all of it gets 4.356 ft/day.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "stage_fixture.hpp"

namespace varnock::testing {
namespace {

void expect_near_rel(double got, double want) { EXPECT_NEAR(got, want, std::fabs(want) * 2e-6 + 1e-7); }

int count_lines_starting(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const auto& l : lines)
    if (l.rfind(prefix, 0) == 0) ++n;
  return n;
}

// Recharge for a single January stress period.
void january_only(StageModel& s) {
  s.periods({{2000, 2000, 1, 1}});
  s.st.sw.irch = 1;
}

TEST(RechargeLookup, StructureListedTwiceInTheCuDataServesWithItsFirstRecord) {
  // Record 1 of S1: 31 acre-feet of canal leakage, excess SW and excess GW;
  // record 2 of S1: 93 of each. The canal (one cell) and the parcel (one
  // cell) take record 1: 43,560 ft3/day -> 4.356 ft/day (record 2 would
  // give 3 x 4.356 = 13.068).
  StageModel s(1, 2, 2000, 2000);
  january_only(s);
  s.structures({"S1", "S1"});
  for (const std::int32_t slot : {cu_slot::loss, cu_slot::swrf, cu_slot::gwrf}) {
    s.cu(slot, 1, 2000, 1, 31.0f);
    s.cu(slot, 2, 2000, 1, 93.0f);
  }
  s.canals({{"S1", {{1, 1, 1, 100.0f, 1.0f}}}});
  s.parcels({{"S1", {{1, 1, 2, 40.0f, 1.0f}}}});
  s.run_recharge();
  const RechargeArrays& a = s.first_arrays;
  expect_near_rel(a.rchcan(1, 1), 4.356);
  expect_near_rel(a.rchdps(1, 2), 4.356);
  expect_near_rel(a.rchdpg(1, 2), 4.356);
  expect_near_rel(s.totals[0].can, 43560.0);
  expect_near_rel(s.totals[0].dps, 43560.0);
  expect_near_rel(s.totals[0].dpg, 43560.0);
}

TEST(RechargeLookup, StructureListedTwiceInTheFactorTableTakesTheFirstRow) {
  // Factor rows of S1: (0.5, 0.25, 0.25, 0.25), then (2, 2, 2, 2). Canal:
  // 0.5 x 4.356 = 2.178; parcel: 0.25 x 4.356 = 1.089 (the second row would
  // give 8.712 for both).
  StageModel s(1, 2, 2000, 2000);
  january_only(s);
  s.st.ctl.rfacid = {textio::FString<12>("S1"), textio::FString<12>("S1")};
  s.st.ctl.rfacs.resize(4, 2);
  s.st.ctl.rfacs(1, 1) = 0.5f;
  for (int k = 2; k <= 4; ++k) s.st.ctl.rfacs(k, 1) = 0.25f;
  for (int k = 1; k <= 4; ++k) s.st.ctl.rfacs(k, 2) = 2.0f;
  s.structures({"S1"});
  for (const std::int32_t slot : {cu_slot::loss, cu_slot::swrf, cu_slot::gwrf}) s.cu(slot, 1, 2000, 1, 31.0f);
  s.canals({{"S1", {{1, 1, 1, 100.0f, 1.0f}}}});
  s.parcels({{"S1", {{1, 1, 2, 40.0f, 1.0f}}}});
  s.run_recharge();
  const RechargeArrays& a = s.first_arrays;
  expect_near_rel(a.rchcan(1, 1), 2.178);
  expect_near_rel(a.rchdps(1, 2), 1.089);
  expect_near_rel(a.rchdpg(1, 2), 1.089);
}

TEST(RechargeLookup, RimIdListedTwiceInTheInflowDataSpreadsTheFirstRecord) {
  // RIM A: 10 and 30 acres; its data records carry 31, then 93 acre-feet a
  // month; no factor in the control file (1.0). The first record spreads
  // 43,560 ft3/day: 1/4 -> 1.089 ft/day, 3/4 -> 3.267 ft/day.
  StageModel s(1, 2, 2000, 2000);
  january_only(s);
  s.structures({"S1"});
  s.rim({{"RIM A", {{1, 1, 1, 10.0f, 1.0f}, {1, 1, 2, 30.0f, 1.0f}}}}, {{"RIM A", 31.0f}, {"RIM A", 93.0f}});
  s.run_recharge();
  expect_near_rel(s.first_arrays.rchrim(1, 1), 1.089);
  expect_near_rel(s.first_arrays.rchrim(1, 2), 3.267);
  expect_near_rel(s.totals[0].rim, 43560.0);
}

TEST(RechargeLookup, RimIdListedTwiceInTheFactorTableTakesTheFirstFactor) {
  // Factors of RIM A: 0.5, then 2.0. One cell takes 0.5 x 4.356 = 2.178
  // ft/day (the second factor would give 8.712).
  StageModel s(1, 1, 2000, 2000);
  january_only(s);
  s.st.ctl.rfrimid = {textio::FString<20>("RIM A"), textio::FString<20>("RIM A")};
  s.st.ctl.rimfac.resize(2);
  s.st.ctl.rimfac(1) = 0.5f;
  s.st.ctl.rimfac(2) = 2.0f;
  s.structures({"S1"});
  s.rim({{"RIM A", {{1, 1, 1, 10.0f, 1.0f}}}}, {{"RIM A", 31.0f}});
  s.run_recharge();
  expect_near_rel(s.first_arrays.rchrim(1, 1), 2.178);
  expect_near_rel(s.totals[0].rim, 0.5 * 43560.0);
  // Listed in the table, so not named as lacking a factor.
  EXPECT_EQ(count_lines_starting(s.lines("run.chk"), " Recharge; RIM INFLOW ID"), 0);
}

// One parcel of S1 over three cells of factor 1: active (20 acres), inactive
// (10 acres) and constant head (10 acres). S1 has 31 acre-feet of excess
// SW, excess GW and canal leakage (no canal: it goes to the no-canal value),
// 43,560 ft3/day each. The active cell's share of each volume:
//   no_alloc_rech 0: W = 20 (active cells only) -> 20 / 20 = 1;
//   no_alloc_rech 1: W = the file's total of acres x factor, 40 as summed
//   from the cells -> 20 / 40 = 1/2, or 80 when the file says so -> 1/4.
struct ParcelCase {
  int no_alloc_rech;
  float file_total;  // irltot(4): -1 = summed from the cells (40)
  double share;      // of each volume placed on the active cell
};
std::ostream& operator<<(std::ostream& o, const ParcelCase& c) {
  return o << "no_alloc_rech " << c.no_alloc_rech << ", file total " << c.file_total;
}

class ParcelOnInactiveCells : public ::testing::TestWithParam<ParcelCase> {};

TEST_P(ParcelOnInactiveCells, WeightsFollowNoAllocRech) {
  const ParcelCase c = GetParam();
  StageModel s(1, 3, 2000, 2000);
  s.periods({{2000, 2000, 1, 1}, {2000, 2000, 2, 2}});
  s.st.sw.irch = 1;
  s.st.sw.no_alloc_rech = c.no_alloc_rech;
  s.m.grid.ibound(1, 1, 2) = 0;
  s.m.grid.ibound(1, 1, 3) = -1;
  s.structures({"S1"});
  for (const std::int32_t slot : {cu_slot::loss, cu_slot::swrf, cu_slot::gwrf}) s.cu(slot, 1, 2000, 1, 31.0f);
  StageModel::Feature parcel{"S1", {{1, 1, 1, 20.0f, 1.0f}, {1, 1, 2, 10.0f, 1.0f}, {1, 1, 3, 10.0f, 1.0f}}};
  parcel.weighted_total = c.file_total;
  s.parcels({parcel});
  s.run_recharge();

  const RechargeArrays& a = s.first_arrays;
  const double rate = c.share * 4.356;  // ft/day on the active cell
  for (const Array2<float>* arr : {&a.rchdps, &a.rchdpg, &a.rchngs}) {
    expect_near_rel((*arr)(1, 1), rate);
    EXPECT_EQ((*arr)(1, 2), 0.0f);
    EXPECT_EQ((*arr)(1, 3), 0.0f);
  }
  expect_near_rel(a.rech(1, 1), 3.0 * rate);
  expect_near_rel(s.totals[0].dps, c.share * 43560.0);
  expect_near_rel(s.totals[0].dpg, c.share * 43560.0);
  expect_near_rel(s.totals[0].ngs, c.share * 43560.0);

  // The off cells are listed in stress period 1 only; the count goes to the
  // check file and the log.
  const auto chk = s.lines("run.chk");
  EXPECT_EQ(count_lines_starting(chk, " S1                 2        1       1       2     INACTIVE"), 1);
  EXPECT_EQ(count_lines_starting(chk, " S1                 3        1       1       3   CONSTANT HEAD"), 1);
  const std::string count = " THERE WERE        2 IRRIGATED LAND THAT FELL ON INACTIVE OR CONSTANT HEAD CELLS";
  EXPECT_TRUE(has_line(chk, count));
  EXPECT_TRUE(has_line(s.lines("run.log"), count));
}

INSTANTIATE_TEST_SUITE_P(RechargeLookup, ParcelOnInactiveCells,
                         ::testing::Values(ParcelCase{0, -1.0f, 1.0}, ParcelCase{0, 80.0f, 1.0},
                                           ParcelCase{1, -1.0f, 0.5}, ParcelCase{1, 80.0f, 0.25}));

}  // namespace
}  // namespace varnock::testing
