// The report's collector and map encoding on a grid small enough to follow by hand.
#include <gtest/gtest.h>
#include <zlib.h>

#include "et/etsub2.hpp"
#include "recharge/recharge.hpp"
#include "report/collector.hpp"
#include "report/encode.hpp"
#include "report/page.hpp"

namespace varnock::report {
namespace {

// 2 rows x 3 columns x 2 layers, 2 stress periods. Columns of cells, by IBOUND
// (layer 1, layer 2):
//   (1,1) active        (1,2) inactive/active -> active   (1,3) inactive, inactive
//   (2,1) const. head   (2,2) inactive/const. head         (2,3) active/const. head -> active
struct Small {
  RunState st;
  Grid grid;
  Small() {
    st.nlay = 2;
    st.nrow = 2;
    st.ncol = 3;
    st.nsp = 2;
    grid.delr.resize(3);
    grid.delc.resize(2);
    grid.delr(1) = 100;
    grid.delr(2) = 200;
    grid.delr(3) = 300;
    grid.delc(1) = 10;
    grid.delc(2) = 20;
    grid.ibound.resize(2, 2, 3);
    const int layer1[2][3] = {{1, 0, 0}, {-1, 0, 1}};
    const int layer2[2][3] = {{1, 1, 0}, {1, -1, -1}};
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 3; ++j) {
        grid.ibound(1, i, j) = layer1[i - 1][j - 1];
        grid.ibound(2, i, j) = layer2[i - 1][j - 1];
      }
  }
};

// The bytes of a zlib stream of `n` bytes.
std::vector<std::uint8_t> inflated(const std::string& z, std::size_t n) {
  std::vector<std::uint8_t> out(n + 1);
  uLongf size = out.size();
  EXPECT_EQ(uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(z.data()), z.size()), Z_OK);
  out.resize(size);
  return out;
}

TEST(Collector, MarksFromTheHighestCellThatIsNotInactive) {
  const Small m;
  const Collector c(m.st, m.grid);
  using M = CellMark;
  const std::vector<CellMark> want{M::active, M::active, M::inactive, M::constant_head, M::constant_head, M::active};
  EXPECT_EQ(c.marks(), want);
  const std::array<std::int64_t, 3> counts{3, 1, 2};
  EXPECT_EQ(c.mark_counts(), counts);
}

TEST(Collector, RechargeAndEtMapsVolumesAndMeans) {
  const Small m;
  Collector c(m.st, m.grid);
  EXPECT_FALSE(c.has(MapKind::recharge));
  RechargeArrays a;
  a.resize(2, 3);
  EtArrays et;
  et.maxet.resize(2, 3);
  for (std::int32_t isp = 1; isp <= 2; ++isp) {
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 3; ++j) {
        a.rech(i, j) = static_cast<float>(isp * (10 * i + j));  // SP 2 doubles SP 1
        et.maxet(i, j) = isp == 1 ? 0.001f : 0.003f;
      }
    RechargeTotals t;
    t.can = 1.0f * isp;
    t.ppt = 7.0f * isp;
    c.recharge(isp, a, t);
    c.et(isp, et);
  }
  c.et(3, et);  // past the last stress period: ignored
  EXPECT_TRUE(c.has(MapKind::recharge));
  EXPECT_TRUE(c.has(MapKind::maxet));
  EXPECT_FALSE(c.has(MapKind::wells));
  ASSERT_EQ(c.volumes().size(), 2u);
  EXPECT_EQ(c.volumes()[1].can, 2.0);
  EXPECT_EQ(c.volumes()[1].ppt, 14.0);
  // Potential ET: MAXET x area over all cells; the areas add up to
  // (100 + 200 + 300) x (10 + 20) = 18000 ft2.
  EXPECT_NEAR(c.volumes()[0].pet, 0.001 * 18000, 1e-6);
  EXPECT_NEAR(c.volumes()[1].pet, 0.003 * 18000, 1e-6);
  // Row-major cells of stress periods 1 and 2.
  const std::vector<std::uint16_t> r1 = c.map_values(MapKind::recharge, 1), r2 = c.map_values(MapKind::recharge, 2);
  ASSERT_EQ(r1.size(), 6u);
  ASSERT_EQ(r2.size(), 6u);
  EXPECT_EQ(from_bf16(r1[0]), 11.0f);
  EXPECT_EQ(from_bf16(r1[5]), 23.0f);
  EXPECT_EQ(from_bf16(r2[4]), 44.0f);
  // Mean of 11 and 22, and of 0.001 and 0.003 (each kept to 8 significant bits).
  EXPECT_EQ(from_bf16(c.mean_values(MapKind::recharge)[0]), 16.5f);
  EXPECT_NEAR(from_bf16(c.mean_values(MapKind::maxet)[2]), 0.002f, 0.002f / 128);

  // The page's codes: cell after cell, stress periods 1, 2 and the mean;
  // only the three active cells (0, 1 and 5) hold codes, each class a rising
  // band of their nine values (11, 12, 23 / 22, 24, 46 / 16.5, 18, 34.5).
  const EncodedMap e = encode_map(c, MapKind::recharge);
  const std::vector<std::uint8_t> codes = inflated(e.deflated, 6u * 3u);
  ASSERT_EQ(codes.size(), 6u * 3u);
  for (const std::size_t cell : {2u, 3u, 4u})
    for (std::size_t s = 0; s < 3; ++s) EXPECT_EQ(codes[cell * 3 + s], 0) << cell;
  EXPECT_EQ(e.negative, 0);
  ASSERT_EQ(e.positive, static_cast<int>(e.ranges.size()));
  for (const std::size_t cell : {0u, 1u, 5u}) {
    const std::uint8_t sp1 = codes[cell * 3], sp2 = codes[cell * 3 + 1], mean = codes[cell * 3 + 2];
    EXPECT_GE(sp1, 1);
    EXPECT_LT(sp1, mean) << cell;
    EXPECT_LT(mean, sp2) << cell;
  }
  // Nine values, 12 classes at most: each value its own class.
  EXPECT_EQ(e.positive, 9);
  EXPECT_EQ(e.ranges.front()[0], 11.0f);
  EXPECT_EQ(e.ranges.back()[1], 46.0f);
}

