// The report's encodings: 16-bit values, colour classes, zlib and base64.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "report/encode.hpp"

namespace varnock::report {
namespace {

TEST(Bf16, RoundsToNearestEvenAndKeepsTheRange) {
  struct Case {
    float v;
    std::uint16_t want;
  };
  const Case cases[] = {
      {0.0f, 0x0000},
      {-0.0f, 0x8000},
      {1.0f, 0x3F80},
      {-2.0f, 0xC000},
      {0.5f, 0x3F00},
      // 1 + 2^-8 lies halfway between 1 (0x3F80) and 1 + 2^-7 (0x3F81): the even one.
      {1.00390625f, 0x3F80},
      // 1 + 3 x 2^-8 lies halfway between 0x3F81 and 0x3F82: the even one.
      {1.01171875f, 0x3F82},
      // Just above halfway rounds up.
      {1.0040f, 0x3F81},
      // The largest float would round to an infinity: it keeps the largest finite code.
      {FLT_MAX, 0x7F7F},
      {-FLT_MAX, 0xFF7F},
      {std::numeric_limits<float>::infinity(), 0x0000},
      {std::numeric_limits<float>::quiet_NaN(), 0x0000},
  };
  for (const Case& c : cases) EXPECT_EQ(to_bf16(c.v), c.want) << c.v;
  EXPECT_EQ(from_bf16(0x3F80), 1.0f);
  EXPECT_EQ(from_bf16(0xC000), -2.0f);
  // Eight significant bits: within 1/256 of the value.
  for (const float v : {3.14159f, -1234.5678f, 1.0e-7f, 6.0e4f})
    EXPECT_NEAR(from_bf16(to_bf16(v)), v, std::fabs(v) / 256.0f) << v;
}

TEST(Base64, Rfc4648Vectors) {
  const std::pair<std::string, std::string> cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                       {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                                                       {"foobar", "Zm9vYmFy"}};
  for (const auto& [in, want] : cases) EXPECT_EQ(base64(in), want) << in;
  EXPECT_EQ(base64(std::string("\xff\xfe\x00", 3)), "//4A");
}

TEST(Deflate, ZlibStreamThatZlibReadsBack) {
  std::vector<std::uint8_t> data(100000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>((i / 7) % 13);
  const std::string z = deflate_zlib(data.data(), data.size(), 6);
  ASSERT_GE(z.size(), 2u);
  // RFC 1950 header: deflate with a 32K window, check bits making a multiple of 31.
  EXPECT_EQ(static_cast<unsigned char>(z[0]), 0x78);
  EXPECT_EQ(((static_cast<unsigned char>(z[0]) << 8) | static_cast<unsigned char>(z[1])) % 31, 0);
  EXPECT_LT(z.size(), data.size() / 10);
  std::vector<std::uint8_t> back(data.size() + 10);
  uLongf n = back.size();
  ASSERT_EQ(uncompress(back.data(), &n, reinterpret_cast<const Bytef*>(z.data()), z.size()), Z_OK);
  back.resize(n);
  EXPECT_EQ(back, data);
}

TEST(Deflate, PiecesGiveTheBytesOfTheWholeData) {
  // Data that repeats with a long period, as a cell's codes do with the seasons, then noise.
  std::vector<std::uint8_t> data(300000);
  std::uint32_t x = 12345;
  for (std::size_t i = 0; i < data.size(); ++i) {
    x = x * 1103515245u + 12345u;
    data[i] = i < 200000 ? static_cast<std::uint8_t>((i % 361) / 30) : static_cast<std::uint8_t>(x >> 24);
  }
  for (const int level : {1, 6}) {
    const std::string whole = deflate_zlib(data.data(), data.size(), level);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{1000}, std::size_t{65537}, data.size()}) {
      if (piece == 1 && level == 6) continue;  // one byte a call is slow enough once
      Deflater z(level);
      for (std::size_t at = 0; at < data.size(); at += piece) z.add(data.data() + at, std::min(piece, data.size() - at));
      EXPECT_TRUE(z.finish() == whole) << "level " << level << ", pieces of " << piece;
    }
  }
  Deflater none(1);
  const std::string empty = none.finish();
  EXPECT_EQ(empty, deflate_zlib(nullptr, 0, 1));
}

std::vector<std::uint64_t> histogram(const std::vector<std::pair<float, int>>& counts) {
  std::vector<std::uint64_t> h(65536, 0);
  for (const auto& [v, n] : counts) h[to_bf16(v)] += static_cast<std::uint64_t>(n);
  return h;
}

TEST(ClassScale, QuantileClassesPerSign) {
  // Eight positive values once each in 4 classes: two values a class.
  // Negative: -1 three times and -5 once: -1 fills classes 1 to 3 of 4 by
  // count, so only two classes hold values.
  const ClassScale s(histogram({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {-1, 3}, {-5, 1},
                                {0, 50}}),
                     4);
  ASSERT_EQ(s.positive(), 4);
  ASSERT_EQ(s.negative(), 2);
  const std::vector<std::array<float, 2>> ranges{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {-1, -1}, {-5, -5}};
  EXPECT_EQ(s.ranges(), ranges);
  struct Case {
    float v;
    int code;
  };
  const Case cases[] = {
      {0.0f, 0}, {-0.0f, 0}, {1, 1},  {2, 1},      {3, 2},  {4, 2},     {5, 3}, {8, 4},
      {0.5f, 1},   // below the smallest value: the first class
      {100, 4},    // above the largest: the last
      {4.5f, 2},   // between classes: the class below
      {-1, 5},   {-5, 6},  {-3, 5}, {-0.25f, 5}, {-9, 6},
  };
  for (const Case& c : cases) EXPECT_EQ(s.code(to_bf16(c.v)), c.code) << c.v;
}

TEST(ClassScale, FewerValuesThanClassesAndNoValues) {
  const ClassScale one(histogram({{2.5f, 1000}}), 12);
  EXPECT_EQ(one.positive(), 1);
  EXPECT_EQ(one.negative(), 0);
  EXPECT_EQ(one.code(to_bf16(2.5f)), 1);
  EXPECT_EQ(one.code(to_bf16(-2.5f)), 0);  // no negative class: shown as none
  const ClassScale none(histogram({}), 12);
  EXPECT_EQ(none.positive() + none.negative(), 0);
  EXPECT_EQ(none.code(to_bf16(7.0f)), 0);
  EXPECT_THROW(ClassScale(std::vector<std::uint64_t>(10), 4), std::invalid_argument);
  EXPECT_THROW(ClassScale(std::vector<std::uint64_t>(65536), 128), std::invalid_argument);
}

}  // namespace
}  // namespace varnock::report
