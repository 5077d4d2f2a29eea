// Surface-water returns to groundwater: the stress-period averages of the
// station volumes (Sw2GwAve) with their check-file lines, and the returns of
// the station named after a structure spread over the structure's land.
// Cells are 100 ft x 100 ft (10,000 ft2); 28.25 acre-feet in a February are
// 43,560 ft3/day.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "stage_fixture.hpp"

namespace varnock::testing {
namespace {

void expect_near_rel(double got, double want) { EXPECT_NEAR(got, want, std::fabs(want) * 2e-6 + 1e-7); }

std::string formatted(const char* fmt, double a, double b = 0.0) {
  char buf[160];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  return buf;
}

// Stations and their volumes (acre-feet) by simulation month, month 1 being
// January of the first year.
void stations(StageModel& s, const std::vector<std::pair<std::string, std::vector<std::pair<int, float>>>>& list) {
  SwReturns& r = s.m.rimflux.returns;
  const std::int32_t months = 12 * (s.st.ctl.iyrend - s.st.ctl.iyrbeg + 1);
  r.nswst = static_cast<std::int32_t>(list.size());
  r.swstid.resize(r.nswst);
  r.sw2gwm.resize(r.nswst, months);
  for (std::int32_t k = 1; k <= r.nswst; ++k) {
    const auto& [id, volumes] = list[static_cast<std::size_t>(k - 1)];
    r.swstid(k).assign(id);
    for (const auto& [month, v] : volumes) r.sw2gwm(k, month) = v;
  }
}

// Structure recharge factors of S1: canal 0.5, excess SW 0.25, excess GW
// 0.75, no canal 0.9. The returns take the excess-SW factor, or 1 with the
// return split on.
struct FactorCase {
  int iswgw;
  double factor;
};

class ReturnsOverLand : public ::testing::TestWithParam<FactorCase> {};

TEST_P(ReturnsOverLand, MonthAveragesCheckLinesAndTheFinalArray) {
  const FactorCase c = GetParam();
  // Two years of monthly stress periods. Station S1 (the structure's ID) has
  // 28.25 acre-feet in February 2001 (month 14) and 5 in December 2001
  // (month 24); station OTHER matches no structure and has 10 in February 2001.
  // S1's land: 30 acres at (1,1) and 10 acres at (1,2), whose recharge factor is 2.
  StageModel s(1, 2, 2000, 2001);
  s.st.sw.irch = 1;
  s.st.sw.isw2gw = 1;
  s.st.sw.iswgw = c.iswgw;
  s.m.grid.rchfac(1, 2) = 2.0f;
  s.st.ctl.rfacid = {textio::FString<12>("S1")};
  s.st.ctl.rfacs.resize(4, 1);
  s.st.ctl.rfacs(1, 1) = 0.5f;
  s.st.ctl.rfacs(2, 1) = 0.25f;
  s.st.ctl.rfacs(3, 1) = 0.75f;
  s.st.ctl.rfacs(4, 1) = 0.9f;
  s.structures({"S1"});
  s.parcels({{"S1", {{1, 1, 1, 30.0f, 1.0f}, {1, 1, 2, 10.0f, 1.0f}}}});
  stations(s, {{"S1", {{14, 28.25f}, {24, 5.0f}}}, {"OTHER", {{14, 10.0f}}}});

  // The recharge stage keeps the arrays of the stress period it ran last:
  // run up to February 2001.
  s.average();
  Recharge r(s.u, s.st, s.m, s.av);
  RechargeArrays feb;
  RechargeTotals feb_totals;
  for (std::int32_t isp = 1; isp <= s.st.nsp; ++isp) {
    r.run(isp);
    if (isp == 14) {
      feb = r.arrays();
      feb_totals = r.totals();
    }
  }

  // February 2001 only: a rate of 43,560 ft3/day; the same month a year
  // earlier holds nothing.
  expect_near_rel(s.av.sw2gwav(1, 14), 43560.0);
  expect_near_rel(s.av.sw2gwav(2, 14), 10.0 * 43560.0 / 28.25);
  EXPECT_EQ(s.av.sw2gwav(1, 2), 0.0f);
  expect_near_rel(s.av.sw2gwav(1, 24), 5.0 * 43560.0 / 31.0);

  // S1's returns over its land by acres (W = 40): 3/4 and 1/4, the second
  // cell doubled by its recharge factor.
  expect_near_rel(feb.rchs2g(1, 1), c.factor * 0.75 * 43560.0 / 1.0e4);  // 3.267 x factor
  expect_near_rel(feb.rchs2g(1, 2), c.factor * 0.25 * 43560.0 * 2.0 / 1.0e4);
  expect_near_rel(feb_totals.s2g, c.factor * (32670.0 + 21780.0));
  EXPECT_EQ(feb.rech(1, 1), feb.rchs2g(1, 1));  // the only source
  EXPECT_EQ(feb.rech(1, 2), feb.rchs2g(1, 2));
  EXPECT_EQ(feb_totals.dps, 0.0f);

  // The listing's recharge summary: per month of isp mod 12 (February, 28.25 days).
  const auto out = s.lines("run.out");
  const double feb_rate = c.factor * 54450.0;
  EXPECT_TRUE(has_line(out, formatted("     SURFACE WATER RETURN TO GROUND WATER    %15.2f%15.2f        14", feb_rate,
                                      feb_rate * 28.25 / 43560.0)));
  EXPECT_TRUE(has_line(out, "  Average Surface Water Return to Ground Water ft/day"));

  // Check file: each stress period's volume of all stations (acre-feet per
  // month), every twelfth stress period the range block, and at the last one
  // the annual average over the two years of the last stress period's volume.
  const auto chk = s.lines("run.chk");
  EXPECT_TRUE(has_line(chk, "   Sw2GwAve; SW Return to GW for Time    14 =                38.25 af/mo"));
  EXPECT_TRUE(has_line(chk, "   Sw2GwAve; SW Return to GW for Time     2 =                 0.00 af/mo"));
  EXPECT_TRUE(has_line(chk, "   Sw2GwAve; SW Return to GW for Time    24 =                 5.00 af/mo"));
  int ranges = 0;
  for (std::size_t k = 0; k + 2 < chk.size(); ++k) {
    if (chk[k] != ",SW2GWAve; ") continue;
    ++ranges;
    if (chk[k + 1] == "     STRESS PERIOD   13 to   24") {
      // The block's I10 has no value: the record ends after the volume.
      EXPECT_EQ(chk[k + 2], "     SURFACE WATER RETURN TO GROUND WATER               5.00");
    } else {
      EXPECT_EQ(chk[k + 1], "     STRESS PERIOD    1 to   12");
      EXPECT_EQ(chk[k + 2], "     SURFACE WATER RETURN TO GROUND WATER               0.00");
    }
  }
  EXPECT_EQ(ranges, 2);
  const std::string annual =
      "   Sw2GwAve; SW Return to GW Average Annnual Summary for     2 years =                 2.50 af/yr";
  EXPECT_TRUE(has_line(chk, annual));
  EXPECT_TRUE(has_line(s.lines("run.log"), annual));
}

INSTANTIATE_TEST_SUITE_P(Sw2Gw, ReturnsOverLand, ::testing::Values(FactorCase{0, 0.25}, FactorCase{1, 1.0}),
                         [](const auto& info) { return "ISwGw" + std::to_string(info.param.iswgw); });

TEST(Sw2Gw, SingleStressPeriodTakesEveryMonthOfEveryYear) {
  // One stress period over 2000-2001, months 1-12: 24 months, 730.5 days.
  // Station A: 1 acre-foot in each of months 1, 13 and 24; B: 2 in month 7.
  StageModel s(1, 1, 2000, 2001);
  s.periods({{2000, 2001, 1, 12}});
  s.st.sw.irch = 1;
  s.st.sw.isw2gw = 1;
  s.structures({"A"});
  stations(s, {{"A", {{1, 1.0f}, {13, 1.0f}, {24, 1.0f}}}, {"B", {{7, 2.0f}}}});
  s.average();
  expect_near_rel(s.av.sw2gwav(1, 1), 3.0 * 43560.0 / 730.5);
  expect_near_rel(s.av.sw2gwav(2, 1), 2.0 * 43560.0 / 730.5);
  // The volume is the stress period's total, labelled per year; the range
  // block follows at once, and the annual average halves it.
  const auto chk = s.lines("run.chk");
  EXPECT_TRUE(has_line(chk, "   Sw2GwAve; SW Return to GW for Time     1 =                 5.00 af/yr"));
  EXPECT_TRUE(has_line(chk, "     STRESS PERIOD    1 to    1"));
  EXPECT_TRUE(has_line(chk, "     SURFACE WATER RETURN TO GROUND WATER               5.00"));
  EXPECT_TRUE(has_line(
      chk, "   Sw2GwAve; SW Return to GW Average Annnual Summary for     2 years =                 2.50 af/yr"));
}

TEST(Sw2Gw, NothingWithoutTheSwitch) {
  StageModel s(1, 1, 2000, 2000);
  s.st.sw.irch = 1;
  s.st.sw.isw2gw = 0;
  s.structures({"A"});
  s.parcels({{"A", {{1, 1, 1, 10.0f, 1.0f}}}});
  stations(s, {{"A", {{1, 31.0f}}}});
  s.run_recharge();
  EXPECT_EQ(s.first_arrays.rchs2g(1, 1), 0.0f);
  EXPECT_EQ(s.totals[0].s2g, 0.0f);
  EXPECT_EQ(s.text("run.chk").find("Sw2GwAve"), std::string::npos);
}

}  // namespace
}  // namespace varnock::testing
