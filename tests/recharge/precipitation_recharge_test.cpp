// County/HUC precipitation recharge: stations averaged to feet per day and
// spread over the precipitation zones' cells.
#include <gtest/gtest.h>

#include <cmath>

#include "recharge/precipitation_recharge.hpp"
#include "stage_fixture.hpp"

namespace varnock::testing {
namespace {

void expect_near_rel(double got, double want) { EXPECT_NEAR(got, want, std::fabs(want) * 2e-6 + 1e-9); }

TEST(PptRch1, ZonesTakeTheirStationAndLandKind) {
  // One January stress period. Stations (irrigated and non-irrigated):
  // 1 = (ADA, H1), 2 = (ADA, H1) again with other depths (never used: the
  // first station of a pair serves it). Irrigated ADA/H1: 1.2 in/month,
  // non-irrigated: 2.4 in/month. Zones: 1 irrigated ADA/H1 (10 acres at
  // (1,1), RCHFAC 0.5), 2 non-irrigated BOISE/H9 (no station), 3
  // non-irrigated ADA/H1 (20 acres at (1,2), RCHFAC 0.5 not applied).
  StageModel s(1, 3, 2000, 2000);
  s.periods({{2000, 2000, 1, 1}});
  s.st.sw.irch = 1;
  s.st.sw.ippt = 1;
  s.st.dims.nchp = 2;
  s.m.grid.rchfac.fill(0.5f);
  s.structures({"S1"});
  CountyHucPpt& p = s.m.precip.countyhuc;
  for (auto* t : {&p.ppiid, &p.ppnid}) {
    t->resize(2, 2);
    for (std::int32_t k = 1; k <= 2; ++k) {
      (*t)(1, k).assign("ADA");
      (*t)(2, k).assign("H1");
    }
  }
  p.ppidat.resize(13, 2);
  p.ppndat.resize(13, 2);
  for (std::int32_t k = 1; k <= 2; ++k) {
    p.ppidat(1, k) = p.ppndat(1, k) = 2000.0f;
    for (std::int32_t m = 2; m <= 13; ++m) {
      p.ppidat(m, k) = k == 1 ? 1.2f : 9.0f;
      p.ppndat(m, k) = k == 1 ? 2.4f : 9.0f;
    }
  }
  PrecipZones& z = s.m.precip.zones;
  z.nch = 3;
  z.pzname.resize(3, 3);
  z.pztot.resize(3, 3);
  z.pzirr.resize(3);
  const char* names[3][2] = {{"H1", "ADA"}, {"H9", "BOISE"}, {"H1", "ADA"}};
  const std::int32_t irr[3] = {1, 0, 0};
  for (std::int32_t r = 1; r <= 3; ++r) {
    z.pzname(1, r).assign(names[r - 1][0]);
    z.pzname(2, r).assign(names[r - 1][1]);
    z.pzirr(r) = irr[r - 1];
    z.pztot(1, r) = 1.0f;
  }
  z.npcl = 3;
  z.pzcel.resize(5, 3);
  const float cells[3][4] = {{1, 1, 1, 10}, {1, 1, 3, 5}, {1, 1, 2, 20}};
  for (std::int32_t c = 1; c <= 3; ++c)
    for (std::int32_t f = 1; f <= 4; ++f) z.pzcel(f, c) = cells[c - 1][f - 1];

  s.run_recharge();
  const double irr_rate = 1.2 / 12.0 / 31.0, non_rate = 2.4 / 12.0 / 31.0;  // ft/day
  expect_near_rel(s.av.pptavi(1, 1), irr_rate);
  expect_near_rel(s.av.pptavn(1, 1), non_rate);
  const RechargeArrays& a = s.first_arrays;
  expect_near_rel(a.rchppt(1, 1), 10.0 * 43560.0 * irr_rate * 0.5 / 1.0e4);
  expect_near_rel(a.rchppt(1, 2), 20.0 * 43560.0 * non_rate / 1.0e4);
  EXPECT_EQ(a.rchppt(1, 3), 0.0f);
  expect_near_rel(s.totals[0].ppt, 10.0 * 43560.0 * irr_rate * 0.5 + 20.0 * 43560.0 * non_rate);

  const auto log = s.lines("run.log");
  EXPECT_TRUE(has_line(log, "  Varnock; a match not found for   NonIrrigated lands  H9           BOISE       "));
  EXPECT_TRUE(has_line(log, "  Read; Possible values are:"));
  EXPECT_TRUE(has_line(log, " 2 H1           ADA         "));
  const auto out = s.lines("run.out");
  EXPECT_TRUE(has_line(out, "     1       ADA          H1          .32258E-02    .14139E+02"));
}

}  // namespace
}  // namespace varnock::testing
