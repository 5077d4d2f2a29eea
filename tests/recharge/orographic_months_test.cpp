// The orographic grid of every month: May to September take the
// irrigated-land grid, October to April the non-irrigated one; a stress
// period across the switch takes each month's own grid.
#include <gtest/gtest.h>

#include <cmath>

#include "recharge/precipitation_recharge.hpp"
#include "stage_fixture.hpp"

namespace varnock::testing {
namespace {

void expect_near_rel(double got, double want) { EXPECT_NEAR(got, want, std::fabs(want) * 3e-6 + 1e-9); }

// One station weighing 1 in both cells of a 1 x 2 grid; it records m inches
// in month m of 2000. Irrigated-land grid 0.8, non-irrigated 0.3; cell (1,2)
// has a recharge factor of 2.
void one_station(StageModel& s) {
  OrographicPpt& o = s.m.precip.oro;
  o.nsta = 1;
  o.orwgt.resize(1, 2, 1);
  o.orland.resize(1, 2, 3);
  for (std::int32_t j = 1; j <= 2; ++j) {
    o.orwgt(1, j, 1) = 1.0f;
    o.orland(1, j, 1) = 0.8f;
    o.orland(1, j, 2) = 0.3f;
    o.orland(1, j, 3) = 0.5f;  // the mixed plane, used by no month
  }
  o.first_year = o.last_year = 2000;
  o.nrec = 12;
  o.orppt.clear();
  for (std::int32_t n = 1; n <= 12; ++n) o.orppt.push_back(static_cast<float>(n));
  o.cellarea = 1.0e4f;
  s.m.grid.rchfac(1, 2) = 2.0f;
}

struct MonthCase {
  std::int32_t first, last;  // months of the stress period
  double rate;               // ft/day of cell (1,1): sum of m x grid / 12 over the days
};

class OrographicMonths : public ::testing::TestWithParam<MonthCase> {};

TEST_P(OrographicMonths, GridOfEachMonth) {
  const MonthCase c = GetParam();
  StageModel s(1, 2, 2000, 2000);
  s.periods({{2000, 2000, c.first, c.last}});
  s.st.sw.ippt = 3;
  one_station(s);
  s.structures({"S1"});
  allocate_averages(s.av, s.st, s.m);
  pptave3x(s.u, s.st, 1, s.m, s.av);
  RechargeArrays a;
  a.resize(1, 2);
  const float total = pptrch3(1, s.av, a.rchppt);
  expect_near_rel(a.rchppt(1, 1), c.rate);
  expect_near_rel(a.rchppt(1, 2), 2.0 * c.rate);
  expect_near_rel(total, 3.0 * c.rate * 1.0e4);
}

INSTANTIATE_TEST_SUITE_P(PptAve3X, OrographicMonths,
                         ::testing::Values(MonthCase{1, 1, 1 * 0.3 / 12 / 31}, MonthCase{2, 2, 2 * 0.3 / 12 / 28.25},
                                           MonthCase{3, 3, 3 * 0.3 / 12 / 31}, MonthCase{4, 4, 4 * 0.3 / 12 / 30},
                                           MonthCase{5, 5, 5 * 0.8 / 12 / 31}, MonthCase{6, 6, 6 * 0.8 / 12 / 30},
                                           MonthCase{7, 7, 7 * 0.8 / 12 / 31}, MonthCase{8, 8, 8 * 0.8 / 12 / 31},
                                           MonthCase{9, 9, 9 * 0.8 / 12 / 30}, MonthCase{10, 10, 10 * 0.3 / 12 / 31},
                                           MonthCase{11, 11, 11 * 0.3 / 12 / 30}, MonthCase{12, 12, 12 * 0.3 / 12 / 31},
                                           // April-May and September-October: each month its own grid.
                                           MonthCase{4, 5, (4 * 0.3 + 5 * 0.8) / 12 / 61},
                                           MonthCase{9, 10, (9 * 0.8 + 10 * 0.3) / 12 / 61}),
                         [](const auto& info) {
                           return "Months" + std::to_string(info.param.first) + "To" + std::to_string(info.param.last);
                         });

}  // namespace
}  // namespace varnock::testing
