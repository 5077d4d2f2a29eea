// The pumping stage on small hand-made models. Rates in ft3/day.
#include <gtest/gtest.h>

#include "pump_fixture.hpp"

namespace varnock::testing {
namespace {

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
                  EXPECT_FLOAT_EQ(p.results().qagcell(1, 1, 1), -3000.0f);
                  EXPECT_FLOAT_EQ(p.results().qagcell(1, 2, 2), -1000.0f);
                });
  const auto chk = s.lines("run.chk");
  EXPECT_TRUE(has_line(chk, "    1    1    1    1  S1          P1            1       -3000.00     -1000.00     -2000.00"));
}

}  // namespace
}  // namespace varnock::testing
