// Item lists over local arrays, compiled at -O1 (see tests/CMakeLists.txt):
// GCC 12 at that level took a value read through such a list for the one
// the array held before, unless its modref analysis is off (CMakeLists.txt).
#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>

#include "textio/format.hpp"
#include "textio/items.hpp"
#include "textio/record.hpp"

namespace varnock::textio {
namespace {

TEST(ItemLists, ValuesReadIntoALocalArrayAreThere) {
  const Format layout("(3I10)");
  RecordCursor src("         4         5         6\n       1.5       2.5\n");
  int counts[3] = {-1, -1, -1};
  const auto ints = in_items(std::span<int>(counts));
  const ReadStatus first = read_records(layout, src, ints);
  const std::array<int, 3> got{counts[0], counts[1], counts[2]};
  EXPECT_EQ(first, ReadStatus::ok);
  EXPECT_EQ(got, (std::array<int, 3>{4, 5, 6}));
  float rates[2] = {-1.0f, -1.0f};
  const auto reals = in_items(std::span<float>(rates));
  const ReadStatus second = read_records(Format("(2F10.0)"), src, reals);
  const std::array<float, 2> got_rates{rates[0], rates[1]};
  EXPECT_EQ(second, ReadStatus::ok);
  EXPECT_EQ(got_rates, (std::array<float, 2>{1.5f, 2.5f}));
}

}  // namespace
}  // namespace varnock::textio
