// The averaging's stress-period totals report with recharge and pumping on
// (no sub-irrigated crops) under stress periods of several months: every row
// of the block with its own value, and the volume factor of the report
// (a year for a single stress period, else the days of the stress period's
// end month, February 28.25). The recharge summary of the same stress
// periods takes month isp mod 12 instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "stage_fixture.hpp"

namespace varnock::testing {
namespace {

// Monthly volumes (acre-feet, the same in every month). Structure CANAL has
// a canal; NOCANAL's leakage moves to the no-canal value. Every row of the
// block gets a different total; the groundwater diversion (23) differs from
// the block's groundwater total, sprinkler + no sprinkler (31 + 37 = 68).
struct Row {
  const char* label;
  double volume;  // acre-feet per month
};
const Row kRows[] = {
    {"     CONSUMPTIVE USE REQUIREMENT          ", 11}, {"     SURFACE WATER DIVERSION              ", 13},
    {"     GROUND WATER DIVERSION TOTAL         ", 68}, {"     GROUND WATER DIVERSION - SPRINKLER   ", 31},
    {"     GROUND WATER DIVERSION - NO SPRINKLER", 37}, {"     CANAL AND DITCH LEAKAGE              ", 17},
    {"     SURFACE WATER RETURN FLOW to GW      ", 19}, {"     GROUND WATER RETURN Flow to GW       ", 29},
    {"     Surface Water Return Flow to SW      ", 41}, {"     Ground Water Loss via Sprinkler      ", 43},
    {"     CANAL LEAKAGE - NO CANAL IN GIS      ", 47},
};

struct Period {
  std::array<std::int32_t, 4> span;  // begin year, end year, begin month, end month
  int months;
  double days;           // days of the months averaged
  double report_days;    // days behind the averaging report's volumes
  double recharge_days;  // days behind the recharge summary's volumes (month isp mod 12)
};

struct SeasonCase {
  const char* name;
  std::vector<Period> periods;
  const char* header_units;
};

class SeasonalTotals : public ::testing::TestWithParam<SeasonCase> {};

TEST_P(SeasonalTotals, EveryRowAndItsVolume) {
  const SeasonCase& c = GetParam();
  StageModel s(1, 1, 2000, 2000);
  std::vector<std::array<std::int32_t, 4>> spans;
  for (const Period& p : c.periods) spans.push_back(p.span);
  s.periods(spans);
  s.st.sw.irch = 1;
  s.st.sw.ipmp = 1;
  s.st.sw.isir = 0;
  s.structures({"CANAL", "NOCANAL"});
  const std::pair<int, float> canal_slots[] = {{cu_slot::req, 11.0f},  {cu_slot::div, 13.0f},  {cu_slot::loss, 17.0f},
                                               {cu_slot::swrf, 19.0f}, {cu_slot::gwdv, 23.0f}, {cu_slot::gwrf, 29.0f},
                                               {cu_slot::gwsp, 31.0f}, {cu_slot::gwns, 37.0f}};
  for (const auto& [slot, v] : canal_slots) s.cu_all(slot, 1, v);
  s.cu_all(cu_slot::loss, 2, 47.0f);
  for (std::int32_t mo = 1; mo <= 12; ++mo) {
    s.m.cu.swtosw(1, 1, mo) = 41.0f;
    s.m.cu.spray(1, 1, mo) = 43.0f;
  }
  s.canals({{"CANAL", {{1, 1, 1, 10.0f, 1.0f}}}});
  s.run_recharge();

  const auto out = s.lines("run.out");
  for (std::size_t k = 0; k < c.periods.size(); ++k) {
    const Period& p = c.periods[k];
    const int isp = static_cast<int>(k + 1);
    SCOPED_TRACE(isp);
    char header[128];
    std::snprintf(header, sizeof header, "    STRESS PERIOD %4d                   CUBIC FEET PER DAY   %s", isp,
                  c.header_units);
    const auto at = std::find(out.begin(), out.end(), std::string(header));
    ASSERT_NE(at, out.end()) << header;
    const auto from = static_cast<std::size_t>(at - out.begin());
    // A constant monthly volume v averages to v x 43560 x months / days.
    const double per_af = 43560.0 * p.months / p.days;
    for (const Row& r : kRows) {
      const auto v = row_after(out, from, r.label, isp);
      ASSERT_EQ(v.size(), 2u) << r.label;
      const double rate = r.volume * per_af;
      EXPECT_NEAR(v[0], rate, 0.01 + rate * 1e-6) << r.label;
      const double volume = rate * p.report_days / 43560.0;
      EXPECT_NEAR(v[1], volume, 0.01 + volume * 1e-6) << r.label;
    }
    // The recharge summary: the canal's leakage over its one cell.
    char rch_header[64];
    std::snprintf(rch_header, sizeof rch_header, "     STRESS PERIOD %4d", isp);
    const auto rch_at = std::find(out.begin(), out.end(), std::string(rch_header));
    ASSERT_NE(rch_at, out.end());
    ASSERT_LT(rch_at + 2, out.end());
    EXPECT_EQ(rch_at[1].rfind("     VOLUMETRIC RECHARGE", 0), 0u);
    const auto can = row_after(out, static_cast<std::size_t>(rch_at - out.begin()),
                               "     CANAL AND DITCH LEAKAGE                 ", isp);
    ASSERT_EQ(can.size(), 2u);
    EXPECT_NEAR(can[1], 17.0 * per_af * p.recharge_days / 43560.0, 0.01);
  }
}

INSTANTIATE_TEST_SUITE_P(AvgData, SeasonalTotals,
                         ::testing::Values(
                             // January-February (59.25 days, ends in February), March-April (61,
                             // ends in April), May-September (153, ends in September). The
                             // recharge summary takes January, February and March.
                             SeasonCase{"Seasons",
                                        {{{2000, 2000, 1, 2}, 2, 59.25, 28.25, 31.0},
                                         {{2000, 2000, 3, 4}, 2, 61.0, 30.0, 28.25},
                                         {{2000, 2000, 5, 9}, 5, 153.0, 30.0, 31.0}},
                                        "ACRE-FT/MON    STR PER"},
                             // One stress period: a year of 365.25 days for both reports.
                             SeasonCase{"SingleStressPeriod",
                                        {{{2000, 2000, 1, 12}, 12, 365.25, 365.25, 365.25}},
                                        "ACRE-FT/YR     STR PER"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnock::testing
