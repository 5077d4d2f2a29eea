// Sub-irrigated crops in the ET stage: a structure's share of the potential
// ET, its rate and curve fraction, the cells that take it, and the files
// that record it (sub-irrigation data and acreage files, IRMAVG.OUT, the
// listing's potential ET, the check-file list of inactive crop cells).
#include <gtest/gtest.h>

#include <algorithm>

#include "et_fixture.hpp"

namespace varnock::testing {
namespace {

const std::string kBlank42(42, ' ');

// Two crops on a 3 x 3 grid, DELR = 100, 200, 400 ft, DELC = 100, 50, 250 ft,
// points 0, 4, 10 ft, one stress period. Structure ALPHA:
//   crop 1: (layer 1, row 2, col 3) 0.4 ac and (1, 1, 1) 0.125 ac, A1 = 0.525
//   crop 2: (1, 3, 2) 0.475 ac, A2 = 0.475; so TA = 1.0 for both
// CU structure ALPHA: SUBETSP 800 (crop 1) + 71.2 (crop 2) = Pj = 871.2 ft3/day;
// SUBARSP 1.05 ac for crop 1 and 0 (no limit) for crop 2.
// Zones: native N (GRASS) 0.01, 0.005, 0; crop 1 0.02, 0.008, 0; crop 2 0.01, 0.004, 0.
// Native GRASS 0.125 ac on (1,1), fraction 0.125 x 43560 / 10000 = 0.5445.
//
// Crop 1: PET = 871.2 x 0.525 / 1.0 = 457.38; R = min(457.38 / (0.525 x 43560),
//   457.38 / (1.05 x 43560)) = min(0.02, 0.01) = 0.01; Phi = 0.01 / 0.02 = 0.5.
//   (2,3): phi = 0.4 x 43560 / (50 x 400) = 0.8712, E = 0.008712, Q = 20000 x E = 174.24
//   (1,1): phi = 0.125 x 43560 / 10000 = 0.5445, E = 0.005445, Q = 54.45
// Crop 2: PET = 871.2 x 0.475 = 413.82; R = 413.82 / (0.475 x 43560) = 0.02 > 0.01,
//   so Phi = 1. (3,2): phi = 0.475 x 43560 / (250 x 200) = 0.41382, E = 0.0082764,
//   Q = 50000 x E = 413.82
void two_crops(EtModel& s) {
  s.cell_sizes({100.0f, 200.0f, 400.0f}, {100.0f, 50.0f, 250.0f});
  s.points({0.0f, 4.0f, 10.0f});
  s.zones({{"N", {"GRASS"}, {0.01f, 0.005f, 0.0f}},
           {"CROP1", {}, {0.02f, 0.008f, 0.0f}},
           {"CROP2", {}, {0.01f, 0.004f, 0.0f}}});
  s.vegetation({{"GRASS", {{1, 1, 0.125f}}}});
  s.crops({{{"ALPHA", {{1, 2, 3, 0.4f}, {1, 1, 1, 0.125f}}}}, {{"ALPHA", {{1, 3, 2, 0.475f}}}}});
  s.cu_ids({"ALPHA"});
  s.potential(1, 1, 800.0f, 1.05f);
  s.potential(2, 1, 71.2f, 0.0f);
}

TEST(CropEt, ShareRateAndCurveOfTwoCrops) {
  EtModel s(3, 3, 1);
  two_crops(s);
  EtArrays a;
  s.run([&](std::int32_t, const EtArrays& x) { a = x; });

  // (1,1): native 0.01 x 0.5445 = 0.005445 plus crop 1's 0.005445 = 0.01089;
  // point 2: 0.005 x 0.5445 + 0.008 x 0.5445 x 0.5 = 0.0027225 + 0.002178 = 0.0049005,
  // PETM = 0.0049005 / 0.01089 = 0.45 (the native proportion alone is 0.5).
  EXPECT_FLOAT_EQ(a.maxet(1, 1), 0.01089f);
  EXPECT_FLOAT_EQ(a.etpart(1, 1, 1), 0.005445f);
  EXPECT_FLOAT_EQ(a.etpart(2, 1, 1), 0.005445f);
  EXPECT_FLOAT_EQ(a.petm(1, 1, 1), 0.45f);
  // (2,3): crop 1 only, E = 0.008712; point 2: 0.008 x 0.8712 x 0.5 = 0.0034848, PETM 0.4.
  EXPECT_FLOAT_EQ(a.maxet(2, 3), 0.008712f);
  EXPECT_FLOAT_EQ(a.etpart(2, 2, 3), 0.008712f);
  EXPECT_FLOAT_EQ(a.petm(1, 2, 3), 0.4f);
  // (3,2): crop 2 only, E = 0.0082764; point 2: 0.004 x 0.41382 x 1 = 0.00165528, PETM 0.2.
  EXPECT_FLOAT_EQ(a.maxet(3, 2), 0.0082764f);
  EXPECT_FLOAT_EQ(a.etpart(3, 3, 2), 0.0082764f);
  EXPECT_FLOAT_EQ(a.petm(1, 3, 2), 0.2f);
  EXPECT_EQ(a.maxet(1, 2), 0.0f);
  EXPECT_EQ(a.exdp(3, 2), 10.0f);
  EXPECT_FLOAT_EQ(a.pxdp(1, 3, 2), 0.4f);  // 4 / 10
}

TEST(CropEt, SubIrrigationFilesOfTwoCrops) {
  EtModel s(3, 3, 1);
  two_crops(s);
  s.run();

  // Header: NPTS, ndm2 x (NPTS - 1) x NSP = 1 x 2 x 1, then the depths; per
  // match R with (isp, s, 1, ID), then Phi x ETY(zone, 2) with (isp, s, 2).
  // Crop 1: Phi x 0.008 = 0.004; crop 2: 1 x 0.004.
  EXPECT_EQ(s.lines("run.su1"), (std::vector<std::string>{"         3         2", "    0.0000    4.0000   10.0000",
                                                          " 0.1000E-01     1    1    1 ALPHA       ",
                                                          " 0.4000E-02     1    1    2"}));
  EXPECT_EQ(s.lines("run.su2"), (std::vector<std::string>{"         3         2", "    0.0000    4.0000   10.0000",
                                                          " 0.2000E-01     1    1    1 ALPHA       ",
                                                          " 0.4000E-02     1    1    2"}));
  // Acreage files: one match with its cells.
  EXPECT_EQ(s.lines("run.ir1"), (std::vector<std::string>{"         1         2", "ALPHA       " "         2",
                                                          "         1         2         3   0.40000",
                                                          "         1         1         1   0.12500"}));
  EXPECT_EQ(s.lines("run.ir2"), (std::vector<std::string>{"         1         1", "ALPHA       " "         1",
                                                          "         1         3         2   0.47500"}));

  // IRMAVG.OUT: a 4-record header per structure, then one row per cell:
  // n, k, isp, row, col, ID, R x 365.25, PET x 365.25 / 43560, a, A, a / A x 100,
  // phi x 100, Q x 365.25 / 43560 and the running total.
  //   crop 1: R 0.01 x 365.25 = 3.6525; PET 457.38 x 365.25 / 43560 = 3.835125;
  //     (2,3): 0.4 / 0.525 = 76.1905 %, 87.12 %, 174.24 x 365.25 / 43560 = 1.461
  //     (1,1): 0.125 / 0.525 = 23.8095 %, 54.45 %, 54.45 x 365.25 / 43560 = 0.4565625,
  //            total (174.24 + 54.45) x 365.25 / 43560 = 1.9175625
  //   crop 2: R 0.02 x 365.25 = 7.305; PET 413.82 x 365.25 / 43560 = 3.469875;
  //     (3,2): 100 %, 41.382 %, Q 413.82 -> 3.469875
  const auto irm = s.lines("IRMAVG.OUT");
  ASSERT_EQ(irm.size(), 4u + 2u + 4u + 1u);
  EXPECT_EQ(irm[4], std::string("    1    1    1    2    3") + "     " + "ALPHA       " + "         3.6525" +
                        "         3.8351" + "         0.4000" + "         0.5250" + "        76.1905" +
                        "        87.1200" + "         1.4610" + "         1.4610");
  EXPECT_EQ(irm[5], std::string("    2    1    1    1    1") + "     " + "ALPHA       " + "         3.6525" +
                        "         3.8351" + "         0.1250" + "         0.5250" + "        23.8095" +
                        "        54.4500" + "         0.4566" + "         1.9176");
  EXPECT_EQ(irm[10], std::string("    1    2    1    3    2") + "     " + "ALPHA       " + "         7.3050" +
                         "         3.4699" + "         0.4750" + "         0.4750" + "       100.0000" +
                         "        41.3820" + "         3.4699" + "         3.4699");
  // Each structure's header: a blank record and three heading records.
  const std::vector<std::string> header{
      "",
      std::string(42, ' ') + "  MaxET (Ft/Yr) Min(iwr,short)" + "  CropArea (ac)   Totirma (ac)       Area (%)" +
          "   AreaCell (%)  PET (acft/yr) Tot (acft/yr)",
      std::string("    # Sub#  Isp  Row  Col     ID          ") + "  Etratem*dayyr         Potnet" +
          "         Areacl        Totirma       areaprp1" + "        areaprp     ptyim*Cell           sume",
      std::string(" ____ ____ ____ ____ ____     ____________") + " ______________ ______________" +
          " ______________ ______________ ______________" + " ______________ ______________ ______________"};
  EXPECT_EQ(std::vector<std::string>(irm.begin(), irm.begin() + 4), header);
  EXPECT_EQ(std::vector<std::string>(irm.begin() + 6, irm.begin() + 10), header);

  // Listing, one stress period: P, P / 43560 x 365.25 and isp per crop.
  //   crop 1: 457.38 -> 3.835125; crop 2: 413.82 -> 3.469875
  const auto out = s.lines("run.out");
  const std::string head = " CU. FEET PER DAY     ACRE-FT/YR     STR PER";
  EXPECT_EQ(after_line(out, " POTENTIAL ET ON SUB-IRRIGATED CROP LAND #   1"), std::string(40, ' ') + head);
  EXPECT_EQ(after_line(out, " POTENTIAL ET ON SUB-IRRIGATED CROP LAND #   1", 2),
            kBlank42 + "        457.380" + "          3.835" + "         1");
  EXPECT_EQ(after_line(out, " POTENTIAL ET ON SUB-IRRIGATED CROP LAND #   2", 2),
            kBlank42 + "        413.820" + "          3.470" + "         1");
}

TEST(CropEt, LogTablesOfTwoCrops) {
  EtModel s(3, 3, 1);
  two_crops(s);
  s.run();
  const auto log = s.lines("run.log");

  // MaxET af/yr: MAXET x DELR x DELC x 365.25 / 43560.
  //   (1,1) 0.01089 x 10000 -> 0.913125; (2,3) 0.008712 x 20000 -> 1.461;
  //   (3,2) 0.0082764 x 50000 -> 3.469875
  EXPECT_EQ(after_line(log, " MaxET af/yr"), std::string(10, ' ') + "         1         2         3");
  EXPECT_EQ(after_line(log, " MaxET af/yr", 2), "         1     0.913     0.000     0.000");
  EXPECT_EQ(after_line(log, " MaxET af/yr", 3), "         2     0.000     0.000     1.461");
  EXPECT_EQ(after_line(log, " MaxET af/yr", 4), "         3     0.000     3.470     0.000");

  // By source: parts x G, G = DELR x DELC x 365.25 / 43560; then the total
  // af/yr, ft/yr (MAXET x 365.25) and in/yr.
  //   (1,1): native 0.005445 x 10000 x 365.25 / 43560 = 0.4565625, crop 1 the same;
  //          total 0.913125; 0.01089 x 365.25 = 3.9776 ft/yr = 47.731 in/yr
  //   (2,3): crop 1 1.461; 0.008712 x 365.25 = 3.18206 ft/yr = 38.1847 in/yr
  //   (3,2): crop 2 3.469875; 0.0082764 x 365.25 = 3.02295 ft/yr = 36.2754 in/yr
  const std::string z = "      0.00";
  const std::string rule = " ____ ____ ____ ____ _________ _________ _________ _________ _________ _________ _________ "
                           "_________ _________";
  EXPECT_EQ(after_line(log, rule), std::string("    1    1    1    1") + "      0.46" + "      0.46" + z + z + z +
                                        z + "      0.91" + "      3.98" + "     47.73");
  EXPECT_EQ(after_line(log, rule, 2), std::string("    2    1    2    3") + z + "      1.46" + z + z + z + z +
                                           "      1.46" + "      3.18" + "     38.18");
  EXPECT_EQ(after_line(log, rule, 3), std::string("    3    1    3    2") + z + z + "      3.47" + z + z + z +
                                           "      3.47" + "      3.02" + "     36.28");
  EXPECT_EQ(after_line(log, rule, 4), "");
  // Totals: native 0.4566, crop 1 0.4566 + 1.461 = 1.9176, crop 2 3.4699, all 5.844.
  EXPECT_EQ(after_line(log, rule, 5), std::string("Total") + std::string(15, ' ') + "        0." + "        2." +
                                           "        3." + "        0." + "        0." + "        0." + "        6.");
}

// One crop, NPTS = 2 (one data record per match), two stress periods, 200 ft
// x 200 ft cells in two layers. Structure BETA stands twice in the CU list
// (j = 1 with SUBETSP 435.6, j = 3 with 871.2; SUBARSP 0); NOMATCH matches no
// CU structure. BETA's cells, A = 1.0 ac:
//   1: layer 2, (1,1), 0.25 ac, under a cell inactive in layer 1
//   2: layer 1, (1,2), 0.125 ac, constant head
//   3: layer 1, (2,1), 0.125 ac, inactive
//   4: layer 1, (2,2), 0.5 ac
// R = 435.6 / 43560 = 0.01 for j = 1 and 871.2 / 43560 = 0.02 for j = 3.
TEST(CropEt, StructureTwiceInTheCuListAndOneWithoutMatch) {
  EtModel s(2, 2, 2, 2);
  s.cell_sizes({200.0f, 200.0f}, {200.0f, 200.0f});
  s.m.grid.ibound(1, 1, 1) = 0;
  s.m.grid.ibound(1, 1, 2) = -1;
  s.m.grid.ibound(1, 2, 1) = 0;
  s.points({0.0f, 8.0f});
  s.zones({{"CROP", {}, {0.05f, 0.0f}}});
  s.crops({{{"BETA", {{2, 1, 1, 0.25f}, {1, 1, 2, 0.125f}, {1, 2, 1, 0.125f}, {1, 2, 2, 0.5f}}},
            {"NOMATCH", {{1, 2, 2, 0.1f}}}}});
  s.cu_ids({"BETA", "OTHER", "BETA"});
  s.potential(1, 1, 435.6f, 0.0f);
  s.potential(1, 3, 871.2f, 0.0f);
  std::vector<EtArrays> after(3);
  s.run([&](std::int32_t isp, const EtArrays& a) { after[isp] = a; });

  // Each match adds phi x R: (1,1) phi = 0.25 x 43560 / 40000 = 0.27225 ->
  // 0.0027225 + 0.005445 = 0.0081675; (2,2) phi = 0.5445 -> 0.005445 + 0.01089 = 0.016335.
  for (std::int32_t isp = 1; isp <= 2; ++isp) {
    const EtArrays& a = after[static_cast<std::size_t>(isp)];
    EXPECT_FLOAT_EQ(a.maxet(1, 1), 0.0081675f) << isp;
    EXPECT_FLOAT_EQ(a.maxet(2, 2), 0.016335f) << isp;
    EXPECT_EQ(a.maxet(1, 2), 0.0f) << isp;
    EXPECT_EQ(a.maxet(2, 1), 0.0f) << isp;
    EXPECT_EQ(a.exdp(1, 1), 0.0f) << isp;  // depth points only on cells active in layer 1
    EXPECT_EQ(a.exdp(2, 2), 8.0f) << isp;
    EXPECT_EQ(a.petm.extent(0), 0) << isp;
  }

  // Header count: ndm2 x (NPTS - 1) x NSP = 2 x 1 x 2 = 4 (NOMATCH included);
  // one rate record per match and stress period.
  EXPECT_EQ(s.lines("run.su1"),
            (std::vector<std::string>{"         2         4", "    0.0000    8.0000",
                                      " 0.1000E-01     1    1    1 BETA        ", " 0.2000E-01     1    1    1 BETA        ",
                                      " 0.1000E-01     2    1    1 BETA        ", " 0.2000E-01     2    1    1 BETA        "}));

  // Acreage file: C1 = 2 matches, C2 = 4 + 4 cells; BETA twice with all its
  // cells (whatever their status); NOMATCH not at all.
  std::vector<std::string> beta{"BETA        " "         4", "         2         1         1   0.25000",
                                "         1         1         2   0.12500", "         1         2         1   0.12500",
                                "         1         2         2   0.50000"};
  std::vector<std::string> ir1{"         2         8"};
  ir1.insert(ir1.end(), beta.begin(), beta.end());
  ir1.insert(ir1.end(), beta.begin(), beta.end());
  EXPECT_EQ(s.lines("run.ir1"), ir1);

  // Check file: the crop cells on inactive or constant-head cells, once per
  // match, in stress period 1 only.
  const auto chk = s.lines("run.chk");
  const std::string ch = std::string(" BETA        ") + "      2      1      1      2" + "   " + " CONSTANT HEAD";
  const std::string in = std::string(" BETA        ") + "      3      1      2      1" + "   " + " INACTIVE";
  const std::string heading = " STRUCTURE ID    CELL # LAYER  ROW   COLUMN    TYPE";
  EXPECT_EQ(after_line(chk, heading, 1), ch);
  EXPECT_EQ(after_line(chk, heading, 2), in);
  EXPECT_EQ(after_line(chk, heading, 3), ch);
  EXPECT_EQ(after_line(chk, heading, 4), in);
  EXPECT_EQ(std::count(chk.begin(), chk.end(), ch), 2);
  EXPECT_EQ(std::count(chk.begin(), chk.end(), in), 2);
  EXPECT_EQ(lines_with(chk, heading).size(), 1u);

  // IRMAVG.OUT: two headers in stress period 1 (BETA, NOMATCH); BETA's row
  // counter and running total go on across its two matches and start again
  // in stress period 2.
  //   n = 4: (2,2) of j = 3: R 0.02 x 365.25 = 7.305; PET 871.2 x 365.25 / 43560 = 7.305;
  //   a 0.5, A 1, 50 %, phi 54.45 %, Q 0.5 x 43560 x 0.02 = 435.6 -> 3.6525;
  //   T = 108.9 + 217.8 + 217.8 + 435.6 = 980.1 -> 980.1 x 365.25 / 43560 = 8.218125
  const auto irm = s.lines("IRMAVG.OUT");
  ASSERT_EQ(irm.size(), 4u + 4u + 4u + 4u);
  EXPECT_EQ(irm[4].substr(0, 25), "    1    1    1    1    1");
  EXPECT_EQ(irm[5].substr(0, 25), "    2    1    1    2    2");
  EXPECT_EQ(irm[6].substr(0, 25), "    3    1    1    1    1");
  EXPECT_EQ(irm[7], std::string("    4    1    1    2    2") + "     " + "BETA        " + "         7.3050" +
                        "         7.3050" + "         0.5000" + "         1.0000" + "        50.0000" +
                        "        54.4500" + "         3.6525" + "         8.2181");
  EXPECT_EQ(irm[8], "");
  EXPECT_EQ(irm[12].substr(0, 25), "    1    1    2    1    1");
  EXPECT_EQ(irm[15].substr(0, 25), "    4    1    2    2    2");
}

// Listing of a run of several stress periods: P ft3/day and P / 43560 x D
// acre-feet, D the days of month isp mod 12 (0 is December), February 28.25.
// Structure S has SUBETSP 1000 ft3/day; EMPTY has 500 but 0 acres in every
// crop record (TA = 0), so its share is 0 and P = 1000 in every stress period.
TEST(CropEt, PotentialEtPerMonthInTheListing) {
  EtModel s(1, 1, 14);
  s.points({0.0f, 6.0f});
  s.zones({{"CROP", {}, {0.05f, 0.0f}}});
  s.crops({{{"S", {{1, 1, 1, 0.2f}}}, {"EMPTY", {{1, 1, 1, 0.0f}}}}});
  s.cu_ids({"S", "EMPTY"});
  s.potential(1, 1, 1000.0f, 0.0f);
  s.potential(1, 2, 500.0f, 0.0f);
  EtArrays a;
  s.run([&](std::int32_t, const EtArrays& x) { a = x; });
  // E = 0.2 x 43560 / 10000 x 1000 / (0.2 x 43560) = 0.1; EMPTY adds 0.
  EXPECT_FLOAT_EQ(a.maxet(1, 1), 0.1f);
  const auto out = s.lines("run.out");
  EXPECT_EQ(lines_with(out, " POTENTIAL ET ON SUB-IRRIGATED CROP LANDS").size(), 14u);
  EXPECT_TRUE(lines_with(out, "ACRE-FT/YR").empty());
  EXPECT_EQ(after_line(out, " POTENTIAL ET ON SUB-IRRIGATED CROP LANDS"),
            std::string(40, ' ') + " CU. FEET PER DAY    ACRE-FT/MON     STR PER");
  const auto values = lines_with(out, "       1000.000");
  ASSERT_EQ(values.size(), 14u);
  struct Month {
    int isp;
    const char* af;  // 1000 / 43560 x days
  };
  for (const Month& m : {Month{1, "          0.712"},    // 31 days: 0.711662
                         Month{2, "          0.649"},    // 28.25: 0.648531
                         Month{4, "          0.689"},    // 30: 0.688705
                         Month{12, "          0.712"},   // December, 31
                         Month{14, "          0.649"}})  // 14 mod 12 = 2
    EXPECT_EQ(values[static_cast<std::size_t>(m.isp - 1)], kBlank42 + "       1000.000" + m.af +
                                                               (m.isp < 10 ? "         " : "        ") +
                                                               std::to_string(m.isp))
        << m.isp;
}

// One native cell (1,1) with fraction 1 and one crop cell (1,2) with phi =
// 0.5 on 43560 ft2 cells (363 ft x 120 ft); R = 871.2 / (0.5 x 43560) = 0.04,
// so E = 0.02; the crop zone's first rate is 0.02, so Phi = 1. Two stress
// periods, the MODFLOW-1998 form.
struct PointsCase {
  std::vector<float> etx, native, crop;
  float maxet_crop;                        // MAXET(1,2)
  std::vector<float> petm_native, petm_crop;  // PETM(s) at (1,1) and (1,2)
  std::vector<float> pxdp;                    // ETX(s + 1) / ETX(NPTS)
  float exdp;
  std::vector<std::string> su1;
};

TEST(CropEt, NumberOfFunctionPoints) {
  const std::string r1 = " 0.4000E-01     1    1    1 S           ", r2 = " 0.4000E-01     2    1    1 S           ";
  const PointsCase cases[] = {
      // NPTS = 1: no depth, no segment arrays, crops add nothing and write no records.
      {{6.0f}, {0.01f}, {0.02f}, 0.0f, {}, {}, {}, 0.0f, {"         1         0", "    6.0000"}},
      // NPTS = 2: one rate record per match (count 1 x 1 x 2 = 2).
      {{0.0f, 6.0f}, {0.01f, 0.0f}, {0.02f, 0.0f}, 0.02f, {}, {}, {}, 6.0f,
       {"         2         2", "    0.0000    6.0000", r1, r2}},
      // NPTS = 3: PETM native 0.005 / 0.01 = 0.5; crop 0.01 x 0.5 x 1 / 0.02 = 0.25;
      // the curve record Phi x 0.01.
      {{0.0f, 3.0f, 6.0f}, {0.01f, 0.005f, 0.0f}, {0.02f, 0.01f, 0.0f}, 0.02f, {0.5f}, {0.25f}, {0.5f}, 6.0f,
       {"         3         4", "    0.0000    3.0000    6.0000", r1, " 0.1000E-01     1    1    2", r2,
        " 0.1000E-01     2    1    2"}},
      // NPTS = 4: native 0.0075 / 0.01, 0.005 / 0.01; crop 0.015 x 0.5 / 0.02, 0.01 x 0.5 / 0.02.
      {{0.0f, 2.0f, 4.0f, 8.0f},
       {0.01f, 0.0075f, 0.005f, 0.0f},
       {0.02f, 0.015f, 0.01f, 0.0f},
       0.02f,
       {0.75f, 0.5f},
       {0.375f, 0.25f},
       {0.25f, 0.5f},  // 2 / 8, 4 / 8
       8.0f,
       {"         4         6", "    0.0000    2.0000    4.0000    8.0000", r1, " 0.1500E-01     1    1    2",
        " 0.1000E-01     1    1    3", r2, " 0.1500E-01     2    1    2", " 0.1000E-01     2    1    3"}},
  };
  for (const PointsCase& c : cases) {
    const auto npts = static_cast<std::int32_t>(c.etx.size());
    SCOPED_TRACE("NPTS = " + std::to_string(npts));
    EtModel s(1, 2, 2);
    s.cell_sizes({363.0f, 363.0f}, {120.0f});
    s.points(c.etx);
    s.zones({{"N", {"GRASS"}, c.native}, {"CROP", {}, c.crop}});
    s.vegetation({{"GRASS", {{1, 1, 1.0f}}}});
    s.crops({{{"S", {{1, 1, 2, 0.5f}}}}});
    s.cu_ids({"S"});
    s.potential(1, 1, 871.2f, 0.0f);
    EtArrays a;
    s.run([&](std::int32_t, const EtArrays& x) { a = x; });

    const std::int32_t nseg = std::max(npts - 2, 0);
    EXPECT_EQ(a.maxet(1, 1), c.native[0]);
    EXPECT_FLOAT_EQ(a.maxet(1, 2), c.maxet_crop);
    EXPECT_EQ(a.exdp(1, 1), c.exdp);
    EXPECT_EQ(a.exdp(1, 2), c.exdp);
    ASSERT_EQ(a.petm.extent(0), nseg);
    for (std::int32_t p = 1; p <= nseg; ++p) {
      EXPECT_FLOAT_EQ(a.petm(p, 1, 1), c.petm_native[static_cast<std::size_t>(p - 1)]) << p;
      EXPECT_FLOAT_EQ(a.petm(p, 1, 2), c.petm_crop[static_cast<std::size_t>(p - 1)]) << p;
      EXPECT_EQ(a.pxdp(p, 1, 1), c.pxdp[static_cast<std::size_t>(p - 1)]) << p;
    }
    EXPECT_EQ(s.lines("run.su1"), c.su1);
    // Rows of IRMAVG.OUT only when the function has a rate record.
    EXPECT_EQ(s.lines("IRMAVG.OUT").size(), 4u + (npts >= 2 ? 2u : 0u));
    // The acreage file does not depend on the points.
    EXPECT_EQ(s.lines("run.ir1"), (std::vector<std::string>{"         1         1", "S           " "         1",
                                                            "         1         1         2   0.50000"}));

    // ETS file: header with NPTS - 1 segments; stress period 1: flags,
    // surface, rate and depth (a control record and one row each), then a
    // PXDP and a PETM array per intermediate point; stress period 2: flags,
    // rate, and the segment arrays again.
    const auto ets = s.lines("run.ets");
    ASSERT_EQ(ets.size(), static_cast<std::size_t>(8 + 4 * nseg + 3 + 4 * nseg));
    EXPECT_EQ(ets[0], "         1        40         0" + std::string(9, ' ') + std::to_string(npts - 1));
    std::vector<std::string> arrays;
    for (int isp = 1; isp <= 2; ++isp)
      for (int p = 1; p <= nseg; ++p)
        for (const char* name : {" PXDP ARRAY ", " PETM ARRAY "})
          arrays.push_back(std::string("        19       1.0            (7f11.0)         2") + std::string(8, ' ') +
                           name + " " + std::to_string(p) + " STR PER " + "  " + std::to_string(isp));
    EXPECT_EQ(lines_with(ets, " ARRAY "), arrays);
  }
}

}  // namespace
}  // namespace varnock::testing
