// The generated canal and irrigated-land overlays, checked with the counters
// and read back with the layouts Varnock reads them with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "control/counters.hpp"
#include "synth_test_util.hpp"

namespace varnock::synth {
namespace {

using namespace synth_test;

// Structure header: a 12-character id, then the cell count, the total size and the weighted total,
// each in 12 columns.
const Format kStructure{"(A12,I12,2F12.0)"};
// Cell record: layer, row and column, then size and factor, every field 12 columns wide.
const Format kCell{"(3I12,2F12.0)"};

// Describes one overlay so the same checks run on both. It holds the key, the file name, the read
// unit and the counter, plus member pointers to the Structure field with its cells and to the Dims
// fields the counter fills.
struct Overlay {
  const char* key;
  const char* file;
  int unit;
  void (*count)(Units&, Dims&);
  std::vector<OverlayCell> Structure::*cells;
  std::int32_t Dims::*blocks;
  std::int32_t Dims::*largest;
  std::int32_t Dims::*comments;
};

// Canals read on unit 20 and are counted by divcnt; irrigated land reads on unit 25 and is counted
// by irlcnt. check_model matches this order to the bindings by index.
const Overlay kOverlays[] = {
    {"GIS_Canal_Data", "canals.dat", 20, divcnt, &Structure::canal, &Dims::ndl, &Dims::nccmax, &Dims::nhdcan},
    {"GIS_IrrigLand_Data", "irrigated_land.dat", 25, irlcnt, &Structure::land, &Dims::nda, &Dims::nacmax,
     &Dims::nhdirl},
};

// A 14 by 20 grid with 8 structures; every other option keeps its default.
Options small_options() { return {.nrow = 14, .ncol = 20, .structures = 8}; }

// Reads the overlay of `o` as Varnock does and compares it with the model.
void check_overlay(const Scenario& s, const Overlay& o, const std::string& path, int comments) {
  Units u;
  ASSERT_TRUE(u.open_old(o.unit, path));
  std::string_view rec;
  // Exactly comments records are skipped before the first structure header.
  for (int i = 0; i < comments; ++i) ASSERT_TRUE(u.next_record(o.unit, rec));
  // Blocks must follow s.structures in order, one per structure, including a structure with no
  // cells.
  for (const Structure& st : s.structures) {
    SCOPED_TRACE(st.id);
    const std::vector<OverlayCell>& cells = st.*o.cells;
    FString<12> id;
    std::int32_t n = -1;
    float total = -1, weighted = -1;
    ASSERT_EQ(u.read(o.unit, kStructure, id, n, total, weighted), ReadStatus::ok);
    EXPECT_EQ(id.trimmed(), st.id);
    ASSERT_EQ(n, static_cast<std::int32_t>(cells.size()));
    double sum = 0, sum_weighted = 0;
    for (const OverlayCell& want : cells) {
      std::int32_t k = 0, i = 0, j = 0;
      float size = -1, factor = -1;
      ASSERT_EQ(u.read(o.unit, kCell, k, i, j, size, factor), ReadStatus::ok);
      EXPECT_EQ(k, want.cell.lay);
      EXPECT_EQ(i, want.cell.row);
      EXPECT_EQ(j, want.cell.col);
      ASSERT_TRUE(k >= 1 && k <= s.nlay && i >= 1 && i <= s.nrow && j >= 1 && j <= s.ncol);
      // A positive ib keeps cells off inactive and constant-head cells alike.
      EXPECT_GT(s.ib(k, i, j), 0) << "cell on an inactive or constant-head cell";
      EXPECT_NEAR(size, want.size, 0.005);
      EXPECT_NEAR(factor, want.factor, 0.00005);
      EXPECT_GT(size, 0.0f);
      EXPECT_GT(factor, 0.0f);
      EXPECT_LE(factor, 1.0f);
      sum += size;
      sum_weighted += size * factor;
    }
    // Tolerance grows with the cell count: 0.01 per cell plus 0.01, so 5 cells allow 0.06.
    EXPECT_NEAR(total, sum, 0.01 * (1 + n));
    EXPECT_NEAR(weighted, sum_weighted, 0.01 * (1 + n));
  }
  // Once every structure is read the file must end.
  EXPECT_FALSE(u.next_record(o.unit, rec)) << "records after the last structure: " << rec;
}

// Writes the overlays of `s`, counts and reads them back.
void check_model(const Scenario& s) {
  TempDir dir;
  // write_family must bind exactly two files, in kOverlays order.
  const Model m = write_family(s, dir.path(), write_overlays);
  ASSERT_EQ(m.bound.size(), 2u);
  for (std::size_t f = 0; f < 2; ++f) {
    const Overlay& o = kOverlays[f];
    SCOPED_TRACE(o.key);
    EXPECT_EQ(m.bound[f].first, o.key);
    EXPECT_EQ(m.bound[f].second, o.file);
    const std::string path = (dir.path() / o.file).string();
    const int comments = leading_comments(read_file(path));
    // leading_comments counts the header lines from the file text; the counter below must find the
    // same number, and there must be at least two.
    EXPECT_GE(comments, 2);
    Dims d;
    {
      Units u;
      // The counter gets a new run.chk on unit 26 next to the overlay unit. The scope ends this
      // Units before check_overlay opens the file again.
      ASSERT_TRUE(u.open_new(26, "run.chk"));
      ASSERT_TRUE(u.open_old(o.unit, path));
      o.count(u, d);
    }
    std::int32_t largest = 0;
    // The largest block is taken over every structure, and a structure without cells adds 0.
    for (const Structure& st : s.structures)
      largest = std::max(largest, static_cast<std::int32_t>((st.*o.cells).size()));
    EXPECT_EQ(d.*o.blocks, static_cast<std::int32_t>(s.structures.size()));
    EXPECT_EQ(d.*o.largest, largest);
    EXPECT_EQ(d.*o.comments, comments);
    check_overlay(s, o, path, comments);
  }
}

TEST(SynthOverlays, CellsAndTotalsOfEveryStructure) {
  struct Case {
    const char* what;
    std::int32_t rows, cols, structures;
  };
  const Case cases[] = {
      {"small valley", 14, 20, 8},
      {"one structure", 10, 10, 1},
      {"many structures", 30, 40, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Options o = small_options();
    o.nrow = c.rows;
    o.ncol = c.cols;
    o.structures = c.structures;
    check_model(build_scenario(o));
  }
}

TEST(SynthOverlays, StructureWithoutLandHasAnEmptyBlock) {
  Scenario s = build_scenario(small_options());
  // A copy of the first structure with no land goes in at index 1, so the empty block sits between
  // two ordinary ones.
  Structure bare = s.structures.front();
  bare.id = "WD09999";
  bare.land.clear();
  bare.acres = 0;
  s.structures.insert(s.structures.begin() + 1, bare);
  check_model(s);
  // Its land block is the structure record alone: no cells, nothing in total.
  TempDir dir;
  write_family(s, dir.path(), write_overlays);
  const std::vector<std::string> lines = lines_of(read_file(dir.path() / "irrigated_land.dat"));
  const auto at =
      std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("WD09999", 0) == 0; });
  ASSERT_NE(at, lines.end());
  // The whole header of the empty block: id padded to 12 columns, count 0 and both totals 0.00.
  EXPECT_EQ(*at, "WD09999                0        0.00        0.00");
  ASSERT_NE(at + 1, lines.end());
  // No cell records follow, so the next record is the header of structures[2], the structure after
  // the inserted copy, padded to 12 columns.
  EXPECT_EQ((at + 1)->substr(0, 12), s.structures[2].id + std::string(12 - s.structures[2].id.size(), ' '));
}

// The native share decides which active cells are irrigated: none of them
// left native at 0, only each structure's own seed cell at 100, and about
// the share in between. Every irrigated cell belongs to one structure.
TEST(SynthOverlays, NativeShareSetsTheIrrigatedLand) {
  struct Case {
    std::int32_t percent;
    double low, high;  // irrigated cells as a share of the active cells
  };
  // Percent native land, with the bounds its irrigated share must lie in.
  const Case cases[] = {{0, 1.0, 1.0}, {50, 0.42, 0.58}, {100, 0.0, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    Options o = small_options();
    o.nrow = 30;
    o.ncol = 40;
    o.native_percent = c.percent;
    const Scenario s = build_scenario(o);
    const std::vector<Cell> active = s.active_cells();
    // owners counts structures per cell, indexed row by row from 1-based row and column.
    std::vector<int> owners(static_cast<std::size_t>(s.nrow * s.ncol), 0);
    std::size_t irrigated = 0;
    for (const Structure& st : s.structures) {
      if (c.percent == 100) {
        EXPECT_EQ(st.land.size(), 1u) << st.id << " has more than its seed cell";
      }
      EXPECT_FALSE(st.land.empty()) << st.id;
      for (const OverlayCell& l : st.land) {
        ASSERT_GT(s.ib(1, l.cell.row, l.cell.col), 0);
        ++owners[static_cast<std::size_t>((l.cell.row - 1) * s.ncol + (l.cell.col - 1))];
        ++irrigated;
      }
    }
    EXPECT_EQ(*std::max_element(owners.begin(), owners.end()), 1) << "a cell irrigated by two structures";
    const std::size_t seeds = s.structures.size();
    // One seed cell per structure is taken off both sides. With 8 structures, 300 active and 150
    // irrigated cells, (150 - 8) / (300 - 8) is about 0.486.
    const double share = static_cast<double>(irrigated - seeds) / static_cast<double>(active.size() - seeds);
    EXPECT_GE(share, c.low);
    EXPECT_LE(share, c.high);
    check_model(s);
  }
}

TEST(SynthOverlays, SameSeedSameBytes) {
  TempDir dir;
  const Model first = expect_seed_determinism(dir.path(), {.write = write_overlays,
                                                           .options = small_options(),
                                                           .other_seed = 7,
                                                           .keys = {kOverlays[0].key, kOverlays[1].key}});
  // The two files must hold more than 100 bytes together, so matching bytes do not come from
  // near-empty files.
  EXPECT_GT((read_file(first.path("canals.dat")) + "|" + read_file(first.path("irrigated_land.dat"))).size(), 100u);
}

}  // namespace
}  // namespace varnock::synth