// The page's codes, made piece by piece from the kept maps, against codes
// made here from the values given: a grid of 37 x 70 cells (more than one
// piece, rows not in whole words), IBOUND of every kind, values of both
// signs, zeros of both signs, and a stress period never kept.
TEST(Collector, CodesPieceByPieceMatchTheValuesGiven) {
  constexpr int kRows = 37, kCols = 70, kNsp = 5;
  RunState st;
  st.nlay = 1;
  st.nrow = kRows;
  st.ncol = kCols;
  st.nsp = kNsp;
  Grid grid;
  grid.delr.resize(kCols);
  grid.delc.resize(kRows);
  grid.ibound.resize(1, kRows, kCols);
  std::uint32_t x = 2024;
  const auto next = [&x] {
    x = x * 1664525u + 1013904223u;
    return x >> 8;
  };
  for (int i = 1; i <= kRows; ++i)
    for (int j = 1; j <= kCols; ++j) grid.ibound(1, i, j) = static_cast<std::int32_t>(next() % 5) - 1;  // -1, 0 or 1..3
  Collector c(st, grid);
  const std::size_t ncell = kRows * kCols;
  std::vector<std::vector<float>> given(kNsp + 1, std::vector<float>(ncell, 0.0f));  // row-major, SP 1..nsp
  RechargeArrays a;
  a.resize(kRows, kCols);
  for (const std::int32_t isp : {1, 2, 4, 5}) {  // stress period 3 is not kept
    for (int i = 1; i <= kRows; ++i)
      for (int j = 1; j <= kCols; ++j) {
        const std::uint32_t r = next();
        float v = 0.0f;
        if (r % 4 == 1) v = -0.0f;
        if (r % 4 == 2) v = static_cast<float>(r % 100000) * 1e-6f;
        if (r % 4 == 3) v = -static_cast<float>(r % 1000) * 0.5f;
        a.rech(i, j) = v;
        given[static_cast<std::size_t>(isp)][static_cast<std::size_t>((i - 1) * kCols + (j - 1))] = v;
      }
    c.recharge(isp, a, RechargeTotals{});
  }
  // The mean of the values as kept (bfloat16) over the four stress periods kept.
  std::vector<std::uint16_t> mean(ncell);
  for (std::size_t cell = 0; cell < ncell; ++cell) {
    double sum = 0;
    for (int isp = 1; isp <= kNsp; ++isp) sum += from_bf16(to_bf16(given[static_cast<std::size_t>(isp)][cell]));
    mean[cell] = to_bf16(static_cast<float>(sum / 4));
  }
  EXPECT_EQ(c.mean_values(MapKind::recharge), mean);
  // The scale of the active cells' values: every stress period kept and the mean.
  std::vector<std::uint64_t> hist(65536, 0);
  std::vector<bool> active(ncell);
  for (int i = 1; i <= kRows; ++i)
    for (int j = 1; j <= kCols; ++j) active[static_cast<std::size_t>((i - 1) * kCols + (j - 1))] = grid.ibound(1, i, j) > 0;
  for (std::size_t cell = 0; cell < ncell; ++cell) {
    if (!active[cell]) continue;
    for (const int isp : {1, 2, 4, 5}) ++hist[to_bf16(given[static_cast<std::size_t>(isp)][cell])];
    ++hist[mean[cell]];
  }
  const ClassScale scale(hist, kClasses);
  std::vector<std::uint8_t> want(ncell * (kNsp + 1), 0);
  for (std::size_t cell = 0; cell < ncell; ++cell) {
    if (!active[cell]) continue;
    for (int isp = 1; isp <= kNsp; ++isp)
      want[cell * (kNsp + 1) + static_cast<std::size_t>(isp - 1)] =
          scale.code(to_bf16(given[static_cast<std::size_t>(isp)][cell]));
    want[cell * (kNsp + 1) + kNsp] = scale.code(mean[cell]);
  }
  const EncodedMap e = encode_map(c, MapKind::recharge);
  EXPECT_EQ(e.positive, scale.positive());
  EXPECT_EQ(e.negative, scale.negative());
  EXPECT_GT(e.negative, 1);
  EXPECT_GT(e.positive, 1);
  EXPECT_TRUE(inflated(e.deflated, want.size()) == want);
  // And each stress period as kept, stress period 3 all zeros.
  for (int isp = 1; isp <= kNsp; ++isp) {
    const std::vector<std::uint16_t> kept = c.map_values(MapKind::recharge, isp);
    for (std::size_t cell = 0; cell < ncell; ++cell) {
      const std::uint16_t h = to_bf16(given[static_cast<std::size_t>(isp)][cell]);
      ASSERT_EQ(kept[cell], h == 0x8000 ? 0 : h) << "SP " << isp << ", cell " << cell;
    }
  }
}

TEST(Collector, NoStressPeriodNoMap) {
  Small m;
  m.st.nsp = 0;
  Collector c(m.st, m.grid);
  RechargeArrays a;
  a.resize(2, 3);
  c.recharge(1, a, RechargeTotals{});
  EXPECT_FALSE(c.has(MapKind::recharge));
  EXPECT_TRUE(encode_map(c, MapKind::recharge).deflated.empty());
  EXPECT_TRUE(c.volumes().empty());
}

}  // namespace
}  // namespace varnock::report
