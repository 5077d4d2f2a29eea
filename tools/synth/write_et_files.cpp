// The ET family of a generated model: the sub-irrigated crop overlays, the ET
// zones and functions, the native vegetation overlay and the flowing-well
// locations.
//
// Sub-irrigated meadows lie in the river bottom, the band of low ground along
// the valley's axis; native vegetation covers the active cells that no
// structure irrigates, wetter types near the axis and drier ones toward the
// valley sides. ET rates are in feet per day, depths in feet below land.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "synth/writers.hpp"

namespace varnock::synth {

using textio::Format;
using textio::FString;

namespace {

// Streams of the files written here; crop k uses kCrop + k.
enum Stream : std::uint64_t { kCrop = 200, kEtData = 210, kNative = 211 };

// Depths of the ET function points as shares of the extinction depth, at
// 0, 1/4, 1/2, 3/4 and all of the way down the function: the points crowd
// toward land surface, where the rates fall fastest. Five points (the
// default) take these shares; other counts read the profile between them.
constexpr double kDepthProfile[] = {0.0, 0.15, 0.35, 0.6, 1.0};

/// Share of the extinction depth at point i (0-based) of a function of n points.
double depth_share(std::int32_t i, std::int32_t n) {
  if (n < 2) return 0.0;
  constexpr int kSpans = static_cast<int>(std::size(kDepthProfile)) - 1;
  const double t = static_cast<double>(kSpans) * i / (n - 1);
  const int k = std::min(kSpans - 1, static_cast<int>(t));
  return kDepthProfile[k] + (t - k) * (kDepthProfile[k + 1] - kDepthProfile[k]);
}

// Native vegetation areas carrying this name are counted as the wettest type.
const char* const kAliasName = "OPEN WATER";

// Relative ET demand of each month, January first.
const double kMonthDemand[12] = {0.05, 0.10, 0.25, 0.50, 0.80, 1.00, 1.00, 0.90, 0.65, 0.35, 0.12, 0.05};

const Format kCropHead{"(A12,I12,2F12.2)"};    // read "(A12,I12,2F12.0)"
const Format kNativeHead{"(A24,I12,2F12.2)"};  // counted "(A24,I12)", read free format
const Format kCount{"(I12)"};

double round_to(double v, double step) { return std::round(v / step) * step; }

/// A text as a free-format item: quoted when it holds a separator.
std::string text_item(const std::string& s) {
  if (s.find_first_of(" ,/'\"") == std::string::npos && !s.empty()) return s;
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += '\'';
    q += c;
  }
  return q + "'";
}

/// Rows of the river bottom: the low band along the valley's axis.
bool river_bottom(const Scenario& s, std::int32_t row) {
  const double axis = (s.nrow + 1) / 2.0;
  return std::fabs(row - axis) <= std::max(1.0, 0.12 * s.nrow);
}

std::string crop_name(std::int32_t k) {
  if (k == 1) return "SUB-IRR MEADOW";
  if (k == 2) return "SUB-IRR PASTURE";
  return "SUB-IRR CROP " + std::to_string(k);
}

/// A structure's share of sub-irrigated crop k: some of its river-bottom land cells.
struct CropStructure {
  const Structure* st = nullptr;
  std::vector<OverlayCell> cells;
};

// Crop 1 takes at most 55% of a land cell and crop 2 at most 35%, so where
// both crops share a cell they stay inside its irrigated acres.
std::vector<CropStructure> crop_structures(const Scenario& s, std::int32_t k) {
  Rng rng(s.opt.seed, kCrop + static_cast<std::uint64_t>(k));
  const double pick = k == 1 ? 0.6 : 0.35;
  const double lo = k == 1 ? 0.2 : 0.1, hi = k == 1 ? 0.55 : 0.35;
  auto crop_cell = [&](const OverlayCell& land) {
    const double acres = std::max(0.01, round_to(land.size * rng.uniform(lo, hi), 0.01));
    const double factor = rng.uniform() < 0.85 ? 1.0 : round_to(rng.uniform(0.6, 1.0), 0.01);
    return OverlayCell{land.cell, acres, factor};
  };
  std::vector<CropStructure> out;
  for (const Structure& st : s.structures) {
    CropStructure cs{&st, {}};
    for (const OverlayCell& land : st.land)
      if (river_bottom(s, land.cell.row) && rng.uniform() < pick) cs.cells.push_back(crop_cell(land));
    if (!cs.cells.empty()) out.push_back(std::move(cs));
  }
  if (out.empty()) {
    // No river-bottom land drawn: the lowest land cell of the first structure with land.
    for (const Structure& st : s.structures) {
      if (st.land.empty()) continue;
      const OverlayCell* low = &st.land.front();
      for (const OverlayCell& c : st.land)
        if (s.ground(c.cell.row, c.cell.col) < s.ground(low->cell.row, low->cell.col)) low = &c;
      out.push_back({&st, {crop_cell(*low)}});
      break;
    }
  }
  return out;
}

void write_crop(const Scenario& s, Model& m, std::int32_t k, const std::string& key, const std::string& file) {
  OutFile f(m.path(file));
  char head[96];
  std::snprintf(head, sizeof head, "# Sub-irrigated crop %d (%s): river-bottom land of the structures", k,
                crop_name(k).c_str());
  f.line(head);
  f.line("# Structure ID, number of cells, acres, acres x factor; then per cell layer, row, column, acres, factor");
  for (const CropStructure& cs : crop_structures(s, k)) {
    double acres = 0, weighted = 0;
    for (const OverlayCell& c : cs.cells) {
      acres += c.size;
      weighted += c.size * c.factor;
    }
    f.write(kCropHead, FString<12>(cs.st->id), static_cast<std::int32_t>(cs.cells.size()), static_cast<float>(acres),
            static_cast<float>(weighted));
    for (const OverlayCell& c : cs.cells)
      f.free(c.cell.lay, c.cell.row, c.cell.col, static_cast<float>(c.size), static_cast<float>(c.factor));
  }
  f.close();
  m.bind(key, file);
}

/// The vegetation types from wettest to driest.
std::vector<std::string> wet_to_dry(const Scenario& s) {
  static const char* const kWetness[] = {"RIPARIAN", "WETLAND", "GRASSLAND", "SAGEBRUSH", "DRYLAND"};
  auto rank = [](const std::string& t) {
    for (std::size_t r = 0; r < std::size(kWetness); ++r)
      if (t == kWetness[r]) return r;
    return std::size(kWetness);
  };
  std::vector<std::string> order = s.veg_types;
  std::stable_sort(order.begin(), order.end(),
                   [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
  return order;
}

/// The type that alias areas are counted as: wetland, riparian, or the first type.
std::string alias_type(const Scenario& s) {
  for (const char* t : {"WETLAND", "RIPARIAN"})
    if (std::find(s.veg_types.begin(), s.veg_types.end(), t) != s.veg_types.end()) return t;
  return s.veg_types.empty() ? std::string(kAliasName) : s.veg_types.front();
}

struct NativeBlock {
  std::string name;
  std::vector<OverlayCell> cells;
};

/// Native vegetation: one block per type in the scenario's order, then the alias areas.
std::vector<NativeBlock> native_blocks(const Scenario& s) {
  std::vector<NativeBlock> blocks;
  if (s.veg_types.empty()) return blocks;
  for (const std::string& t : s.veg_types) blocks.push_back({t, {}});
  blocks.push_back({kAliasName, {}});
  const std::size_t alias = blocks.size() - 1;
  const std::vector<std::string> order = wet_to_dry(s);
  auto block_of = [&](const std::string& t) {
    return static_cast<std::size_t>(std::find(s.veg_types.begin(), s.veg_types.end(), t) - s.veg_types.begin());
  };
  const std::string alias_to = alias_type(s);

  std::vector<char> irrigated(static_cast<std::size_t>(s.nrow) * s.ncol, 0);
  for (const Structure& st : s.structures)
    for (const OverlayCell& c : st.land)
      irrigated[static_cast<std::size_t>((c.cell.row - 1) + s.nrow * (c.cell.col - 1))] = 1;

  Rng rng(s.opt.seed, kNative);
  const double cell = s.cell_acres();
  const double axis = (s.nrow + 1) / 2.0, half = std::max(1.0, 0.47 * s.nrow);
  const auto nv = static_cast<std::int32_t>(order.size());
  auto factor = [&] { return rng.uniform() < 0.8 ? 1.0 : round_to(rng.uniform(0.5, 1.0), 0.01); };
  for (const Cell& c : s.active_cells()) {
    if (irrigated[static_cast<std::size_t>((c.row - 1) + s.nrow * (c.col - 1))]) continue;
    const double band = std::clamp(std::fabs(c.row - axis) / half + rng.uniform(-0.12, 0.12), 0.0, 0.999);
    const std::int32_t wet = std::min(nv - 1, static_cast<std::int32_t>(band * nv));
    const double share = rng.uniform(0.55, 0.9);
    const std::string& primary = order[static_cast<std::size_t>(wet)];
    const std::size_t b = primary == alias_to && rng.uniform() < 0.12 ? alias : block_of(primary);
    blocks[b].cells.push_back({c, round_to(cell * share, 0.01), factor()});
    if (nv > 1 && rng.uniform() < 0.25) {
      // A second, neighbouring type on the rest of the cell.
      const std::int32_t other = wet + 1 < nv ? wet + 1 : wet - 1;
      const double rest = rng.uniform(0.05, 0.95 - share);
      blocks[block_of(order[static_cast<std::size_t>(other)])].cells.push_back(
          {c, std::max(0.01, round_to(cell * rest, 0.01)), factor()});
    }
  }
  return blocks;
}

void write_native(const Scenario& s, Model& m) {
  OutFile f(m.path("native_vegetation.dat"));
  f.line("# Native vegetation on non-irrigated land: type, number of cells, acres, acres x factor;");
  f.line("# then per cell layer, row, column, acres, factor");
  for (const NativeBlock& b : native_blocks(s)) {
    double acres = 0, weighted = 0;
    for (const OverlayCell& c : b.cells) {
      acres += c.size;
      weighted += c.size * c.factor;
    }
    f.write(kNativeHead, FString<24>(text_item(b.name)), static_cast<std::int32_t>(b.cells.size()),
            static_cast<float>(acres), static_cast<float>(weighted));
    for (const OverlayCell& c : b.cells)
      f.free(c.cell.lay, c.cell.row, c.cell.col, static_cast<float>(c.size), static_cast<float>(c.factor));
  }
  f.close();
  m.bind("GIS_NativeLand_Data", "native_vegetation.dat");
}

void write_et_data(const Scenario& s, Model& m) {
  Rng rng(s.opt.seed, kEtData);
  const std::int32_t crops = std::clamp(s.opt.isir, 0, 5);
  const auto native_zones = static_cast<std::int32_t>(s.et_zones.size());
  const std::int32_t nez = native_zones + crops;
  const auto net = static_cast<std::int32_t>(s.veg_types.empty() ? 0 : s.veg_types.size() + 1);
  const auto nsp = static_cast<std::int32_t>(s.periods.size());

  // The types of each native zone, dealt out in turn.
  std::vector<std::vector<std::string>> types(static_cast<std::size_t>(native_zones));
  for (std::size_t v = 0; v < s.veg_types.size() && native_zones > 0; ++v)
    types[v % static_cast<std::size_t>(native_zones)].push_back(s.veg_types[v]);

  // Depths shared by all zones, down to an extinction depth of 10 to 20 feet.
  // A function of one point is its land-surface rate alone.
  const std::int32_t npts = s.opt.et_points;
  const double extinction = round_to(rng.uniform(10.0, 20.0), 0.5);
  std::vector<double> x(static_cast<std::size_t>(npts));
  for (std::int32_t i = 0; i < npts; ++i)
    x[static_cast<std::size_t>(i)] = round_to(extinction * depth_share(i, npts), 0.1);
  if (npts > 1) x.back() = extinction;

  // Rates (ft/day): the most at land surface, none at the extinction depth.
  const std::vector<std::string> order = wet_to_dry(s);
  auto curve = [&](double top) {
    const double shape = rng.uniform(0.8, 2.0);
    std::vector<double> y(static_cast<std::size_t>(npts));
    for (std::int32_t i = 0; i < npts; ++i)
      y[static_cast<std::size_t>(i)] =
          round_to(top * std::pow(1.0 - x[static_cast<std::size_t>(i)] / extinction, shape), 0.00001);
    if (npts > 1) y.back() = 0.0;
    return y;
  };
  std::vector<std::vector<double>> y;
  for (std::int32_t z = 0; z < native_zones; ++z) {
    // Wetter zones transpire more: 0.014 ft/day for riparian land, 0.005 for the driest.
    double dryness = 0.5;
    const auto& zt = types[static_cast<std::size_t>(z)];
    if (!zt.empty() && order.size() > 1) {
      double sum = 0;
      for (const std::string& t : zt)
        sum += static_cast<double>(std::find(order.begin(), order.end(), t) - order.begin()) / (order.size() - 1.0);
      dryness = sum / static_cast<double>(zt.size());
    }
    y.push_back(curve((0.014 - 0.009 * dryness) * rng.uniform(0.9, 1.1)));
  }
  for (std::int32_t k = 1; k <= crops; ++k) y.push_back(curve(rng.uniform(0.015, 0.025)));

  OutFile f(m.path("et_data.dat"));
  f.line("# ET zones and functions: zones, native vegetation areas, points per function;");
  f.line("# renaming rule (areas named ... count as type ...); per zone its name, types and type names;");
  f.line("# depths below land (ft); per zone the ET rate at each depth (ft/day); monthly adjustment factors.");
  f.line("# The last zones are those of the sub-irrigated crops, crop 1 first.");
  f.free(nez, net, npts);
  f.free(text_item(kAliasName));
  f.free(text_item(alias_type(s)));
  for (std::int32_t z = 0; z < native_zones; ++z) {
    const auto& zt = types[static_cast<std::size_t>(z)];
    f.free(text_item(s.et_zones[static_cast<std::size_t>(z)]), static_cast<std::int32_t>(zt.size()));
    for (const std::string& t : zt) f.free(text_item(t));
  }
  for (std::int32_t k = 1; k <= crops; ++k) {
    f.free(text_item(crop_name(k)), std::int32_t{1});
    f.free(text_item(crop_name(k)));
  }
  for (double v : x) f.free(static_cast<float>(v));
  for (const auto& zy : y)
    for (double v : zy) f.free(static_cast<float>(v));
  // One factor per stress period for the first twelve; later periods repeat them.
  for (std::int32_t p = 0; p < std::min(nsp, 12); ++p) {
    const auto& sp = s.periods[static_cast<std::size_t>(p)];
    const std::int32_t first = sp[0] == sp[1] ? sp[2] : 1, last = sp[0] == sp[1] ? sp[3] : 12;
    double demand = 0;
    for (std::int32_t mo = first; mo <= last; ++mo) demand += kMonthDemand[mo - 1];
    demand /= std::max(1, last - first + 1);
    f.free(static_cast<float>(round_to(demand * rng.uniform(0.92, 1.08), 0.001)));
  }
  f.close();
  m.bind("Et_Data", "et_data.dat");
}

void write_flowing_wells(const Scenario& s, Model& m) {
  OutFile f(m.path("flowing_wells.dat"));
  f.line("# Flowing wells (under 50 gpm): their number, then layer, row, column of each");
  f.write(kCount, static_cast<std::int32_t>(s.flowing_wells.size()));
  for (const Cell& c : s.flowing_wells) f.free(c.lay, c.row, c.col);
  f.close();
  m.bind("GIS_FlowingWell_Data", "flowing_wells.dat");
}

}  // namespace

void write_et_files(const Scenario& s, Model& m) {
  write_crop(s, m, 1, "SubIrrigated_Crop_01", "subirrigated_crop_01.dat");
  write_crop(s, m, 2, "SubIrrigated_Crop_02", "subirrigated_crop_02.dat");
  write_et_data(s, m);
  write_native(s, m);
  write_flowing_wells(s, m);
}

}  // namespace varnock::synth
