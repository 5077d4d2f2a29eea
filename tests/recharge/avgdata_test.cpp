// The stress-period averaging on small hand-made models; expected rates are
// worked out by hand from 43560 ft3 per acre-foot and the month lengths
// (February 28.25 days).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "stage_fixture.hpp"

namespace varnock::testing {
namespace {

std::string row(const char* label, double rate, double volume, int isp) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s%15.2f%15.2f%10d", label, rate, volume, isp);
  return buf;
}

void expect_near_rel(double got, double want) { EXPECT_NEAR(got, want, std::fabs(want) * 2e-6 + 1e-6); }

TEST(AvgData, SamePartOfEachYearNotAContinuousRun) {
  // Years 1991-1992, months 11-12: November and December of both years,
  // 4 months and 122 days; January 1992 lies between them and is left out.
  StageModel s(2, 2, 1991, 1992);
  s.periods({{1991, 1992, 11, 12}});
  s.st.sw.irch = 1;
  s.structures({"S1"});
  s.cu(cu_slot::req, 1, 1991, 11, 10.0f);
  s.cu(cu_slot::req, 1, 1991, 12, 20.0f);
  s.cu(cu_slot::req, 1, 1992, 1, 1000.0f);
  s.cu(cu_slot::req, 1, 1992, 11, 30.0f);
  s.cu(cu_slot::req, 1, 1992, 12, 40.0f);
  s.average();
  const double rate = 43560.0 * 100.0 / 122.0;  // 35704.918
  expect_near_rel(s.av.avgcu(avg::req, 1, 1), rate);

  const auto out = s.lines("run.out");
  EXPECT_TRUE(has_line(out, "     1        1991         1992         11          12"));
  EXPECT_TRUE(has_line(out, "      2           2"));
  // A single stress period reports acre-feet per year (365.25 days).
  EXPECT_TRUE(has_line(out, "    STRESS PERIOD    1                   CUBIC FEET PER DAY   ACRE-FT/YR     STR PER"));
  EXPECT_TRUE(has_line(out, row("     CONSUMPTIVE USE REQUIREMENT          ", rate, rate * 365.25 / 43560.0, 1)));
  EXPECT_TRUE(has_line(out, "     CONSUMPTIVE USE MODEL TOTALS FOR STRESS PERIOD "));
  const auto cuavg = s.lines("CUAVG.OUT");
  ASSERT_FALSE(cuavg.empty());
  EXPECT_EQ(cuavg.back().substr(0, 32), "     1   S1             35704.92");
}

TEST(AvgData, PeriodTakesOnlyItsOwnYears) {
  // A two-year model with stress periods of 1991 only and 1992 only, months
  // 6-7 (61 days): each averages its own year's volumes (acre-feet).
  StageModel s(2, 2, 1991, 1992);
  s.periods({{1991, 1991, 6, 7}, {1992, 1992, 6, 7}});
  s.st.sw.irch = 1;
  s.structures({"S1"});
  s.cu(cu_slot::req, 1, 1991, 6, 10.0f);
  s.cu(cu_slot::req, 1, 1991, 7, 20.0f);
  s.cu(cu_slot::req, 1, 1992, 6, 300.0f);
  s.cu(cu_slot::req, 1, 1992, 7, 400.0f);
  s.average();
  expect_near_rel(s.av.avgcu(avg::req, 1, 1), 43560.0 * 30.0 / 61.0);   // 21422.95
  expect_near_rel(s.av.avgcu(avg::req, 2, 1), 43560.0 * 700.0 / 61.0);  // 499868.85
}

TEST(AvgData, MonthlyPeriodsUseTheirMonthsDays) {
  StageModel s(2, 2, 1991, 1991);
  s.st.sw.irch = 1;
  s.structures({"S1"});
  s.canals({{"S1", {{1, 1, 1, 100.0f, 1.0f}}}});
  s.cu(cu_slot::loss, 1, 1991, 2, 1.0f);
  s.cu(cu_slot::loss, 1, 1991, 4, 1.0f);
  s.average();
  expect_near_rel(s.av.avgcu(avg::loss, 2, 1), 43560.0 / 28.25);  // 1541.95: February is 28.25 days
  expect_near_rel(s.av.avgcu(avg::loss, 4, 1), 43560.0 / 30.0);
  EXPECT_EQ(s.av.avgcu(avg::loss, 3, 1), 0.0f);
  // Many stress periods: volumes per month of the stress period's end month.
  const auto out = s.lines("run.out");
  EXPECT_TRUE(has_line(out, "    STRESS PERIOD    2                   CUBIC FEET PER DAY   ACRE-FT/MON    STR PER"));
  EXPECT_TRUE(has_line(out, row("     CANAL AND DITCH LEAKAGE              ", 43560.0 / 28.25, 1.0, 2)));
}

TEST(AvgData, LeakageWithoutCanalMovesToNoGisValue) {
  StageModel s(2, 2, 2000, 2000);
  s.periods({{2000, 2000, 1, 1}, {2000, 2000, 2, 2}});
  s.st.sw.irch = 1;
  s.structures({"WITH CANAL", "NO CANAL", "NO LEAK"});
  s.canals({{"WITH CANAL", {{1, 1, 1, 10.0f, 1.0f}}}});
  s.cu_all(cu_slot::loss, 1, 31.0f);
  s.cu_all(cu_slot::loss, 2, 31.0f);
  s.average();
  const float rate = s.av.avgcu(avg::loss, 1, 1);
  expect_near_rel(rate, 43560.0);
  EXPECT_EQ(s.av.avgcu(avg::nogis, 1, 1), 0.0f);
  EXPECT_EQ(s.av.avgcu(avg::loss, 1, 2), 0.0f);
  EXPECT_EQ(s.av.avgcu(avg::nogis, 1, 2), rate);
  EXPECT_EQ(s.av.avgcu(avg::nogis, 1, 3), 0.0f);
  EXPECT_EQ(s.av.cusptot(avg::loss, 1), rate);
  EXPECT_EQ(s.av.cusptot(avg::nogis, 1), rate);
  // Counted once, on the check file of stress period 1 only.
  const auto chk = s.lines("run.chk");
  int count_lines = 0;
  for (const auto& l : chk)
    if (l.rfind(" STR. PER. ", 0) == 0) ++count_lines;
  EXPECT_EQ(count_lines, 1);
  EXPECT_TRUE(has_line(chk, " STR. PER.   1  NO. OF CU STRUC. W/CAN. LEAK. DATA, W/NO GIS DATA MATCH    1"));
  // CUAVG.OUT: leakage 0.00 under CANAL LEAKAGE, the rate under W/NO GIS.
  const auto cuavg = s.lines("CUAVG.OUT");
  bool seen = false;
  for (const auto& l : cuavg)
    if (l.rfind("     1   NO CANAL    ", 0) == 0) {
      seen = true;
      EXPECT_EQ(l.substr(21 + 2 * 11, 22), "       0.00   43560.00");
    }
  EXPECT_TRUE(seen);
}

TEST(AvgData, PeriodWithoutMonthsGivesZero) {
  // Months 11 to 2 select no calendar month: every average is 0, not a
  // division by zero.
  StageModel s(2, 2, 2000, 2001);
  s.periods({{2000, 2001, 11, 2}});
  s.st.sw.irch = 1;
  s.structures({"S1"});
  s.cu_all(cu_slot::req, 1, 5.0f);
  s.rim({}, {{"RIM", 3.0f}});
  s.average();
  EXPECT_EQ(s.av.avgcu(avg::req, 1, 1), 0.0f);
  EXPECT_EQ(s.av.rimavg(1, 1), 0.0f);
  EXPECT_EQ(s.text("CUAVG.OUT").find("NaN"), std::string::npos);
}

TEST(AvgData, SubIrrigatedCropShares) {
  // January: both crops need 1 acre-foot, areas 30 and 10 acres, deficit 5:
  // P = min(S, deficit) = S = 2 x 43560 / 31, shared 3:1.
  // February: no crop requirement (S <= 0.001) and a deficit of -1 acre-foot:
  // P = -43560 / 28.25 is added to the potential ET but not to the shares.
  StageModel s(2, 2, 2000, 2000);
  s.periods({{2000, 2000, 1, 2}});
  s.st.sw.isir = 2;
  s.st.sw.ipmp = 1;
  s.st.sw.irch = 1;
  s.structures({"S1"}, 2);
  s.cu(cu_slot::defs, 1, 2000, 1, 5.0f);
  s.cu(cu_slot::defs, 1, 2000, 2, -1.0f);
  for (std::int32_t mo = 1; mo <= 2; ++mo) {
    s.m.cu.sirarea(1, 1, 1, mo) = 30.0f;
    s.m.cu.sirarea(2, 1, 1, mo) = 10.0f;
  }
  s.m.cu.siriwr(1, 1, 1, 1) = 1.0f;
  s.m.cu.siriwr(2, 1, 1, 1) = 1.0f;
  s.average();
  const double days = 31.0 + 28.25;
  expect_near_rel(s.av.avgcu(avg::pet, 1, 1), (87120.0 - 43560.0) / days);
  expect_near_rel(s.av.subetsp(1, 1, 1), 0.75 * 87120.0 / days);
  expect_near_rel(s.av.subetsp(2, 1, 1), 0.25 * 87120.0 / days);
  // Areas: the months' sum over 12 x the structure's stored years.
  expect_near_rel(s.av.subarsp(1, 1, 1), 60.0 / 12.0);
  expect_near_rel(s.av.subarsp(2, 1, 1), 20.0 / 12.0);
  expect_near_rel(s.av.cusptot(avg::iwr1, 1), 87120.0 / days);
  // Two crops: the wide header and 10 + 2 + 1 + 2 values on the line.
  const auto cuavg = s.lines("CUAVG.OUT");
  EXPECT_TRUE(has_line(cuavg, "     VALUES ARE IN CUBIC FEET PER DAY"));
  ASSERT_FALSE(cuavg.empty());
  EXPECT_EQ(cuavg.back().size(), 21u + 15u * 11u);
}

TEST(AvgData, MiWellsInInactiveOrConstantHeadCells) {
  StageModel s(2, 2, 2000, 2000);
  s.st.sw.ipmp = 1;
  s.m.grid.ibound(1, 1, 2) = -1;
  s.m.grid.ibound(1, 2, 1) = 0;
  s.structures({"S1"});
  const auto table = [&](MiWells& w, std::vector<std::tuple<std::string, int, int, float>> wells) {
    w.nwells = static_cast<std::int32_t>(wells.size());
    w.nyears = 1;
    w.id.resize(w.nwells);
    w.rec.resize(5, w.nwells);
    w.dat.resize(w.nwells, 1, 13);
    for (std::int32_t i = 1; i <= w.nwells; ++i) {
      const auto& [id, row, col, v] = wells[static_cast<std::size_t>(i - 1)];
      w.id(i).assign(id);
      w.rec(1, i) = 1;
      w.rec(2, i) = 1;
      w.rec(3, i) = row;
      w.rec(4, i) = col;
      w.dat(i, 1, 1) = 2000.0f;
      for (int k = 2; k <= 13; ++k) w.dat(i, 1, k) = v;
    }
  };
  table(s.m.wells.mip, {{"W1", 1, 1, 10.0f}, {"W2", 1, 2, 5.0f}, {"W3", 2, 2, 0.0f}});
  table(s.m.wells.mii, {{"I1", 2, 1, 3.0f}});
  s.average();
  expect_near_rel(s.av.qmipav(1, 1), -43560.0 * 10.0 / 31.0);
  for (std::int32_t isp = 1; isp <= 12; ++isp) {
    EXPECT_EQ(s.av.qmipav(isp, 2), 0.0f);
    EXPECT_EQ(s.av.qmiiav(isp, 1), 0.0f);
    EXPECT_EQ(s.av.nmiact(isp), 1);
    EXPECT_EQ(s.av.qmitot(1, isp), s.av.qmipav(isp, 1));
  }
  // Listed once each, with the rate they lost; the log warns once.
  const auto chk = s.lines("run.chk");
  int listed = 0;
  for (const auto& l : chk)
    if (l.rfind("  W2  ", 0) == 0 || l.rfind("  I1  ", 0) == 0) ++listed;
  EXPECT_EQ(listed, 2);
  EXPECT_TRUE(has_line(chk, "  W2             1      1      2        -7025.81"));
  EXPECT_TRUE(has_line(chk, "  I1             1      2      1         4215.48"));
  const std::string log = s.text("run.log");
  const std::string warning = " Avgdata; Warning Some MUNICIPAL AND INDUSTRIAL WELLS";
  EXPECT_NE(log.find(warning), std::string::npos);
  EXPECT_EQ(log.find(warning), log.rfind(warning));
  const auto mi = s.lines("MIAVG.OUT");
  EXPECT_TRUE(has_line(mi, "  W2            1        1      1    2   0.0000000E+00"));
}

}  // namespace
}  // namespace varnock::testing
