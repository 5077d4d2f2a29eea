// The guard in front of the package writers: an array holding an infinity or
// a NaN stops the run, naming the array, the stress period and the first such
// cell (column by column, as the arrays are stored); finite arrays pass.
#include "stage/finite_values.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "run_capture.hpp"
#include "test_util.hpp"

namespace varnock {
namespace {

using testing::lines_of;
using testing::read_file;

struct Guard {
  testing::TempDir dir;
  textio::Units u;
  Guard() { EXPECT_TRUE(u.open_new(unit::log, (dir.path() / "run.log").string())); }
};

TEST(FiniteValues, FirstNonFiniteCellIsNamed) {
  const float inf = std::numeric_limits<float>::infinity();
  Guard g;
  Array2<float> a(3, 4);
  a.fill(1.5f);
  require_finite(g.u, a, "MAX ET", 7);  // all finite: nothing happens
  a(3, 2) = -inf;
  a(2, 4) = std::numeric_limits<float>::quiet_NaN();
  // Column 2 comes before column 4: (3, 2) is the cell named.
  const std::string screen = testing::expect_stop(g, [&] { require_finite(g.u, a, "MAX ET", 7); });
  const std::vector<std::string> want = {
      "  Varnock; Problem: MAX ET is not a finite number (     -Infinity) in stress period     7,",
      "          layer     1, row     3, column     2; the file would not be read"};
  EXPECT_EQ(lines_of(screen), want);
  EXPECT_EQ(lines_of(read_file(g.dir.path() / "run.log")), want);
}

TEST(FiniteValues, PointOfASegmentArrayIsNamed) {
  Guard g;
  Array3<float> a(3, 2, 2);  // three points of a 2 x 2 grid
  a(2, 1, 2) = std::numeric_limits<float>::quiet_NaN();
  const std::string screen = testing::expect_stop(g, [&] { require_finite(g.u, a, "PETM ARRAY", 12); });
  EXPECT_EQ(lines_of(screen),
            (std::vector<std::string>{
                "  Varnock; Problem: PETM ARRAY 2 is not a finite number (           NaN) in stress period    12,",
                "          layer     1, row     1, column     2; the file would not be read"}));
}

}  // namespace
}  // namespace varnock
