// Springs and initial drains of the generator, read back with the layouts
// the drain stage uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "synth_test_util.hpp"
#include "textio/format.hpp"
#include "textio/routines.hpp"

namespace varnock {
namespace {

using namespace synth_test;

// Count records of the drain file hold one integer in ten columns: first the maximum number of
// active drains, then the record count ahead of each stress period's block.
const Format kI10{"(I10)"};
// Each drain record is layer, row and column as three ten-column integers, then elevation,
// conductance and V as three ten-column reals, read into a DrainRec in that order.
const Format kDrain{"(3I10,3F10.0)"};

// One spring as read free-format from the spring location file: its cell, its elevation and its
// conductance.
struct SpringRec {
  std::int32_t lay = 0, row = 0, col = 0;
  float elev = 0, cond = 0;
};

// One record of the drain file. V is -1 on a spring's cell and 0 on an ordinary drain; the drain
// test checks both values.
struct DrainRec {
  std::int32_t lay = 0, row = 0, col = 0;
  float elev = 0, cond = 0, v = 0;
};

// Skips the leading comments, then reads records until end of file, a failed read, or a record
// with layer 0. That zero-layer record is not kept, and an empty body gives an empty vector.
std::vector<SpringRec> read_springs(const std::string& path) {
  Units u;
  EXPECT_TRUE(u.open_old(102, path));
  textio::skipn(u, 102);
  std::vector<SpringRec> out;
  SpringRec r;
  while (u.read_free(102, r.lay, r.row, r.col, r.elev, r.cond) == ReadStatus::ok && r.lay != 0) out.push_back(r);
  return out;
}

// One row of the drain table: the generator options to use and nsp, the number of stress periods
// those options must yield.
struct DrainCase {
  const char* name;
  synth::Periods periods;
  std::int32_t years, rows, cols, springs, drains;
  std::int32_t nsp;
};

// Springs come back in the scenario's order, each on a cell with positive ib, 1 to 10 ft below
// ground, with a conductance from 100 to 5000.
TEST(SynthDrains, SpringsIssueAFewFeetBelowLand) {
  TempDir dir;
  const Generated g = generate({.springs = 7}, dir.path(), synth::write_drains);
  const synth::Scenario& s = g.s;
  const std::vector<SpringRec> sp = read_springs(file_of(g.m, "Spring_Location_Data"));
  ASSERT_EQ(sp.size(), s.springs.size());
  for (std::size_t i = 0; i < sp.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sp[i].lay, s.springs[i].lay);
    EXPECT_EQ(sp[i].row, s.springs[i].row);
    EXPECT_EQ(sp[i].col, s.springs[i].col);
    EXPECT_GT(s.ib(sp[i].lay, sp[i].row, sp[i].col), 0);
    const float depth = s.ground(sp[i].row, sp[i].col) - sp[i].elev;
    EXPECT_GE(depth, 1.0f);
    EXPECT_LE(depth, 10.0f);
    EXPECT_GE(sp[i].cond, 100.0f);
    EXPECT_LE(sp[i].cond, 5000.0f);
  }
}

// One block per stress period: every spring's cell marked -1 with nearly the
// spring's conductance, then the ordinary drains, a few feet below land.
TEST(SynthDrains, InitialDrainsHoldOneBlockPerStressPeriod) {
  // Monthly periods over two years give 24, seasonal over three give 12 and annual over two give
  // 2. The 4 by 5 grid cannot hold 1000 drains, so want_drains caps that case.
  const DrainCase cases[] = {
      {"monthly, two years", synth::Periods::monthly, 2, 20, 30, 4, 10, 24},
      {"one stress period", synth::Periods::single, 3, 20, 30, 3, 25, 1},
      {"seasonal, no springs", synth::Periods::seasonal, 3, 20, 30, 0, 8, 12},
      {"more drains asked for than cells", synth::Periods::annual, 2, 4, 5, 2, 1000, 2},
  };
  for (const DrainCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const synth::Options o{.nrow = c.rows,
                           .ncol = c.cols,
                           .years = c.years,
                           .periods = c.periods,
                           .springs = c.springs,
                           .initial_drains = c.drains};
    const Generated g = generate(o, dir.path(), synth::write_drains);
    const synth::Scenario& s = g.s;
    ASSERT_EQ(static_cast<std::int32_t>(s.periods.size()), c.nsp);
    const std::vector<SpringRec> sp = read_springs(file_of(g.m, "Spring_Location_Data"));
    ASSERT_EQ(static_cast<std::int32_t>(sp.size()), c.springs);
    std::set<std::pair<int, int>> spring_cells;
    for (const SpringRec& p : sp) spring_cells.insert({p.row, p.col});
    // Ordinary drains go on distinct active cells without a spring.
    const auto free_cells = static_cast<std::int32_t>(s.active_cells().size() - spring_cells.size());
    const std::int32_t want_drains = std::min(c.drains, free_cells);

    Units u;
    ASSERT_TRUE(u.open_old(88, file_of(g.m, "Drain_Initial")));
    std::int32_t mxactd = -1;
    // The first record must equal every spring plus the capped number of ordinary drains, because
    // each period lists all of them.
    ASSERT_EQ(u.read(88, kI10, mxactd), ReadStatus::ok);
    EXPECT_EQ(mxactd, c.springs + want_drains);
    for (int p = 0; p < c.nsp; ++p) {
      SCOPED_TRACE(p + 1);
      std::int32_t itmp = -1;
      // Each period opens with its record count. A negative count is read as an empty block
      // through max(0, itmp), and the next period's count record follows at once.
      ASSERT_EQ(u.read(88, kI10, itmp), ReadStatus::ok);
      EXPECT_LE(itmp, mxactd);
      std::vector<DrainRec> recs(static_cast<std::size_t>(std::max(0, itmp)));
      for (DrainRec& r : recs) ASSERT_EQ(u.read(88, kDrain, r.lay, r.row, r.col, r.elev, r.cond, r.v), ReadStatus::ok);
      // Each spring has its drain: V = -1 and a conductance within 1 of the spring's.
      std::size_t marked = 0;
      // The number of V = -1 records must equal the number of springs exactly, so no ordinary
      // drain may carry -1.
      for (const DrainRec& r : recs) marked += r.v == -1.0f ? 1 : 0;
      EXPECT_EQ(marked, sp.size());
      for (const SpringRec& q : sp) {
        bool found = false;
        for (const DrainRec& r : recs)
          found = found || (r.v == -1.0f && r.lay == q.lay && r.row == q.row && r.col == q.col &&
                            std::fabs(r.cond - q.cond) <= 1.0f && std::fabs(r.elev - q.elev) <= 0.01f);
        EXPECT_TRUE(found) << q.row << " " << q.col;
      }
      std::set<std::pair<int, int>> drain_cells;
      for (const DrainRec& r : recs) {
        // Spring records were checked above. Every other record must be an ordinary drain with V =
        // 0 in layer 1.
        if (r.v == -1.0f) continue;
        EXPECT_EQ(r.v, 0.0f);
        EXPECT_EQ(r.lay, 1);
        ASSERT_TRUE(r.row >= 1 && r.row <= s.nrow && r.col >= 1 && r.col <= s.ncol);
        EXPECT_GT(s.ib(1, r.row, r.col), 0) << r.row << " " << r.col;
        EXPECT_FALSE(spring_cells.count({r.row, r.col})) << r.row << " " << r.col;
        // insert reports false for a repeat, so a cell listed twice within one period fails here.
        EXPECT_TRUE(drain_cells.insert({r.row, r.col}).second) << r.row << " " << r.col;
        // Between 1 and 50 ft below land, the range the drain stage keeps as given.
        const float depth = s.ground(r.row, r.col) - r.elev;
        EXPECT_GE(depth, 1.0f);
        EXPECT_LE(depth, 50.0f);
        EXPECT_GE(r.cond, 100.0f);
        EXPECT_LE(r.cond, 5000.0f);
      }
      // Each period must list exactly want_drains distinct ordinary drain cells, not only the
      // first period.
      EXPECT_EQ(static_cast<std::int32_t>(drain_cells.size()), want_drains);
    }
    std::int32_t extra = 0;
    // After the last period the file must end. A further count record would mean an extra block.
    EXPECT_EQ(u.read(88, kI10, extra), ReadStatus::end);
  }
}

TEST(SynthDrains, SameSeedSameBytesOtherSeedOtherBytes) {
  TempDir dir;
  // The helper gets the drain writer, default options, 9 as the other seed, and the two keys whose
  // files it compares.
  expect_seed_determinism(dir.path(), {.write = synth::write_drains,
                                       .options = {},
                                       .other_seed = 9,
                                       .keys = {"Spring_Location_Data", "Drain_Initial"}});
}

}  // namespace
}  // namespace varnock
