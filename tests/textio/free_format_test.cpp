/*
 * Tests list-directed reading and writing over a RecordCursor. read_free fills the items made by
 * in_items from values separated by blanks or commas, with repeat counts, nulls and a slash, and
 * reports ok, end or error. write_free turns items from out_items into one record, which read_free
 * must turn back into the same bits.
 */
#include "textio/free_format.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <random>

namespace varnock::textio {
namespace {

// Holds a text and a cursor over it; text is declared first, so it already holds the string when
// cur is built from it.
struct Src {
  std::string text;
  RecordCursor cur;
  explicit Src(std::string t) : text(std::move(t)), cur(text) {}
  template <class... A>
  ReadStatus read(A&&... a) {
    const auto items = in_items(a...);
    return read_free(cur, items);
  }
  std::string next() {
    std::string_view r;
    return cur.next(r) ? std::string(r) : std::string("<eof>");
  }
};

TEST(FreeRead, SeparatorsRepeatsNullsAndSlash) {
  // The blank second record gives no values; 3*7 repeats 7 three times and 2* stands for two
  // nulls.
  Src s("  1, 2 ,,\n\n 3*7 2* , 5 /  9\nnext\n");
  std::int32_t v[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  ASSERT_EQ(s.read(std::span<std::int32_t>(v)), ReadStatus::ok);
  // 1, 2, null, 7, 7, 7, null, null, then the comma gives a null and 5 fills the last.
  const std::int32_t want[9] = {1, 2, -1, 7, 7, 7, -1, -1, 5};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(v[i], want[i]) << i;
  EXPECT_EQ(s.next(), "next");  // the rest of the last record is discarded

  // There are three items but a slash after two values, so the read ends there and still reports
  // ok.
  Src t("4 5 / 6\nlater\n");
  std::int32_t a = 0, b = 0, c = -1;
  ASSERT_EQ(t.read(a, b, c), ReadStatus::ok);
  EXPECT_EQ(c, -1);  // the slash left it unchanged
  EXPECT_EQ(t.next(), "later");
}

TEST(FreeRead, CharacterItemsQuotedAndUnquoted) {
  Src s("'it''s, here' \"q\" plain,word  toolongword\n");
  FString<12> a, b, c, d;
  FString<4> e;
  ASSERT_EQ(s.read(a, b, c, d, e), ReadStatus::ok);
  EXPECT_EQ(a.trimmed(), "it's, here");
  EXPECT_EQ(b.trimmed(), "q");
  EXPECT_EQ(c.trimmed(), "plain");
  EXPECT_EQ(d.trimmed(), "word");
  // An item longer than its variable keeps its first four characters here.
  EXPECT_EQ(e.view(), "tool");
}

TEST(FreeRead, OutcomesEndAndError) {
  // Integer items refuse a decimal point, stray letters, an exponent or a quoted string.
  for (const char* bad : {"1.5\n", "12a\n", "#3\n", "1e3\n", "'7'\n"}) {
    Src s(bad);
    std::int32_t i = 0;
    EXPECT_EQ(s.read(i), ReadStatus::error) << bad;
  }
  for (const char* bad : {"inf\n", "nan\n", "1e39\n", "x\n"}) {
    Src s(bad);
    float f = 0;
    EXPECT_EQ(s.read(f), ReadStatus::error) << bad;
  }
  Src empty("\n  \n");
  std::int32_t i = 0;
  EXPECT_EQ(empty.read(i), ReadStatus::end);
  // Two values for three items with no records left gives end, not error.
  Src partial("1 2\n");
  std::int32_t a, b, c;
  EXPECT_EQ(partial.read(a, b, c), ReadStatus::end);
  Src reals("12 -1.5e-3 2.5D2 .5\n");
  float x[4];
  ASSERT_EQ(reals.read(std::span<float>(x)), ReadStatus::ok);
  EXPECT_EQ(x[0], 12.0f);
  EXPECT_EQ(x[1], -1.5e-3f);
  EXPECT_EQ(x[2], 250.0f);
  EXPECT_EQ(x[3], 0.5f);
}

TEST(FreeWrite, RealsReadBackToTheSameBits) {
  std::mt19937 rng(7);
  std::string rec;
  std::vector<float> fs;
  std::vector<double> ds;
  for (int i = 0; i < 2000; ++i) {
    const auto bits = static_cast<std::uint32_t>(rng());
    const float f = std::bit_cast<float>(bits);
    if (!std::isfinite(f)) continue;
    fs.push_back(f);
    // The 64 bits of a double come from two 32-bit draws.
    const double d = std::bit_cast<double>((static_cast<std::uint64_t>(rng()) << 32) | rng());
    if (std::isfinite(d)) ds.push_back(d);
  }
  const auto items = out_items(fs, ds);
  write_free(items, rec);
  ASSERT_EQ(rec[0], ' ');
  ASSERT_EQ(rec.find('\n'), rec.size() - 1);  // one record
  std::vector<float> f2(fs.size());
  std::vector<double> d2(ds.size());
  RecordCursor cur(rec);
  const auto back = in_items(f2, d2);
  ASSERT_EQ(read_free(cur, back), ReadStatus::ok);
  // Bits are compared rather than values, so a zero keeps its sign and any rounding shows.
  for (std::size_t i = 0; i < fs.size(); ++i)
    ASSERT_EQ(std::bit_cast<std::uint32_t>(f2[i]), std::bit_cast<std::uint32_t>(fs[i])) << fs[i];
  for (std::size_t i = 0; i < ds.size(); ++i)
    ASSERT_EQ(std::bit_cast<std::uint64_t>(d2[i]), std::bit_cast<std::uint64_t>(ds[i])) << ds[i];
}

}  // namespace
}  // namespace varnock::textio
