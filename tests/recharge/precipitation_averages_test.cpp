// The gridded precipitation methods: kriged grids with land-use factors and
// sand dunes, the orographic method, and the land-use adjusted kriged grids
// passed through the scratch file. Expected values are worked by hand.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <sstream>

#include "recharge/precipitation_recharge.hpp"
#include "stage_fixture.hpp"
#include "textio/stop.hpp"

namespace varnock::testing {
namespace {

void expect_near_rel(double got, double want) { EXPECT_NEAR(got, want, std::fabs(want) * 3e-6 + 1e-9); }

// Kriged grids of the run's years: value(record, i, j).
template <class F>
void kriged(StageModel& s, F value) {
  KrigedPpt& k = s.m.precip.kriged;
  k.nrow = s.st.nrow;
  k.ncol = s.st.ncol;
  k.krgyrs.clear();
  k.grids.clear();
  for (std::int32_t y = s.st.ctl.iyrbeg; y <= s.st.ctl.iyrend; ++y) {
    k.krgyrs.push_back(y);
    for (std::int32_t mo = 1; mo <= 12; ++mo) {
      const auto rec = static_cast<std::int32_t>(k.grids.size()) + 1;
      std::vector<float> g(static_cast<std::size_t>(k.nrow * k.ncol));
      for (std::int32_t j = 1; j <= k.ncol; ++j)
        for (std::int32_t i = 1; i <= k.nrow; ++i)
          g[static_cast<std::size_t>(i - 1 + k.nrow * (j - 1))] = value(rec, i, j);
      k.grids.push_back(std::move(g));
    }
  }
  k.nrec = static_cast<std::int32_t>(k.grids.size());
}

void land_factors(StageModel& s, float irr, float non, float sand) {
  s.st.ctl.pfirr.fill(irr);
  s.st.ctl.pfnon.fill(non);
  s.st.ctl.pfsand.fill(sand);
}

TEST(PptAve2, LandUseFactorsSandDunesAndMissingData) {
  // January, 1.24 inches everywhere but cell (2,2), which has no data in any
  // month: x = 1.24 / 31 / 12 ft/day. Factors: irrigated 0.5, non-irrigated
  // 0.25, sand 1.0. Sand: 80 acres at (1,1) -> f = 0.5, 400 acres at (1,2) -> f = 1.
  StageModel s(2, 2, 2000, 2000);
  s.st.sw.ippt = 2;
  s.st.sw.isand = 1;
  s.m.grid.rchfac(2, 1) = 2.0f;
  s.m.grid.rchfac(2, 2) = 3.0f;
  land_factors(s, 0.5f, 0.25f, 1.0f);
  kriged(s, [](std::int32_t rec, std::int32_t i, std::int32_t j) {
    if (i == 2 && j == 2) return -1.0f;
    return rec == 1 ? 1.24f : 0.0f;
  });
  SandCells& sand = s.m.precip.sand;
  sand.nsand = 2;
  sand.sandrow = {1, 1};
  sand.sandcol = {1, 2};
  sand.sandac = {80.0f, 400.0f};
  s.structures({"S1"});
  allocate_averages(s.av, s.st, s.m);
  pptave2(s.u, s.st, 1, s.m, s.av);
  const double x = 1.24 / 31.0 / 12.0;
  expect_near_rel(s.av.kpi(1, 1, 1), 0.75 * x);
  expect_near_rel(s.av.kpn(1, 1, 1), 0.625 * x);
  expect_near_rel(s.av.kpi(1, 2, 1), x);  // only the sand factor applies
  expect_near_rel(s.av.kpn(1, 2, 1), x);
  expect_near_rel(s.av.kpi(2, 1, 1), 0.5 * x);
  expect_near_rel(s.av.kpn(2, 1, 1), 0.25 * x * 2.0);  // the recharge factor on non-irrigated land only
  EXPECT_EQ(s.av.kpi(2, 2, 1), -1.0f);
  EXPECT_EQ(s.av.kpn(2, 2, 1), -3.0f);

  // Report: 3 cells with data; the mean divides by count + 1.
  const double mean_i = (0.75 + 1.0 + 0.5) * x / 4.0, mean_n = (0.625 + 1.0 + 0.5) * x / 4.0;
  const double in_yr = 365.25 * 12.0;
  const auto report = [&](const std::vector<std::string>& lines, const std::string& label, std::vector<double> want) {
    for (const auto& l : lines) {
      if (l.rfind(label + "     1    -1    -1", 0) != 0) continue;
      std::istringstream in(l.substr(label.size() + 18));
      for (const double w : want) {
        double v = 0;
        ASSERT_TRUE(in >> v) << l;
        EXPECT_NEAR(v, w, 1.5e-5) << l;
      }
      return;
    }
    ADD_FAILURE() << "no " << label << " line";
  };
  const auto out = s.lines("run.out");
  report(out, "   Ave", {mean_i, mean_i * in_yr, mean_n, mean_n * in_yr});
  report(out, "   Min", {0.5 * x, 0.5 * x * in_yr, 0.5 * x, 0.5 * x * in_yr});
  report(out, "   Max", {x, x * in_yr, x, x * in_yr});
  report(s.lines("run.log"), "   Max", {x, x * in_yr, x, x * in_yr});
  EXPECT_TRUE(has_line(out, "           Special Area (e.g. Sand Dunes) =     2 Cells or       480. acres"));
}

TEST(PptAve2, NoDataMonthRestartsTheSums) {
  // January to March, cell (1,1): 1.24, 0 (no data), 3.1 inches. The zero
  // in February marks the cell (D = 1, sums -1) and March adds to the mark.
  StageModel s(1, 1, 2000, 2000);
  s.periods({{2000, 2000, 1, 3}});
  s.st.sw.ippt = 2;
  land_factors(s, 0.5f, 0.25f, 1.0f);
  kriged(s, [](std::int32_t rec, std::int32_t, std::int32_t) { return rec == 1 ? 1.24f : rec == 3 ? 3.1f : 0.0f; });
  s.structures({"S1"});
  allocate_averages(s.av, s.st, s.m);
  pptave2(s.u, s.st, 1, s.m, s.av);
  expect_near_rel(s.av.kpi(1, 1, 1), (-1.0 + 0.5 * 3.1 / 12.0) / 32.0);
  expect_near_rel(s.av.kpn(1, 1, 1), (-1.0 + 0.25 * 3.1 / 12.0) / 32.0);
}

TEST(PptAve2, YearMissingFromTheKrigedYearsStops) {
  StageModel s(1, 1, 2000, 2001);
  s.st.sw.ippt = 2;
  kriged(s, [](std::int32_t, std::int32_t, std::int32_t) { return 1.0f; });
  s.m.precip.kriged.krgyrs = {2000, 2003};  // 2001 is not in the file
  s.structures({"S1"});
  allocate_averages(s.av, s.st, s.m);
  pptave2(s.u, s.st, 12, s.m, s.av);
  EXPECT_THROW(pptave2(s.u, s.st, 13, s.m, s.av), RunStop);
  const auto log = s.lines("run.log");
  EXPECT_TRUE(has_line(log, "   PptAve2; Problem with array"));
  EXPECT_TRUE(has_line(log, "   PptAve2; 2003 2001 2001"));
  EXPECT_TRUE(has_line(log, " Stopped in PptAve2"));
}

TEST(PptAve2, NothingToAverageWithoutRecharge) {
  // Pumping only: the kriged grids were never read (they are read for
  // recharge), so the gridded averaging does not run and nothing stops.
  StageModel s(1, 1, 2000, 2000);
  s.st.sw.ipmp = 1;
  for (const std::int32_t ippt : {2, 3, 4}) {
    s.st.sw.ippt = ippt;
    s.structures({"S1"});
    EXPECT_NO_THROW(s.average()) << ippt;
  }
  EXPECT_EQ(s.text("run.out").find("Krigged"), std::string::npos);
}

TEST(PptRch2, IrrigatedZonesTakeKpiOthersKpn) {
  StageModel s(1, 2, 2000, 2000);
  s.periods({{2000, 2000, 1, 1}});
  s.st.sw.irch = 1;
  s.st.sw.ippt = 2;
  land_factors(s, 0.5f, 0.25f, 1.0f);
  kriged(s, [](std::int32_t rec, std::int32_t, std::int32_t) { return rec == 1 ? 1.24f : 0.0f; });
  s.structures({"S1"});
  PrecipZones& z = s.m.precip.zones;
  z.nch = 2;
  z.pzname.resize(3, 2);
  z.pztot.resize(3, 2);
  z.pzirr.resize(2);
  z.pzirr(1) = 1;
  z.pztot(1, 1) = z.pztot(1, 2) = 1.0f;
  z.npcl = 2;
  z.pzcel.resize(5, 2);
  const float cells[2][4] = {{1, 1, 1, 10}, {1, 1, 2, 20}};
  for (std::int32_t c = 1; c <= 2; ++c)
    for (std::int32_t f = 1; f <= 4; ++f) z.pzcel(f, c) = cells[c - 1][f - 1];
  s.run_recharge();
  const double x = 1.24 / 31.0 / 12.0;
  expect_near_rel(s.first_arrays.rchppt(1, 1), 10.0 * 43560.0 * 0.5 * x / 1.0e4);
  expect_near_rel(s.first_arrays.rchppt(1, 2), 20.0 * 43560.0 * 0.25 * x / 1.0e4);
  expect_near_rel(s.totals[0].ppt, 43560.0 * x * (5.0 + 5.0));
  // Acre-feet per year: irrigated 10 x 0.5x x 365.25 = 1.8260...
  char want[80];
  std::snprintf(want, sizeof want, "           PPt Recharge Irrigated     = %10.2f", 10.0 * 0.5 * x * 365.25);
  EXPECT_TRUE(has_line(s.lines("run.log"), want)) << want;
}

// Precipitation zones of (HUC, county), irrigated or not, with their cells
// (row, column, acres) on layer 1, zone by zone.
struct Zone {
  const char* huc;
  const char* county;
  std::int32_t irrigated;
  std::vector<std::array<float, 3>> cells;
};
void precip_zones(StageModel& s, const std::vector<Zone>& zs) {
  PrecipZones& z = s.m.precip.zones;
  z.nch = static_cast<std::int32_t>(zs.size());
  z.pzname.resize(3, z.nch);
  z.pztot.resize(3, z.nch);
  z.pzirr.resize(z.nch);
  z.npcl = 0;
  for (const Zone& zone : zs) z.npcl += static_cast<std::int32_t>(zone.cells.size());
  z.pzcel.resize(5, z.npcl);
  std::int32_t c = 0;
  for (std::int32_t r = 1; r <= z.nch; ++r) {
    const Zone& zone = zs[static_cast<std::size_t>(r - 1)];
    z.pzname(1, r).assign(zone.huc);
    z.pzname(2, r).assign(zone.county);
    z.pzirr(r) = zone.irrigated;
    z.pztot(1, r) = static_cast<float>(zone.cells.size());
    for (const auto& [row, col, acres] : zone.cells) {
      ++c;
      z.pzcel(1, c) = 1.0f;
      z.pzcel(2, c) = row;
      z.pzcel(3, c) = col;
      z.pzcel(4, c) = acres;
      z.pzcel(5, c) = 1.0f;
    }
  }
}

// One county/HUC station of each land kind for (county, HUC), with the same
// depth (inches) in every month of the run's single year.
void county_huc_stations(StageModel& s, const char* county, const char* huc, float irrigated, float other) {
  s.st.dims.nchp = 1;
  CountyHucPpt& p = s.m.precip.countyhuc;
  for (auto* ids : {&p.ppiid, &p.ppnid}) {
    ids->resize(2, 1);
    (*ids)(1, 1).assign(county);
    (*ids)(2, 1).assign(huc);
  }
  p.ppidat.resize(13, 1);
  p.ppndat.resize(13, 1);
  p.ppidat(1, 1) = p.ppndat(1, 1) = static_cast<float>(s.st.ctl.iyrbeg);
  for (std::int32_t mo = 2; mo <= 13; ++mo) {
    p.ppidat(mo, 1) = irrigated;
    p.ppndat(mo, 1) = other;
  }
}

// County/HUC (Ippt = 1) and kriged (Ippt = 2) precipitation reach only the
// active cells of a zone: an irrigated zone of 10 acres per cell and a
// non-irrigated one of 30 acres per cell, each over an active, an inactive
// and a constant-head cell. January; rates P in ft/day:
//   Ippt 1: irrigated 1.2 in -> 1.2 / 12 / 31, non-irrigated 2.4 / 12 / 31;
//   Ippt 2: 1.24 in -> x = 1.24 / 31 / 12, times 0.5 (irrigated) or 0.25.
// An active cell gets acres x 43,560 x P ft3/day over 10,000 ft2.
struct ActiveCase {
  std::int32_t ippt;
  double irrigated, other;  // P, ft/day
};
std::ostream& operator<<(std::ostream& o, const ActiveCase& c) { return o << "Ippt " << c.ippt; }

class ZonePrecipitationOnInactiveCells : public ::testing::TestWithParam<ActiveCase> {};

TEST_P(ZonePrecipitationOnInactiveCells, OnlyActiveCellsReceiveIt) {
  const ActiveCase c = GetParam();
  StageModel s(2, 3, 2000, 2000);
  s.periods({{2000, 2000, 1, 1}});
  s.st.sw.irch = 1;
  s.st.sw.ippt = c.ippt;
  for (const std::int32_t row : {1, 2}) {
    s.m.grid.ibound(1, row, 2) = 0;
    s.m.grid.ibound(1, row, 3) = -1;
  }
  land_factors(s, 0.5f, 0.25f, 1.0f);
  kriged(s, [](std::int32_t rec, std::int32_t, std::int32_t) { return rec == 1 ? 1.24f : 0.0f; });
  county_huc_stations(s, "ADA", "H1", 1.2f, 2.4f);
  s.structures({"S1"});
  precip_zones(s, {{"H1", "ADA", 1, {{1, 1, 10}, {1, 2, 10}, {1, 3, 10}}},
                   {"H1", "ADA", 0, {{2, 1, 30}, {2, 2, 30}, {2, 3, 30}}}});
  s.run_recharge();
  const RechargeArrays& a = s.first_arrays;
  expect_near_rel(a.rchppt(1, 1), 10.0 * 43560.0 * c.irrigated / 1.0e4);
  expect_near_rel(a.rchppt(2, 1), 30.0 * 43560.0 * c.other / 1.0e4);
  for (const std::int32_t row : {1, 2})
    for (const std::int32_t col : {2, 3}) EXPECT_EQ(a.rchppt(row, col), 0.0f) << row << "," << col;
  expect_near_rel(s.totals[0].ppt, 43560.0 * (10.0 * c.irrigated + 30.0 * c.other));
}

INSTANTIATE_TEST_SUITE_P(
    PptRch, ZonePrecipitationOnInactiveCells,
    ::testing::Values(ActiveCase{1, 1.2 / 12.0 / 31.0, 2.4 / 12.0 / 31.0},            // 0.140516, 1.264645 ft/day
                      ActiveCase{2, 0.5 * 1.24 / 31.0 / 12.0, 0.25 * 1.24 / 31.0 / 12.0}));  // 0.0726, 0.1089 ft/day

// Orographic inputs: two stations; cell (1,1) weighs them 0.5 / 0.5, cell
// (1,2) takes station 1 alone. Station 1 records m + 12 (y - 2000) inches,
// station 2 twice that. Irrigated-land grid 0.8, non-irrigated 0.3.
void orographic(StageModel& s) {
  OrographicPpt& o = s.m.precip.oro;
  const std::int32_t nrow = s.st.nrow, ncol = s.st.ncol;
  o.nsta = 2;
  o.orwgt.resize(nrow, ncol, 2);
  o.orland.resize(nrow, ncol, 3);
  for (std::int32_t i = 1; i <= nrow; ++i)
    for (std::int32_t j = 1; j <= ncol; ++j) {
      o.orwgt(i, j, 1) = j == 1 ? 0.5f : 1.0f;
      o.orwgt(i, j, 2) = j == 1 ? 0.5f : 0.0f;
      o.orland(i, j, 1) = 0.8f;
      o.orland(i, j, 2) = 0.3f;
    }
  o.first_year = s.st.ctl.iyrbeg;
  o.last_year = s.st.ctl.iyrend;
  o.nrec = 12 * (o.last_year - o.first_year + 1);
  o.orppt.clear();
  for (std::int32_t n = 1; n <= o.nrec; ++n) {
    o.orppt.push_back(static_cast<float>(n));
    o.orppt.push_back(2.0f * static_cast<float>(n));
  }
  o.cellarea = 1.0e4f;
}

TEST(PptAve3X, MonthsAveragedOverEverySimulationYear) {
  // May (irrigated plane, 0.8) of 2000 and 2001: station 1 has 5 and 17.
  // Cell (1,1): p = 1.5 x s1 -> r = p x 0.8 / 12 = 0.5 and 1.7; / (31 + 31).
  // Cell (1,2): p = s1, recharge factor 2 -> r = s1 x 0.8 / 12 x 2.
  // October (0.3): p(1,1) = 1.5 x 10 and 1.5 x 22.
  StageModel s(1, 2, 2000, 2001);
  s.st.sw.ippt = 3;
  s.m.grid.rchfac(1, 2) = 2.0f;
  orographic(s);
  s.structures({"S1"});
  allocate_averages(s.av, s.st, s.m);
  for (std::int32_t isp = 1; isp <= s.st.nsp; ++isp) pptave3x(s.u, s.st, isp, s.m, s.av);
  RechargeArrays a;
  a.resize(1, 2);
  const float may_total = pptrch3(5, s.av, a.rchppt);
  expect_near_rel(a.rchppt(1, 1), (0.5 + 1.7) / 62.0);
  expect_near_rel(a.rchppt(1, 2), (5.0 + 17.0) * 0.8 / 12.0 * 2.0 / 62.0);
  expect_near_rel(may_total, 1.0e4 * ((0.5 + 1.7) + 22.0 * 0.8 / 6.0) / 62.0);
  pptrch3(10, s.av, a.rchppt);
  expect_near_rel(a.rchppt(1, 1), 1.5 * (10.0 + 22.0) * 0.3 / 12.0 / 62.0);
  // 24 monthly stress periods, 12 distinct month ranges.
  EXPECT_EQ(s.av.orog.grids.size(), 12u);
  EXPECT_EQ(s.av.orog.grid_of[4], s.av.orog.grid_of[16]);
}

TEST(PptAve3X, SameGridsWithoutReuseAndForAnyThreadCount) {
  StageModel s(37, 23, 2000, 2002);
  s.st.sw.ippt = 3;
  orographic(s);
  // Irregular weights and a recharge-factor map so every cell differs.
  OrographicPpt& o = s.m.precip.oro;
  for (std::int32_t i = 1; i <= 37; ++i)
    for (std::int32_t j = 1; j <= 23; ++j) {
      o.orwgt(i, j, 1) = 0.1f + 0.013f * static_cast<float>((i * 7 + j * 3) % 29);
      o.orwgt(i, j, 2) = 0.05f * static_cast<float>((i + 2 * j) % 11);
      s.m.grid.rchfac(i, j) = 0.5f + 0.1f * static_cast<float>((i * j) % 7);
    }
  s.m.grid.ibound(1, 3, 4) = 0;
  s.structures({"S1"});
  const auto run = [&](int threads, bool reuse) {
    omp_set_num_threads(threads);
    Averages av;
    allocate_averages(av, s.st, s.m);
    std::vector<std::vector<float>> grids;
    std::vector<float> totals;
    for (std::int32_t isp = 1; isp <= s.st.nsp; ++isp) {
      pptave3x(s.u, s.st, isp, s.m, av, reuse);
      RechargeArrays a;
      a.resize(37, 23);
      totals.push_back(pptrch3(isp, av, a.rchppt));
      grids.emplace_back(a.rchppt.data(), a.rchppt.data() + a.rchppt.size());
    }
    return std::make_pair(grids, totals);
  };
  const auto one = run(1, true);
  const auto two = run(2, true);
  const auto uncached = run(2, false);
  omp_set_num_threads(omp_get_num_procs());
  EXPECT_EQ(one, two);
  EXPECT_EQ(one, uncached);
  EXPECT_EQ(one.first[3][(3 - 1) + 37 * (4 - 1)], 0.0f);  // the inactive cell
}

// Unit 103 of the adjusted kriged grids: header, then per month a record
// with month and year and NROW rows; every value of a month is `value(m, y)`.
std::string pluvix_file(std::int32_t nrow, std::int32_t ncol, std::int32_t y0, std::int32_t y1,
                        float (*value)(std::int32_t, std::int32_t)) {
  std::ostringstream f;
  f << "# adjusted kriged precipitation\n1 " << y0 << " 12 " << y1 << "\n";
  for (std::int32_t y = y0; y <= y1; ++y)
    for (std::int32_t mo = 1; mo <= 12; ++mo) {
      f << mo << " " << y << "\n";
      for (std::int32_t i = 0; i < nrow; ++i) {
        for (std::int32_t j = 0; j < ncol; ++j) f << " " << value(mo, y);
        f << "\n";
      }
    }
  return f.str();
}

TEST(PptAve4, ConsecutiveMonthsThroughTheScratchFile) {
  // One stress period from November 1990 to February 1991: four consecutive
  // months (the other methods would take months 11 to 2 of each year, none).
  // Values are the month number: (11 + 12 + 1 + 2) / 12 / (30 + 31 + 31 + 28.25).
  StageModel s(2, 3, 1990, 1991);
  s.periods({{1990, 1991, 11, 2}});
  s.st.sw.irch = 1;
  s.st.sw.ippt = 4;
  s.m.grid.rchfac(2, 3) = 0.5f;
  s.m.grid.ibound(1, 1, 1) = 0;
  write_file("pluvix.dat", pluvix_file(2, 3, 1990, 1991, [](std::int32_t mo, std::int32_t) { return float(mo); }));
  ASSERT_TRUE(s.u.open_old(unit::kriged_ppt, "pluvix.dat"));
  ASSERT_TRUE(s.u.open_new(unit::pluvix_scratch, "fort.163"));
  s.structures({"S1"});
  s.run_recharge();
  const double v = 26.0 / 12.0 / 120.25;
  const RechargeArrays& a = s.first_arrays;
  expect_near_rel(a.rchppt(1, 1), v);
  expect_near_rel(a.rchppt(2, 3), 0.5 * v);
  // The volume counts the active cells only: 4 x v + 0.5 v, 10,000 ft2 each.
  expect_near_rel(s.totals[0].ppt, 1.0e4 * 4.5 * v);
  const auto scratch = lines_of(read_file("fort.163"));
  ASSERT_EQ(scratch.size(), 3u);
  EXPECT_EQ(scratch[0], " 1");
  const auto log = s.lines("run.log");
  EXPECT_TRUE(has_line(log, "    11-1990"));
  EXPECT_TRUE(has_line(log, "     2-1991"));
}

TEST(PptAve4, MonthMismatchIsReportedAndTheRunGoesOn) {
  // The file's months are labelled one month late: the first record read is
  // "12 1990" where the stress period begins in November 1990.
  StageModel s(1, 1, 1990, 1991);
  s.periods({{1990, 1991, 11, 2}});
  s.st.sw.irch = 1;
  s.st.sw.ippt = 4;
  std::string text = pluvix_file(1, 1, 1990, 1991, [](std::int32_t, std::int32_t) { return 1.0f; });
  text.replace(text.find("11 1990"), 7, "12 1990");
  write_file("pluvix.dat", text);
  ASSERT_TRUE(s.u.open_old(unit::kriged_ppt, "pluvix.dat"));
  ASSERT_TRUE(s.u.open_new(unit::pluvix_scratch, "fort.163"));
  s.structures({"S1"});
  s.average();
  const auto out = s.lines("run.out");
  EXPECT_TRUE(has_line(out, "Beg. Month   Beg. Month   Beg. Year    Beg. Year-----------|------------|------------|-------------"));
  EXPECT_TRUE(has_line(out, "    12          11            1990        1990"));
}

TEST(PptAve4, ScratchStartingAtAnotherStressPeriodStops) {
  StageModel s(1, 2, 1990, 1990);
  s.periods({{1990, 1990, 1, 1}});
  s.st.sw.irch = 1;
  s.st.sw.ippt = 4;
  s.structures({"S1"});
  write_file("fort.163", " 2\n 0.5 0.5\n");
  ASSERT_TRUE(s.u.open_old(unit::pluvix_scratch, "fort.163"));
  allocate_averages(s.av, s.st, s.m);
  Recharge r(s.u, s.st, s.m, s.av);
  const std::string screen = expect_stop(s, [&] { r.run(1); });
  const std::string message =
      "### Error in RECHARGE Subroutine:\nSP mismatch between Ppt4 scratch file and recharge' routine SP "
      "counter.\nPpt4 scratch file at SP:  2Recharge routine at SP:  1\n";
  EXPECT_NE(screen.find(message + message), std::string::npos) << screen;
}

}  // namespace
}  // namespace varnock::testing
