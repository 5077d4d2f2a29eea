// Whole runs on generated models with recharge on: every stress period gets
// its blocks in the RCH file, RARRAY.OUT, RCHCHK.OUT and the listing, and the
// final recharge array holds exactly the volume the summary reports
// (sum of rate x cell area = TOTAL VOLUMETRIC RECHARGE).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "test_util.hpp"

namespace varnock {
namespace {

using testing::lines_of;
using testing::read_file;
using testing::run_binary;
using testing::RunResult;
using testing::TempDir;
namespace fs = std::filesystem;

// One generated-model run: options are appended after the generator's "--out model", nsp is the
// count of stress periods every output must show, and totals_row is text the listing must contain.
// name only labels the case in the source, since test names come from the index.
struct RechargeCase {
  const char* name;
  std::vector<std::string> options;
  int nsp;
  const char* totals_row;  // a row of the averaging's totals block the switches choose
  // The adjusted kriged grids cover inactive columns too, which the volume
  // total leaves out: no cell-by-cell balance for them.
  bool balances = true;
};

class RechargeRun : public ::testing::TestWithParam<RechargeCase> {};

// rfind(prefix, 0) can only match at position 0, so text further into a line is not counted, and
// an empty prefix counts every line.
std::size_t count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  std::size_t n = 0;
  for (const auto& l : lines)
    if (l.rfind(prefix, 0) == 0) ++n;
  return n;
}

// Reads whitespace-separated numbers from column from and stops at the first token that does not
// parse: "0   250.0" gives {0, 250}, and any text after the numbers is dropped.
std::vector<double> numbers_after(const std::string& line, std::size_t from) {
  std::istringstream in(line.substr(from));
  std::vector<double> v;
  double x = 0;
  while (in >> x) v.push_back(x);
  return v;
}

// Generates a model into dir/model, runs the program there on model.rsp, then checks that each
// output has one block per stress period and that each final array's volume matches the listing's
// total.
TEST_P(RechargeRun, EveryStressPeriodIsWrittenAndBalances) {
  const RechargeCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> args{"--out", "model"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  ASSERT_EQ(run_binary(VARNOCK_SYNTH, args, dir.path()).status, 0);
  const fs::path model = dir.path() / "model";
  const RunResult r = run_binary(VARNOCK_BINARY, {"model.rsp"}, model);
  ASSERT_EQ(r.status, 0) << r.err;

  // Constant cell size from the grid file's spacing headers ("0 size").
  const auto grid = lines_of(read_file(model / "grid.dat"));
  // The second and third records of grid.dat are the width and height headers, a 0 flag then the
  // constant; widths of 100 and heights of 200 give 20000 per cell, the factor that turns a rate
  // into a volume.
  const auto delr = numbers_after(grid[1], 0), delc = numbers_after(grid[2], 0);
  ASSERT_EQ(delr[0], 0);
  ASSERT_EQ(delc[0], 0);
  const double area = delr[1] * delc[1];

  const auto rch = lines_of(read_file(model / "model.rch"));
  std::size_t controls = 0;
  for (const auto& l : rch)
    if (l.find("       STR PER ") != std::string::npos) ++controls;
  EXPECT_EQ(controls, static_cast<std::size_t>(c.nsp));
  EXPECT_EQ(count_prefix(rch, "         1         0"), static_cast<std::size_t>(c.nsp));

  const auto rarray = lines_of(read_file(model / "RARRAY.OUT"));
  // Six headers per stress period start with a blank. The final array's header has none and is not
  // counted here.
  EXPECT_EQ(count_prefix(rarray, " STRESS PERIOD"), 6u * static_cast<std::size_t>(c.nsp));
  // Sum of each final array x cell area, fields of 14 characters.
  std::vector<double> placed;
  bool final_block = false;
  double sum = 0, magnitude = 0;
  std::vector<double> magnitudes;
  // Only a final-array block stores its sum x area and its sum of magnitudes x area. The
  // magnitudes set the tolerance, because rates of both signs can cancel in the sum.
  const auto close = [&] {
    if (final_block) {
      placed.push_back(sum * area);
      magnitudes.push_back(magnitude * area);
    }
    final_block = false;
    sum = magnitude = 0;
  };
  for (const auto& l : rarray) {
    if (l.rfind(" STRESS PERIOD", 0) == 0) {
      close();
    } else if (l.rfind("STRESS PERIOD", 0) == 0) {
      close();
      final_block = true;
    } else if (final_block) {
      for (std::size_t k = 0; k + 14 <= l.size(); k += 14) {
        const double v = std::stod(l.substr(k, 14));
        sum += v;
        magnitude += std::fabs(v);
      }
    }
  }
  // The last final array has no header after it, so it is stored here.
  close();
  ASSERT_EQ(placed.size(), static_cast<std::size_t>(c.nsp));

  const auto out = lines_of(read_file(model / "model.out"));
  std::vector<double> totals;
  for (const auto& l : out) {
    const std::string label = "     TOTAL VOLUMETRIC RECHARGE               ";
    if (l.rfind(label, 0) != 0) continue;
    const auto v = numbers_after(l, label.size());
    // Only rows with exactly three numbers count, and the first one is the volume compared.
    if (v.size() == 3) totals.push_back(v[0]);
  }
  ASSERT_EQ(totals.size(), static_cast<std::size_t>(c.nsp));
  double all = 0;
  for (int k = 0; k < c.nsp; ++k) {
    const auto ks = static_cast<std::size_t>(k);
    if (c.balances) {
      // With magnitudes of 1e7 the two volumes may differ by 2e-6 x 1e7 + 0.01 = 20.01.
      EXPECT_NEAR(placed[ks], totals[ks], 2e-6 * magnitudes[ks] + 0.01) << "stress period " << k + 1;
    }
    // Summing absolute values keeps periods of opposite sign from cancelling.
    all += std::fabs(totals[ks]);
  }
  EXPECT_GT(all, 0.0) << "no recharge at all";

  const auto chk = lines_of(read_file(model / "RCHCHK.OUT"));
  EXPECT_EQ(count_prefix(chk, "  STRESS PERIOD"), static_cast<std::size_t>(c.nsp));
  const std::string listing = read_file(model / "model.out");
  EXPECT_NE(listing.find(c.totals_row), std::string::npos) << c.totals_row;
  const auto cuavg = lines_of(read_file(model / "CUAVG.OUT"));
  // Lines starting " STR" and lines starting "STRESS" are counted together against nsp.
  EXPECT_EQ(count_prefix(cuavg, " STR") + count_prefix(cuavg, "STRESS"), static_cast<std::size_t>(c.nsp));
}

// The name generator gives case0 to case7 by index.
INSTANTIATE_TEST_SUITE_P(
    Recharge, RechargeRun,
    ::testing::Values(
        RechargeCase{"every switch on", {}, 24, "     Subirrigated Crop(s) POTENTIAL ET    "},
        RechargeCase{"MODFLOW 2000, shares of off-grid cells lost",
                     {"--im2k", "1", "--no-alloc-rech", "1"},
                     24,
                     "     CANAL LEAKAGE - NO CANAL IN GIS      "},
        RechargeCase{"seasonal, recharge only",
                     {"--periods", "seasonal", "--ipmp", "0", "--isir", "0", "--ievt", "0"},
                     8,
                     "     SURFACE WATER RETURN FLOW            "},
        RechargeCase{"recharge and pumping, no crops",
                     {"--isir", "0", "--ievt", "0", "--iswgw", "0"},
                     24,
                     "     Ground Water Loss via Sprinkler      "},
        RechargeCase{"kriged precipitation with sand dunes",
                     {"--ippt", "2", "--isand", "1"},
                     24,
                     "  PptAve2; Krigged Ppt results"},
        RechargeCase{"orographic precipitation with surface-water returns",
                     {"--ippt", "3", "--isw2gw", "1"},
                     24,
                     "  Average Orthographically adjusted Krigged Precipitation data ft/day"},
        RechargeCase{"land-use adjusted kriged precipitation",
                     {"--ippt", "4"},
                     24,
                     " Krigged precipitation data adjusted for land use via Pluvix",
                     false},
        RechargeCase{"one stress period, no recharge factor zones",
                     {"--periods", "single", "--irchfac", "0"},
                     1,
                     "   ACRE-FT/YR     STR PER"}),
    [](const ::testing::TestParamInfo<RechargeCase>& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace varnock
