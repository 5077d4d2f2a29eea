// A whole run whose surface-water return stations bear the IDs of two
// structures: their returns reach those structures' irrigated land in the
// final recharge array, worked out here from the generated input files, and
// the check file reports the volumes of every station.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "e2e/model_files.hpp"
#include "run_capture.hpp"
#include "test_util.hpp"

namespace varnock {
namespace {

using e2e::field;
using e2e::number;
using testing::has_line;
using testing::lines_of;
using testing::read_file;
using testing::run_binary;
using testing::TempDir;
namespace fs = std::filesystem;

// Returns file: after its comments one heading, then "(I4,1X,A12,12F8.0,F13.0)".
// Volume (acre-feet) of each station in (year, month).
std::map<std::string, double> station_volumes(const std::string& text, int year, int month) {
  const auto recs = e2e::after_comments(text);
  std::map<std::string, double> v;
  for (std::size_t k = 1; k < recs.size(); ++k) {
    if (static_cast<int>(number(recs[k], 1, 4)) != year) continue;
    v[field(recs[k], 6, 12)] += number(recs[k], 18 + 8 * static_cast<std::size_t>(month - 1), 8);
  }
  return v;
}

TEST(SwReturnsRun, ReturnsOfStationsNamedAfterStructuresReachTheirLand) {
  TempDir dir;
  // Orographic precipitation (the returns are read on that path), no global
  // recharge factors (every cell's factor is 1), the return split on (so the
  // structures' excess-SW factors do not apply to the returns).
  const auto gen = run_binary(VARNOCK_SYNTH,
                              {"--out", "model", "--ippt", "3", "--isw2gw", "1", "--sw-return-structures", "2",
                               "--irchfac", "0", "--iswgw", "1"},
                              dir.path());
  ASSERT_EQ(gen.status, 0) << gen.err;
  const fs::path model = dir.path() / "model";
  const auto r = run_binary(VARNOCK_BINARY, {"model.rsp"}, model);
  ASSERT_EQ(r.status, 0) << r.err;

  const e2e::GridFile g = e2e::read_grid(read_file(model / "grid.dat"));
  const auto land = e2e::read_overlay(read_file(model / "irrigated_land.dat"));
  const std::string returns = read_file(model / "sw_returns.dat");
  const auto blocks = e2e::read_rarray(read_file(model / "RARRAY.OUT"), g.nrow, g.ncol);
  const auto chk = lines_of(read_file(model / "model.chk"));
  const auto out = lines_of(read_file(model / "model.out"));

  // Stress period 7 is July 2000 (31 days); 19 is July 2001.
  for (const auto& [isp, year] : {std::pair{7, 2000}, std::pair{19, 2001}}) {
    SCOPED_TRACE(isp);
    const auto vol = station_volumes(returns, year, 7);
    ASSERT_EQ(vol.size(), 4u);
    double all = 0;
    for (const auto& [id, v] : vol) all += v;

    // Expected returns array: a station named after a structure spreads
    // volume x 43560 / 31 ft3/day over the structure's active land cells by
    // acres x factor.
    e2e::Values want = e2e::Values::zeros(g.nrow, g.ncol);
    double placed_af = 0;  // acre-feet per month that reach land
    int structures_hit = 0;
    for (const e2e::Feature& f : land) {
      const auto it = vol.find(f.id);
      if (it == vol.end()) continue;
      ++structures_hit;
      placed_af += it->second;
      const double q = it->second * 43560.0 / 31.0;
      double w = 0;
      for (const auto& c : f.cells)
        if (g.ib(c.lay, c.row, c.col) > 0) w += c.size * (c.factor == 0.0 ? 1.0 : c.factor);
      for (const auto& c : f.cells)
        if (g.ib(c.lay, c.row, c.col) > 0) want(c.row, c.col) += c.size * q * c.factor / w / (g.delr * g.delc);
    }
    EXPECT_EQ(structures_hit, 2);

    // RARRAY.OUT has no block of its own for the returns: they are the final
    // array less the six component arrays.
    const char* const parts[] = {"CANAL LEAKAGE",  "DEEP PERC FROM SW", "DEEP PERC FROM GW",
                                 "SW NOT APPLIED", "RIM INFLOW",        "PRECIPITATION"};
    const e2e::Values& fin = e2e::block(blocks, isp, "FINAL RECHARGE ARRAY");
    ASSERT_EQ(fin.v.size(), static_cast<std::size_t>(g.nrow * g.ncol));
    int cells_with_returns = 0;
    for (int i = 1; i <= g.nrow; ++i)
      for (int j = 1; j <= g.ncol; ++j) {
        double rest = fin(i, j), scale = std::fabs(fin(i, j));
        for (const char* p : parts) {
          const double x = e2e::block(blocks, isp, p)(i, j);
          rest -= x;
          scale += std::fabs(x);
        }
        EXPECT_NEAR(rest, want(i, j), 1e-6 * scale + 1e-5 * std::fabs(want(i, j)) + 1e-12) << i << "," << j;
        if (want(i, j) > 0) ++cells_with_returns;
      }
    EXPECT_GT(cells_with_returns, 1);

    // Check file: the volume of all four stations, acre-feet per month.
    char line[128];
    std::snprintf(line, sizeof line, "   Sw2GwAve; SW Return to GW for Time %5d = %20.2f af/mo", isp, all);
    EXPECT_TRUE(has_line(chk, line)) << line;
    // Listing: the volume of the returns placed, per month of July.
    std::snprintf(line, sizeof line, "     STRESS PERIOD %4d", isp);
    const auto at = std::find(out.begin(), out.end(), std::string(line));
    ASSERT_NE(at, out.end());
    const std::string label = "     SURFACE WATER RETURN TO GROUND WATER    ";
    const auto row = std::find_if(at, out.end(), [&](const std::string& l) { return l.rfind(label, 0) == 0; });
    ASSERT_NE(row, out.end());
    EXPECT_NEAR(number(*row, label.size() + 1, 15), placed_af * 43560.0 / 31.0, 0.01 + 1e-6 * placed_af * 1405.2);
    EXPECT_NEAR(number(*row, label.size() + 16, 15), placed_af, 0.01);
  }

  // Every twelfth stress period the range block, and the annual average of
  // the last stress period's volume (December 2001) over the two years.
  EXPECT_TRUE(has_line(chk, "     STRESS PERIOD   13 to   24"));
  double december = 0;
  for (const auto& [id, v] : station_volumes(returns, 2001, 12)) december += v;
  const std::string annual = "   Sw2GwAve; SW Return to GW Average Annnual Summary for     2 years = ";
  for (const auto& lines : {chk, lines_of(read_file(model / "model.log"))}) {
    const auto it =
        std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(annual, 0) == 0; });
    ASSERT_NE(it, lines.end());
    EXPECT_EQ(it->substr(annual.size() + 20), " af/yr");
    EXPECT_NEAR(number(*it, annual.size() + 1, 20), december / 2.0, 0.006);
  }
}

}  // namespace
}  // namespace varnock
