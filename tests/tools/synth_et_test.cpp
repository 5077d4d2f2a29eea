// The ET family of the generator: sub-irrigated crop overlays, the ET data
// file, the native vegetation overlay and the flowing-well list, read back
// with their record layouts and counted by the program's own counters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "control/counters.hpp"
#include "synth/options.hpp"
#include "synth_test_util.hpp"
#include "textio/format.hpp"
#include "textio/routines.hpp"

namespace varnock {
namespace {

using namespace synth_test;

// Header of a crop block: a 12-character structure id, its cell count, its total acres and its
// acre-weighted factor, each in 12 columns.
const Format kCropHead{"(A12,I12,2F12.0)"};
// The flowing-well count record: one integer in 12 columns.
const Format kI12{"(I12)"};

// The five keys write_et_files binds. The binding test expects exactly these, five in all.
const std::vector<std::string> kKeys = {"SubIrrigated_Crop_01", "SubIrrigated_Crop_02", "Et_Data",
                                        "GIS_NativeLand_Data", "GIS_FlowingWell_Data"};

// Linear search for an exact match without trimming, so callers trim the fixed-width fields before
// asking.
bool is_veg_type(const synth::Scenario& s, const std::string& t) {
  return std::find(s.veg_types.begin(), s.veg_types.end(), t) != s.veg_types.end();
}

using CellKey = std::tuple<int, int, int>;  // layer, row, column

// Grid size, structure count and Isir. The crop files are written whatever Isir is, and irmcnt is
// still expected to find two comment lines in each.
struct SizeCase {
  const char* name;
  std::int32_t rows, cols, structures, isir;
};

// The third case is a 4 by 5 grid with two structures and Isir 0, so no crop file is read.
const SizeCase kSizes[] = {
    {"default valley, one crop read", 20, 30, 12, 1},
    {"larger valley, both crops read", 40, 60, 30, 2},
    {"tiny valley, no crop read", 4, 5, 2, 0},
};

// Sets only these four options. All others keep their Options defaults.
synth::Options sized(const SizeCase& c) {
  return {.nrow = c.rows, .ncol = c.cols, .structures = c.structures, .isir = c.isir};
}

// ---------------------------------------------------------------------------

TEST(SynthEt, BindsEveryFileOfTheFamily) {
  TempDir dir;
  const Generated g = generate(synth::Options{}, dir.path(), synth::write_et_files);
  // Every key must resolve to a non-empty path that exists on disk.
  for (const std::string& key : kKeys) {
    const std::string f = file_of(g.m, key);
    ASSERT_FALSE(f.empty()) << key;
    EXPECT_TRUE(fs::exists(f)) << key;
  }
  // Five bindings and five keys, so the family binds no file beyond kKeys.
  EXPECT_EQ(g.m.bound.size(), 5u);
}

// Both crop files are written whatever Isir says; each holds structures of
// the model with some of their irrigated cells, and the counter agrees.
TEST(SynthEt, CropFilesHoldStructuresWithSomeOfTheirLand) {
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Generated g = generate(sized(c), dir.path(), synth::write_et_files);
    const synth::Scenario& s = g.s;
    // Irrigated acres per structure and cell are summed with +=, so a structure listing one cell
    // twice still gives that cell's full total.
    std::map<std::string, std::map<CellKey, double>> land;  // structure -> cell -> irrigated acres
    bool any_land = false;
    for (const synth::Structure& st : s.structures) {
      for (const synth::OverlayCell& l : st.land) land[st.id][{l.cell.lay, l.cell.row, l.cell.col}] += l.size;
      // any_land gates the check on ndm2. If no structure has irrigated land, a crop file may hold
      // no blocks at all.
      any_land = any_land || !st.land.empty();
    }
    std::map<std::string, std::map<CellKey, double>> both_crops;  // acres of crops 1 and 2 together
    const std::string keys[2] = {"SubIrrigated_Crop_01", "SubIrrigated_Crop_02"};
    for (int k = 1; k <= 2; ++k) {
      SCOPED_TRACE(k);
      // Crop k reads on unit crop_inputs[k - 1]. k runs from 1 to match the crop index irmcnt
      // takes.
      const int unit = unit::crop_inputs[static_cast<std::size_t>(k - 1)];
      Dims d;
      {
        Units u;
        open_check_and_log(u);
        ASSERT_TRUE(u.open_old(unit, file_of(g.m, keys[k - 1])));
        irmcnt(u, k, unit, d);
      }
      // irmcnt must find two leading comment lines in each crop file.
      EXPECT_EQ(d.nhdirm[static_cast<std::size_t>(k - 1)], 2);
      if (any_land) {
        EXPECT_GE(d.ndm2[static_cast<std::size_t>(k - 1)], 1);
      }

      Units u;
      ASSERT_TRUE(u.open_old(unit, file_of(g.m, keys[k - 1])));
      textio::skipn(u, unit);
      int blocks = 0, largest = 0;
      FString<12> id;
      std::int32_t n = 0;
      float acres = 0, weighted = 0;
      std::map<std::string, int> seen;
      // Blocks are read until the header read fails, normally at end of file.
      while (u.read(unit, kCropHead, id, n, acres, weighted) == ReadStatus::ok) {
        ++blocks;
        largest = std::max(largest, n);
        const std::string sid(id.trimmed());
        // Each block must name a structure of the scenario, and the seen map allows that structure
        // only once per file.
        ASSERT_TRUE(land.count(sid)) << "not a structure: " << sid;
        EXPECT_EQ(++seen[sid], 1) << sid;
        ASSERT_GE(n, 1) << sid;
        double sum = 0, sum_f = 0;
        for (int i = 0; i < n; ++i) {
          std::int32_t lay = 0, row = 0, col = 0;
          float a = 0, f = 0;
          // Cell records are free-format: layer, row, column, acres and a factor in (0, 1].
          ASSERT_EQ(u.read_free(unit, lay, row, col, a, f), ReadStatus::ok);
          const CellKey cell{lay, row, col};
          // A crop cell must be one of that structure's own irrigated cells on the same layer, row
          // and column.
          ASSERT_TRUE(land[sid].count(cell)) << sid << " " << lay << " " << row << " " << col;
          EXPECT_GT(a, 0.0f);
          EXPECT_GT(f, 0.0f);
          EXPECT_LE(f, 1.0f);
          both_crops[sid][cell] += a;
          sum += a;
          sum_f += a * f;
        }
        // The header total must match the sum of the cells within 0.011. The weighted tolerance
        // grows by 0.0001 per acre, so 200 acres allow 0.031.
        EXPECT_NEAR(acres, sum, 0.011) << sid;
        EXPECT_NEAR(weighted, sum_f, 0.011 + 0.0001 * sum) << sid;
      }
      // The counter's block count and its largest block must match what was read, e.g. blocks of
      // 3, 7 and 2 cells give ndm2 = 3 and ndvm2 = 7.
      EXPECT_EQ(blocks, d.ndm2[static_cast<std::size_t>(k - 1)]);
      EXPECT_EQ(largest, d.ndvm2[static_cast<std::size_t>(k - 1)]);
    }
    // Where both crops share a land cell they stay inside its irrigated acres.
    for (const auto& [sid, cells] : both_crops)
      for (const auto& [cell, a] : cells) EXPECT_LE(a, land[sid][cell] + 0.02) << sid;
  }
}

// The ET data file as the program reads it: the header that sizes storage,
// then the renaming rule, zones, depths, rates and adjustment factors.
struct EtCase {
  const char* name;
  synth::Periods periods;
  // points is the number of depths each ET function lists; et_zones and veg_types are the native
  // zone and vegetation type counts asked of the generator.
  std::int32_t years, isir, et_zones, veg_types, points;
  std::int32_t factors;  // min(NSP, 12)
};

TEST(SynthEt, EtDataHoldsZonesFunctionsAndFactors) {
  // Each row gives periods, years, Isir, ET zones, vegetation types, points and factors. Annual
  // over three years gives 3 factors, and monthly runs cap at 12.
  const EtCase cases[] = {
      {"monthly, one crop zone", synth::Periods::monthly, 2, 1, 3, 4, 5, 12},
      {"annual, two crop zones", synth::Periods::annual, 3, 2, 2, 5, 5, 3},
      {"seasonal, no crop zone, zones without types", synth::Periods::seasonal, 4, 0, 5, 3, 5, 12},
      {"one stress period", synth::Periods::single, 5, 1, 1, 2, 5, 1},
      {"functions of two points: surface and extinction", synth::Periods::monthly, 2, 1, 3, 4, 2, 12},
      {"functions of three points", synth::Periods::monthly, 2, 2, 3, 4, 3, 12},
      {"functions of ten points", synth::Periods::annual, 2, 1, 2, 3, 10, 2},
      {"functions of one point: the land-surface rate", synth::Periods::monthly, 2, 1, 3, 4, 1, 12},
  };
  for (const EtCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const synth::Options o{.years = c.years,
                           .periods = c.periods,
                           .et_zones = c.et_zones,
                           .veg_types = c.veg_types,
                           .et_points = c.points,
                           .isir = c.isir};
    const Generated g = generate(o, dir.path(), synth::write_et_files);
    const synth::Scenario& s = g.s;

    // net from the native-vegetation counter is the number the ET header's second value must
    // equal.
    Dims veg;
    {
      Units u;
      open_check_and_log(u);
      ASSERT_TRUE(u.open_old(55, file_of(g.m, "GIS_NativeLand_Data")));
      etvcnt(u, veg);
    }

    Units u;
    ASSERT_TRUE(u.open_old(60, file_of(g.m, "Et_Data")));
    textio::skipn(u, 60);
    std::int32_t nez = 0, net = 0, npts = 0;
    ASSERT_EQ(u.read_free(60, nez, net, npts), ReadStatus::ok);
    // The header counts native zones plus the Isir crop zones, e.g. 3 native zones with Isir 1
    // give nez = 4.
    EXPECT_EQ(nez, c.et_zones + c.isir);
    EXPECT_EQ(net, veg.net);  // the second value: vegetation areas of the native file
    ASSERT_EQ(npts, c.points);

    // The renaming rule: an area named from in the native file is read as to, which must be a
    // vegetation type of the scenario.
    FString<20> from, to;
    ASSERT_EQ(u.read_free(60, from), ReadStatus::ok);
    ASSERT_EQ(u.read_free(60, to), ReadStatus::ok);
    EXPECT_FALSE(from.blank());
    EXPECT_TRUE(is_veg_type(s, std::string(to.trimmed()))) << to.view();

    std::map<std::string, int> listed;
    for (int z = 0; z < nez; ++z) {
      FString<20> name;
      std::int32_t ntyp = -1;
      ASSERT_EQ(u.read_free(60, name, ntyp), ReadStatus::ok) << z;
      ASSERT_GE(ntyp, 0);
      // Native zones come first, in scenario order. The crop zones after them have their names and
      // types read past but not checked.
      const bool native = z < c.et_zones;
      if (native) {
        EXPECT_EQ(name.trimmed(), s.et_zones[static_cast<std::size_t>(z)]);
      }
      for (int t = 0; t < ntyp; ++t) {
        FString<20> type;
        ASSERT_EQ(u.read_free(60, type), ReadStatus::ok);
        if (native) {
          EXPECT_TRUE(is_veg_type(s, std::string(type.trimmed()))) << type.view();
          ++listed[std::string(type.trimmed())];
        }
      }
    }
    // Each vegetation type belongs to exactly one native zone.
    for (const std::string& t : s.veg_types) EXPECT_EQ(listed[t], 1) << t;

    // Depths below land: from the surface down to an extinction depth of 10-20 ft
    // (a function of one point has its surface point only).
    std::vector<float> x(static_cast<std::size_t>(npts));
    for (float& v : x) ASSERT_EQ(u.read_free(60, v), ReadStatus::ok);
    // Depths start at land surface and strictly increase.
    EXPECT_EQ(x.front(), 0.0f);
    for (std::size_t i = 1; i < x.size(); ++i) EXPECT_GT(x[i], x[i - 1]) << i;
    // A one-point function has no extinction depth, so the 10 to 20 ft range applies only to two
    // or more points.
    if (npts > 1) {
      EXPECT_GE(x.back(), 10.0f);
      EXPECT_LE(x.back(), 20.0f);
    }
    if (npts == 3) {
      // The middle point lies 35% of the way down, to the tenth of a foot.
      EXPECT_NEAR(x[1], 0.35f * x[2], 0.051f);
    }
    // Rates (ft/day): largest at land surface (a few feet a year), none at extinction.
    for (int z = 0; z < nez; ++z) {
      std::vector<float> y(static_cast<std::size_t>(npts));
      for (float& v : y) ASSERT_EQ(u.read_free(60, v), ReadStatus::ok);
      // Each zone's surface rate lies between 0.003 and 0.03 ft a day, and rates never rise with
      // depth.
      EXPECT_GT(y.front(), 0.003f) << z;
      EXPECT_LT(y.front(), 0.03f) << z;
      for (std::size_t i = 1; i < y.size(); ++i) EXPECT_LE(y[i], y[i - 1]) << z << " " << i;
      if (npts > 1) {
        EXPECT_EQ(y.back(), 0.0f) << z;
      }
    }
    // One adjustment factor per stress period, at most twelve, each in (0, 1.2).
    std::vector<float> adj(static_cast<std::size_t>(c.factors));
    for (float& v : adj) {
      ASSERT_EQ(u.read_free(60, v), ReadStatus::ok);
      EXPECT_GT(v, 0.0f);
      EXPECT_LT(v, 1.2f);
    }
    if (c.periods == synth::Periods::monthly) {
      // Index 6 is the seventh factor, which is July only because monthly periods here start in
      // January.
      EXPECT_GT(adj[6], 5.0f * adj[0]);  // July against January
    }
    float extra = 0;
    // Nothing may follow the factors; a further value read means the file holds more than the
    // reader takes.
    EXPECT_EQ(u.read_free(60, extra), ReadStatus::end);
  }
}

// Native vegetation lies on active cells no structure irrigates; after the
// renaming rule of the ET file every area is one of the zones' types.
TEST(SynthEt, NativeVegetationCoversNonIrrigatedActiveCells) {
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Generated g = generate(sized(c), dir.path(), synth::write_et_files);
    const synth::Scenario& s = g.s;
    // Keyed by row and column only, so irrigated land on any layer marks that whole row and column
    // as irrigated.
    std::map<std::pair<int, int>, bool> irrigated;
    for (const synth::Structure& st : s.structures)
      for (const synth::OverlayCell& l : st.land) irrigated[{l.cell.row, l.cell.col}] = true;

    Dims d;
    {
      Units u;
      open_check_and_log(u);
      ASSERT_TRUE(u.open_old(55, file_of(g.m, "GIS_NativeLand_Data")));
      etvcnt(u, d);
    }
    // Two comment lines, and one more block than there are vegetation types. Exactly one block
    // carries the from name, as counted in renamed below.
    EXPECT_EQ(d.nhdetv, 2);
    EXPECT_EQ(d.net, static_cast<std::int32_t>(s.veg_types.size()) + 1);

    // Only the renaming pair is needed from the ET file, so its three header values are read and
    // dropped.
    FString<20> from, to;
    {
      Units u;
      ASSERT_TRUE(u.open_old(60, file_of(g.m, "Et_Data")));
      textio::skipn(u, 60);
      std::int32_t nez = 0, net = 0, npts = 0;
      ASSERT_EQ(u.read_free(60, nez, net, npts), ReadStatus::ok);
      ASSERT_EQ(u.read_free(60, from), ReadStatus::ok);
      ASSERT_EQ(u.read_free(60, to), ReadStatus::ok);
    }

    Units u;
    ASSERT_TRUE(u.open_old(55, file_of(g.m, "GIS_NativeLand_Data")));
    textio::skipn(u, 55);
    std::map<std::pair<int, int>, double> covered;
    std::map<std::string, int> blocks_of;
    int cells = 0, renamed = 0;
    // The loop runs over exactly the counter's net blocks, so extra blocks show up only in the
    // end-of-file check below.
    for (int b = 0; b < d.net; ++b) {
      FString<20> name;
      std::int32_t n = -1;
      float acres = 0, weighted = 0;
      ASSERT_EQ(u.read_free(55, name, n, acres, weighted), ReadStatus::ok) << b;
      std::string type(name.trimmed());
      if (name == from) {
        type = std::string(to.trimmed());
        ++renamed;
      }
      EXPECT_TRUE(is_veg_type(s, type)) << type;
      ++blocks_of[type];
      double sum = 0, sum_f = 0;
      // cells counts every cell record across all blocks, to compare with the counter's netcel.
      for (int i = 0; i < n; ++i, ++cells) {
        std::int32_t lay = 0, row = 0, col = 0;
        float a = 0, f = 0;
        ASSERT_EQ(u.read_free(55, lay, row, col, a, f), ReadStatus::ok);
        // Native cells lie in layer 1 on active cells that no structure irrigates in any layer.
        ASSERT_TRUE(row >= 1 && row <= s.nrow && col >= 1 && col <= s.ncol) << row << " " << col;
        EXPECT_EQ(lay, 1);
        EXPECT_GT(s.ib(1, row, col), 0) << row << " " << col;
        EXPECT_FALSE(irrigated.count({row, col})) << row << " " << col;
        EXPECT_GT(a, 0.0f);
        EXPECT_GT(f, 0.0f);
        EXPECT_LE(f, 1.0f);
        covered[{row, col}] += a;
        sum += a;
        sum_f += a * f;
      }
      // The acre total must agree to 0.011 plus one millionth of the sum. The weighted total
      // allows 0.011 plus 0.0001 per acre.
      EXPECT_NEAR(acres, sum, 0.011 + 1e-6 * sum) << type;
      EXPECT_NEAR(weighted, sum_f, 0.011 + 1e-4 * sum) << type;
    }
    EXPECT_EQ(cells, d.netcel);
    EXPECT_EQ(renamed, 1);
    // Every type must own at least one block. With one block more than types, one type gets two.
    for (const std::string& t : s.veg_types) EXPECT_GE(blocks_of[t], 1) << t;
    float extra = 0;
    EXPECT_EQ(u.read_free(55, extra), ReadStatus::end);
    // The areas of a cell never add up to more than the cell.
    for (const auto& [cell, a] : covered) EXPECT_LE(a, s.cell_acres() + 0.02);
    // Native land is most of the valley that is not irrigated.
    int native_cells = 0;
    // covered holds only non-irrigated active cells, as asserted above. Matching its size to this
    // count means every such cell carries some vegetation.
    for (const synth::Cell& a : s.active_cells()) native_cells += irrigated.count({a.row, a.col}) ? 0 : 1;
    EXPECT_EQ(static_cast<int>(covered.size()), native_cells);
  }
}

