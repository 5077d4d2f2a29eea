// Native ET of the ET stage: zone fractions, the coverage warning, the
// stress period's adjustment factor, cells inactive in layer 1, and the
// stops (a rate proportion that is not a number, too few ET zones).
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>

#include "et_fixture.hpp"

namespace varnock::testing {
namespace {

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// A 3 x 3 grid of two layers with DELR = 100, 200, 400 ft and DELC = 100,
// 50, 250 ft, so a cell area taken with rows and columns swapped is wrong.
// Points at 0, 5 and 10 ft; adjustment factors 1, 0.0000005 and 0.5.
//   zone 1 MEADOW = GRASS listed twice, rates 0.01, 0.004, 0
//   zone 2 WILLOW = SHRUB, rates 0.02, 0.01, 0
//   zone 3 is the crop's: rates 0.1, 0.05, 0
// Cells:
//   (1,1) 10000 ft2: GRASS 0.0625 ac (counted twice) and SHRUB 0.0625 ac
//   (2,3) 20000 ft2: SHRUB 0.5 ac, fraction 0.5 x 43560 / 20000 = 1.089 > 1.05
//   (2,1)  5000 ft2: SHRUB 0.120523416 ac, fraction 0.120523416 x 43560 / 5000
//         = 1.05 to float precision (the float nearest 1.05): no warning
//   (3,3) GRASS 3 ac, fraction 3 x 43560 / 100000 = 1.3068, but IBOUND(1,3,3) = 0
//   (1,2) crop GAMMA, 0.2 ac in layer 1
TEST(NativeEt, ZoneFractionsAdjustmentFactorAndCoverageWarning) {
  EtModel s(3, 3, 3, 2);
  s.cell_sizes({100.0f, 200.0f, 400.0f}, {100.0f, 50.0f, 250.0f});
  s.m.grid.ibound(1, 3, 3) = 0;
  s.m.et.etadj(1) = 1.0f;
  s.m.et.etadj(2) = 0.0000005f;
  s.m.et.etadj(3) = 0.5f;
  s.points({0.0f, 5.0f, 10.0f});
  s.zones({{"MEADOW", {"GRASS", "GRASS"}, {0.01f, 0.004f, 0.0f}},
           {"WILLOW", {"SHRUB"}, {0.02f, 0.01f, 0.0f}},
           {"SUBIRR", {}, {0.1f, 0.05f, 0.0f}}});
  s.vegetation({{"GRASS", {{1, 1, 0.0625f}, {3, 3, 3.0f}}},
                {"SHRUB", {{1, 1, 0.0625f}, {2, 3, 0.5f}, {2, 1, 0.120523416f}}}});
  s.crops({{{"GAMMA", {{1, 1, 2, 0.2f}}}}});
  s.cu_ids({"GAMMA"});
  s.potential(1, 1, 435.6f, 0.0f);

  std::vector<EtArrays> after(4);
  const std::string screen = screen_of(s, [&] { s.run([&](std::int32_t isp, const EtArrays& a) { after[isp] = a; }); });

  // Stress period 1, F = 1.
  // (1,1): FRACZ1 = 2 x 0.0625 x 43560 / 10000 = 0.5445, FRACZ2 = 0.0625 x 4.356 = 0.27225;
  //   point 1: 0.01 x 0.5445 + 0.02 x 0.27225 = 0.01089; point 2: 0.004 x 0.5445 + 0.01 x 0.27225 = 0.0049005
  //   PETM = 0.0049005 / 0.01089 = 0.45
  const EtArrays& a1 = after[1];
  EXPECT_FLOAT_EQ(a1.maxet(1, 1), 0.01089f);
  EXPECT_FLOAT_EQ(a1.etw(2, 1, 1), 0.0049005f);
  EXPECT_FLOAT_EQ(a1.petm(1, 1, 1), 0.45f);
  EXPECT_FLOAT_EQ(a1.etpart(1, 1, 1), 0.01089f);  // all native
  EXPECT_EQ(a1.exdp(1, 1), 10.0f);
  EXPECT_EQ(a1.pxdp(1, 1, 1), 0.5f);  // 5 / 10
  // (2,3): 0.02 x 1.089 = 0.02178, PETM = 0.01 x 1.089 / 0.02178 = 0.5
  EXPECT_FLOAT_EQ(a1.maxet(2, 3), 0.02178f);
  EXPECT_FLOAT_EQ(a1.petm(1, 2, 3), 0.5f);
  // (3,3): vegetation on a cell inactive in layer 1 (active in layer 2): no ET,
  // no depth points.
  EXPECT_EQ(a1.maxet(3, 3), 0.0f);
  EXPECT_EQ(a1.etw(1, 3, 3), 0.0f);
  EXPECT_EQ(a1.exdp(3, 3), 0.0f);
  EXPECT_EQ(a1.pxdp(1, 3, 3), 0.0f);
  // (1,2), the crop: PET = 435.6 x 0.2 / 0.2, R = 435.6 / (0.2 x 43560) = 0.05,
  // phi = 0.2 x 43560 / (100 x 200) = 0.4356, E = 0.4356 x 0.05 = 0.02178;
  // Phi = 0.05 / 0.1 = 0.5, point 2: 0.05 x 0.4356 x 0.5 = 0.01089, PETM = 0.5
  EXPECT_FLOAT_EQ(a1.maxet(1, 2), 0.02178f);
  EXPECT_FLOAT_EQ(a1.etpart(2, 1, 2), 0.02178f);
  EXPECT_FLOAT_EQ(a1.petm(1, 1, 2), 0.5f);

  // Stress period 2: F = 0.0000005 counts as 0, so native ET is exactly 0;
  // the crop's rate is not scaled.
  const EtArrays& a2 = after[2];
  for (std::int32_t p = 1; p <= 3; ++p) EXPECT_EQ(a2.etw(p, 1, 1), 0.0f) << p;
  EXPECT_EQ(a2.etpart(1, 1, 1), 0.0f);
  EXPECT_EQ(a2.maxet(1, 1), 0.0f);
  EXPECT_EQ(a2.petm(1, 1, 1), 0.0f);
  EXPECT_EQ(a2.maxet(2, 3), 0.0f);
  EXPECT_FLOAT_EQ(a2.maxet(1, 2), 0.02178f);
  EXPECT_FLOAT_EQ(a2.petm(1, 1, 2), 0.5f);

  // Stress period 3: F = 0.5 halves native ET and keeps its proportions.
  const EtArrays& a3 = after[3];
  EXPECT_FLOAT_EQ(a3.maxet(1, 1), 0.005445f);  // 0.5 x 0.01089
  EXPECT_FLOAT_EQ(a3.petm(1, 1, 1), 0.45f);
  EXPECT_FLOAT_EQ(a3.maxet(2, 3), 0.01089f);  // 0.5 x 0.02178
  EXPECT_FLOAT_EQ(a3.maxet(1, 2), 0.02178f);

  // The coverage warning: only (2,3), in every stress period, followed by
  // one record per native zone (zone, fraction).
  const auto lines = lines_of(screen);
  std::size_t warnings = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto w = words(lines[i]);
    if (w.size() < 2 || w[0] != "error" || w[1] != "veg") continue;
    ++warnings;
    ASSERT_EQ(w.size(), 5u) << lines[i];
    EXPECT_EQ(w[2], "2");
    EXPECT_EQ(w[3], "3");
    EXPECT_FLOAT_EQ(std::stof(w[4]), 1.089f);
    ASSERT_LT(i + 2, lines.size());
    const auto z1 = words(lines[i + 1]), z2 = words(lines[i + 2]);
    ASSERT_EQ(z1.size(), 2u);
    ASSERT_EQ(z2.size(), 2u);
    EXPECT_EQ(z1[0], "1");
    EXPECT_EQ(std::stof(z1[1]), 0.0f);
    EXPECT_EQ(z2[0], "2");
    EXPECT_FLOAT_EQ(std::stof(z2[1]), 1.089f);
  }
  EXPECT_EQ(warnings, 3u) << screen;
}

// A rate proportion that is not a number stops the run, naming the stress
// period, the row, the column and PETM on the screen and in the log. Native
// case: zone rate at point 2 not a number at (2,3) in stress period 1. Crop
// case: the crop's rate at point 2 is not a number; in stress period 1 the
// structure has no potential ET (R = 0 adds nothing at point 2), in stress
// period 2 it has 435.6 ft3/day and cell (1,2) gets a NaN proportion.
TEST(NativeEt, ProportionNotANumberStops) {
  const std::regex row(R"(row\s+(\d+))", std::regex::icase), col(R"(column\s+(\d+))", std::regex::icase),
      period(R"(period\s+(\d+))", std::regex::icase);
  const auto named = [&](const std::string& text, const std::regex& re) {
    std::smatch m;
    return std::regex_search(text, m, re) ? m[1].str() : std::string("none");
  };
  {
    EtModel s(2, 3, 1);
    s.points({0.0f, 5.0f, 10.0f});
    s.zones({{"NATIVE", {"GRASS"}, {0.01f, std::nanf(""), 0.0f}}});
    s.vegetation({{"GRASS", {{2, 3, 0.1f}}}});
    const std::string screen = expect_stop(s, [&] { s.run(); });
    const std::string log = s.text("run.log");
    for (const std::string& text : {screen, log}) {
      EXPECT_NE(text.find("PETM"), std::string::npos) << text;
      EXPECT_EQ(named(text, row), "2") << text;
      EXPECT_EQ(named(text, col), "3") << text;
      EXPECT_EQ(named(text, period), "1") << text;
    }
  }
  {
    EtModel s(2, 3, 2);
    s.points({0.0f, 5.0f, 10.0f});
    s.zones({{"CROP", {}, {0.02f, std::nanf(""), 0.0f}}});
    s.crops({{{"S", {{1, 1, 2, 0.1f}}}}});
    s.cu_ids({"S"});
    s.av.subetsp(1, 2, 1) = 435.6f;
    Etsub2 et(s.u, s.st, s.m, s.av);
    et.run(1);
    EXPECT_EQ(et.arrays().petm(1, 1, 2), 0.0f);
    const std::string screen = expect_stop(s, [&] { et.run(2); });
    const std::string log = s.text("run.log");
    for (const std::string& text : {screen, log}) {
      EXPECT_NE(text.find("PETM"), std::string::npos) << text;
      EXPECT_EQ(named(text, row), "1") << text;
      EXPECT_EQ(named(text, col), "2") << text;
      EXPECT_EQ(named(text, period), "2") << text;
    }
  }
}

// Two sub-irrigated crops take the last two ET zones; an ET file with one
// zone stops the run before any stress period.
TEST(NativeEt, FewerZonesThanCropsStops) {
  EtModel s(1, 2, 1);
  s.points({0.0f, 5.0f});
  s.zones({{"ONLY", {}, {0.01f, 0.0f}}});
  s.crops({{{"S1", {{1, 1, 1, 0.1f}}}}, {{"S2", {{1, 1, 2, 0.1f}}}}});
  s.cu_ids({"S1", "S2"});
  const std::string screen = expect_stop(s, [&] { Etsub2 et(s.u, s.st, s.m, s.av); });
  EXPECT_NE(screen.find("Etsub2;"), std::string::npos) << screen;
  EXPECT_NE(s.text("run.log").find("Etsub2;"), std::string::npos);
  EXPECT_EQ(s.text("run.ets"), "");
}

}  // namespace
}  // namespace varnock::testing
