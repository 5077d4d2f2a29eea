// The constant boundary flux on small hand-made models. A region's yearly
// flux of F acre-feet is F x 43560 / 365.25 ft3/day; 1000 af/yr over four
// cells is 250 x 43560 / 365.25 = 29815.195 ft3/day each.
#include <gtest/gtest.h>

#include <sstream>

#include "pump_fixture.hpp"

namespace varnock::testing {
namespace {

struct BoundaryCell {
  std::int32_t lay, row, col;
  float cond;
  std::string dir;
};

// Boundary flux on: regions with their yearly rates by layer (1..5), and the
// boundary cells as the reader keeps them.
void boundary(PumpModel& s, std::int32_t ibfdist, const std::vector<std::pair<std::string, std::array<float, 5>>>& regions,
              const std::vector<BoundaryCell>& cells) {
  s.st.sw.ibflx = static_cast<std::int32_t>(regions.size());
  s.st.ibfdist = ibfdist;
  s.st.ctl.nbfreg = s.st.sw.ibflx;
  s.st.ctl.bfdir.clear();
  s.st.ctl.bfrate.clear();
  for (const auto& [name, rate] : regions) {
    s.st.ctl.bfdir.emplace_back(name);
    s.st.ctl.bfrate.push_back(rate);
  }
  BoundaryCells& b = s.m.rimflux.boundary;
  b.mxbnd = static_cast<std::int32_t>(cells.size());
  for (auto* a : {&b.bflay, &b.bfrow, &b.bfcol}) a->resize(b.mxbnd);
  b.bfval.resize(b.mxbnd);
  b.bfcond.resize(b.mxbnd);
  b.bfcdir.resize(b.mxbnd);
  for (std::int32_t i = 1; i <= b.mxbnd; ++i) {
    const BoundaryCell& c = cells[static_cast<std::size_t>(i - 1)];
    b.bflay(i) = c.lay;
    b.bfrow(i) = c.row;
    b.bfcol(i) = c.col;
    b.bfcond(i) = c.cond;
    b.bfcdir(i).assign(c.dir);
  }
}

// The Con_Flux records of the well file: (layer, row, column, rate text).
std::vector<std::string> flux_records(const std::vector<std::string>& wel) {
  std::vector<std::string> r;
  for (const auto& l : wel)
    if (l.size() >= 49 && l.substr(41, 8) == "Con_Flux") r.push_back(l.substr(0, 40));
  return r;
}

std::string record(std::int32_t lay, std::int32_t row, std::int32_t col, const std::string& rate) {
  char b[64];
  std::snprintf(b, sizeof b, "%10d%10d%10d%10s", lay, row, col, rate.c_str());
  return b;
}

TEST(Bflux, EqualSharesPerCellAndTheReport) {
  PumpModel s(3, 3, 2000, 2000);
  s.periods({{2000, 2000, 1, 12}});
  s.m.grid.ibound(1, 3, 3) = -1;  // a constant-head boundary cell is counted
  boundary(s, 0, {{"North", {1000.0f, 0, 0, 0, 0}}},
           {{1, 1, 1, 7.0f, "North"}, {1, 1, 2, 1.0f, "North"}, {1, 2, 3, 9.0f, "North"}, {1, 3, 3, 2.0f, "North"}});
  s.structures({"S1"});
  s.run_pumping();
  const auto wel = s.lines("run.wel");
  // Four counted cells: 29815.20 each, whatever their conductance.
  EXPECT_EQ(flux_records(wel), (std::vector<std::string>{record(1, 1, 1, "  29815.20"), record(1, 1, 2, "  29815.20"),
                                                          record(1, 2, 3, "  29815.20"), record(1, 3, 3, "  29815.20")}));
  // MXACTW and ITMP count them.
  EXPECT_EQ(wel[0], "         4        40");
  EXPECT_EQ(wel[1], "         4                    STRESS PERIOD     1");
  const auto log = s.lines("run.log");
  // One stress period: acre-feet per year, factor 1.
  EXPECT_TRUE(has_line(log, "  Bflux; Constant Boundary Flux af/yr"));
  EXPECT_TRUE(has_line(log, "   1 North          1000.     1000."));
  EXPECT_TRUE(has_line(log, "   2 Total          1000.     1000."));
  EXPECT_TRUE(has_line(log, "  Sum by cell (Blfowx) =      1000."));
  EXPECT_TRUE(has_line(log, "  Bflux; # of nonzero constant flux boundaries (mxbndX) =     4 of     4"));
  // The cell-count table of the equal-share method.
  EXPECT_TRUE(has_line(log, "  Bflux; Number of Cells by layer & direction"));
  EXPECT_TRUE(has_line(log, "         1         4"));
  EXPECT_TRUE(has_line(s.lines("run.out"), "   1 North          1000.     1000."));
}

// Shares by conductance: 1 and 3 take a quarter and three quarters of 400
// af/yr (100 and 300: 11926.08 and 35778.23 ft3/day); Ibfdist 2 weighs the
// same way without the conductance table.
TEST(Bflux, ConductanceShares) {
  for (const std::int32_t ibfdist : {1, 2}) {
    SCOPED_TRACE(ibfdist);
    PumpModel s(2, 2, 2000, 2000);
    s.periods({{2000, 2000, 1, 12}});
    boundary(s, ibfdist, {{"East", {400.0f, 0, 0, 0, 0}}}, {{1, 1, 2, 1.0f, "East"}, {1, 2, 2, 3.0f, "East"}});
    s.structures({"S1"});
    s.run_pumping();
    EXPECT_EQ(flux_records(s.lines("run.wel")),
              (std::vector<std::string>{record(1, 1, 2, "  11926.08"), record(1, 2, 2, "  35778.23")}));
    const auto log = s.lines("run.log");
    EXPECT_EQ(has_line(log, "  Bflux; Conductance by layer & direction"), ibfdist == 1);
    EXPECT_EQ(has_line(log, "         1             4."), ibfdist == 1);
  }
}

// Cells that take no share: a second region of the same name (every cell
// matches the first), an inactive cell, a layer of 0, a layer whose region
// has no counted cell (its rate is lost and the report shows 0), and a
// negative rate (outflow, still listed).
TEST(Bflux, CellsWithoutShareAndNegativeRates) {
  PumpModel s(2, 3, 2000, 2000);
  s.layers(2);
  s.periods({{2000, 2000, 1, 12}});
  s.m.grid.ibound(1, 2, 3) = 0;
  boundary(s, 0, {{"West", {-365.25f, 500.0f, 0, 0, 0}}, {"West", {800.0f, 0, 0, 0, 0}}},
           {{1, 1, 1, 1.0f, "West"}, {1, 2, 3, 1.0f, "West"}, {0, 1, 2, 1.0f, "West"}});
  s.structures({"S1"});
  s.run_pumping();
  // -365.25 af/yr on the one counted cell: -43560 ft3/day.
  EXPECT_EQ(flux_records(s.lines("run.wel")), (std::vector<std::string>{record(1, 1, 1, " -43560.00")}));
  const auto log = s.lines("run.log");
  EXPECT_TRUE(has_line(log, "   1 West           -365.        0.     -365."));
  EXPECT_TRUE(has_line(log, "   2 Total          -365.        0.     -365."));
  EXPECT_TRUE(has_line(log, "  Bflux; # of nonzero constant flux boundaries (mxbndX) =     1 of     3"));
}

// Rates exist for layers 1 to 5: in a six-layer grid a counted cell of layer
// 6 takes no share (its count shows in the table), and the report keeps five
// layer columns and the total.
TEST(Bflux, DeeperThanFiveLayers) {
  PumpModel s(1, 2, 2000, 2000);
  s.layers(6);
  s.periods({{2000, 2000, 1, 12}});
  boundary(s, 0, {{"Deep", {100.0f, 0, 0, 0, 0}}}, {{1, 1, 1, 1.0f, "Deep"}, {6, 1, 2, 1.0f, "Deep"}});
  s.structures({"S1"});
  s.run_pumping();
  // 100 af/yr on the layer-1 cell: 100 x 43560 / 365.25 = 11926.08 ft3/day.
  EXPECT_EQ(flux_records(s.lines("run.wel")), (std::vector<std::string>{record(1, 1, 1, "  11926.08")}));
  const auto log = s.lines("run.log");
  EXPECT_TRUE(has_line(log, "         6         1"));
  EXPECT_TRUE(has_line(log, "   1 Deep            100.        0.        0.        0.        0.      100."));
  EXPECT_TRUE(has_line(log, "  Bflux; # of nonzero constant flux boundaries (mxbndX) =     1 of     2"));
}

// Twelve monthly stress periods: the report is in acre-feet per month of
// January (x 31 / 365.25: 1000 -> 84.873 -> "85."), the sum by cell stays
// per year; the flux is the same in every stress period.
TEST(Bflux, MonthlyReportAndEveryStressPeriod) {
  PumpModel s(1, 4, 2000, 2000);
  boundary(s, 0, {{"South", {1000.0f, 0, 0, 0, 0}}},
           {{1, 1, 1, 1.0f, "South"}, {1, 1, 2, 1.0f, "South"}, {1, 1, 3, 1.0f, "South"}, {1, 1, 4, 1.0f, "South"}});
  s.structures({"S1"});
  s.run_pumping();
  const auto log = s.lines("run.log");
  EXPECT_TRUE(has_line(log, "  Bflux; Constant Boundary Flux af/mo"));
  EXPECT_TRUE(has_line(log, "   1 South            85.       85."));
  EXPECT_TRUE(has_line(log, "  Sum by cell (Blfowx) =      1000."));
  const auto wel = s.lines("run.wel");
  EXPECT_EQ(flux_records(wel).size(), 48u);
  EXPECT_TRUE(has_line(wel, "         4                    STRESS PERIOD    12"));
}

// MODFLOW 2000: no Con_Flux well records; the flow-and-head boundary file
// gets its four header records and one flow record per cell with a flux.
TEST(Bflux, FhbFile) {
  for (const bool counted : {true, false}) {
    SCOPED_TRACE(counted);
    PumpModel s(1, 2, 2000, 2000);
    s.periods({{2000, 2000, 1, 12}});
    s.st.sw.im2k = 1;
    ASSERT_TRUE(s.u.open_new(unit::fhb, "run.fhb"));
    if (!counted) s.m.grid.ibound.fill(0);
    boundary(s, 0, {{"North", {730.5f, 0, 0, 0, 0}}}, {{1, 1, 1, 1.0f, "North"}, {1, 1, 2, 1.0f, "North"}});
    s.structures({"S1"});
    s.run_pumping();
    EXPECT_TRUE(flux_records(s.lines("run.wel")).empty());
    // 730.5 / 2 = 365.25 af/yr per cell: 43560 ft3/day.
    std::vector<std::string> want{"         1" + std::string(counted ? "         2" : "         0") + "         0         0         0         0         0",
                                  "        34        1.        -1", "         0", "        34        1.        -1"};
    if (counted) {
      want.push_back("         1         1         1         0       43560.00 Con_Flux    1");
      want.push_back("         1         1         2         0       43560.00 Con_Flux    2");
    }
    EXPECT_EQ(s.lines("run.fhb"), want);
  }
}

}  // namespace
}  // namespace varnock::testing