TEST(SynthEt, FlowingWellsAreTheModelsWellsOnConductivityLayers) {
  // Zero wells checks a list that is only its count record.
  const std::int32_t counts[] = {6, 0, 25};
  for (std::int32_t n : counts) {
    SCOPED_TRACE(n);
    TempDir dir;
    const Generated g = generate({.flowing_wells = n}, dir.path(), synth::write_et_files);
    const synth::Scenario& s = g.s;
    Dims d;
    {
      Units u;
      open_check_and_log(u);
      ASSERT_TRUE(u.open_old(95, file_of(g.m, "GIS_FlowingWell_Data")));
      // flwcnt must report the requested well count and one comment line.
      flwcnt(u, d);
    }
    EXPECT_EQ(d.nfw, n);
    EXPECT_EQ(d.nhdflw, 1);

    Units u;
    ASSERT_TRUE(u.open_old(95, file_of(g.m, "GIS_FlowingWell_Data")));
    textio::skipn(u, 95);
    std::int32_t count = -1;
    // The count is one fixed 12-column integer. The wells follow free-format in the scenario's
    // order.
    ASSERT_EQ(u.read(95, kI12, count), ReadStatus::ok);
    ASSERT_EQ(count, n);
    for (int w = 0; w < n; ++w) {
      std::int32_t lay = 0, row = 0, col = 0;
      ASSERT_EQ(u.read_free(95, lay, row, col), ReadStatus::ok);
      const synth::Cell& want = s.flowing_wells[static_cast<std::size_t>(w)];
      EXPECT_EQ(lay, want.lay);
      EXPECT_EQ(row, want.row);
      EXPECT_EQ(col, want.col);
      EXPECT_GT(s.ib(lay, row, col), 0);
      // A flowing well's layer must be one listed in layhk.
      EXPECT_NE(std::find(s.layhk.begin(), s.layhk.end(), lay), s.layhk.end()) << lay;
    }
    std::int32_t extra = 0;
    EXPECT_EQ(u.read_free(95, extra), ReadStatus::end);
  }
}

TEST(SynthEt, EtPointsOptionTakesOneToTen) {
  // Each case gives the option text, whether parsing succeeds, and the points expected when it
  // does; values outside 1 to 10 are rejected.
  const struct {
    const char* value;
    bool ok;
    std::int32_t points;
  } cases[] = {{"1", true, 1}, {"10", true, 10}, {"0", false, 5}, {"11", false, 5}, {"-2", false, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    synth::Options o;
    std::string dir, error;
    EXPECT_EQ(synth::parse_options({"--et-points", c.value}, o, dir, error), c.ok);
    // A rejected value must leave a message in error, and an accepted one must leave it empty.
    EXPECT_EQ(error.empty(), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(o.et_points, c.points);
    }
  }
  // With no option given, functions have five points.
  EXPECT_EQ(synth::Options{}.et_points, 5);
}

TEST(SynthEt, SameSeedSameBytesOtherSeedOtherBytes) {
  TempDir dir;
  // All five ET files are compared, with 2 as the other seed.
  expect_seed_determinism(dir.path(), {.write = synth::write_et_files, .options = {}, .other_seed = 2, .keys = kKeys});
}

}  // namespace
}  // namespace varnock
