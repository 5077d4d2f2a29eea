#include "synth/scenario.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdio>

namespace varnock::synth {

namespace {

// Random streams of the shared model; the file writers use other numbers.
enum Stream : std::uint64_t { kGrid = 1, kStructures, kNames, kZones, kPoints, kWells };

const char* const kNameWords[] = {"North", "South", "East", "West", "Upper", "Lower", "Big", "Little",
                                  "Sand", "Willow", "Cedar", "Basalt", "Sage", "Aspen", "Bear", "Elk"};
const char* const kNameKinds[] = {"Canal Co", "Ditch", "Irrig Dist", "Canal", "Slough Ditch", "Feeder"};
const char* const kCountyNames[] = {"ALDERCREEK", "BASALT", "CEDARVALE", "DUNESTONE", "ELKHORN",
                                    "FALLRIVER", "GRANITE", "HOLLOW", "IRONWOOD", "JUNIPER"};
const char* const kIrrigated[] = {"ALFALFA", "GRAIN", "POTATOES", "PASTURE", "BEETS", "CORN"};
const char* const kNative[] = {"SAGEBRUSH", "RIPARIAN", "DRYLAND", "WETLAND", "GRASSLAND"};
const char* const kDirections[] = {"North", "South", "East", "West"};
const char* const kZoneNames[] = {"VALLEY FLOOR", "UPPER BENCH", "LOWER BENCH", "RIVER BOTTOM",
                                  "EAST FAN", "WEST FAN", "NORTH TERRACE", "SOUTH TERRACE"};

std::string numbered(const char* prefix, int n, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%0*d", prefix, digits, n);
  return buf;
}

void build_grid(Scenario& s) {
  const Options& o = s.opt;
  Rng rng(o.seed, kGrid);
  s.nlay = std::max(1, o.nlay);
  s.nrow = std::max(1, o.nrow);
  s.ncol = std::max(1, o.ncol);
  s.ibound.assign(static_cast<std::size_t>(s.nlay) * s.nrow * s.ncol, 0);
  s.gse.assign(static_cast<std::size_t>(s.nrow) * s.ncol, 0.0f);
  // An oval valley; outside it the cells are inactive. The valley drains to
  // the east, where a short stretch of its edge is held at constant head.
  const double ci = (s.nrow + 1) / 2.0, cj = (s.ncol + 1) / 2.0;
  const double ri = std::max(1.0, 0.47 * s.nrow), rj = std::max(1.0, 0.49 * s.ncol);
  for (std::int32_t i = 1; i <= s.nrow; ++i) {
    std::int32_t last = 0;
    for (std::int32_t j = 1; j <= s.ncol; ++j) {
      const double di = (i - ci) / ri, dj = (j - cj) / rj;
      const bool inside = di * di + dj * dj <= 1.0 || s.nrow * s.ncol <= 4;
      for (std::int32_t k = 1; k <= s.nlay; ++k) s.ib(k, i, j) = inside ? 1 : 0;
      if (inside) last = j;
      // Land rises to the west and toward the valley sides; a few feet of relief.
      const double z = 4400.0 + 250.0 * (1.0 - static_cast<double>(j) / s.ncol) + 80.0 * std::fabs(di) +
                       rng.uniform(0.0, 6.0);
      s.gse[static_cast<std::size_t>((i - 1) + s.nrow * (j - 1))] = static_cast<float>(std::round(z * 10.0) / 10.0);
    }
    if (last > 0 && std::fabs(i - ci) <= std::max(1.0, 0.15 * s.nrow))
      for (std::int32_t k = 1; k <= s.nlay; ++k) s.ib(k, i, last) = -1;
  }
  for (std::int32_t k = 1; k <= std::min(s.nlay, 3); ++k) s.layhk.push_back(k);
}

void build_periods(Scenario& s) {
  const Options& o = s.opt;
  s.first_year = o.first_year;
  s.last_year = o.first_year + std::max(1, o.years) - 1;
  for (std::int32_t y = s.first_year; y <= s.last_year; ++y) {
    switch (o.periods) {
      case Periods::monthly:
        for (std::int32_t m = 1; m <= 12; ++m) s.periods.push_back({y, y, m, m});
        break;
      case Periods::seasonal:
        for (std::int32_t q = 0; q < 4; ++q) s.periods.push_back({y, y, 3 * q + 1, 3 * q + 3});
        break;
      case Periods::annual:
        s.periods.push_back({y, y, 1, 12});
        break;
      case Periods::single:
        if (y == s.first_year) s.periods.push_back({s.first_year, s.last_year, 1, 12});
        break;
    }
  }
}

void build_structures(Scenario& s) {
  const Options& o = s.opt;
  Rng rng(o.seed, kStructures);
  Rng names(o.seed, kNames);
  const std::vector<Cell> active = s.active_cells();
  const std::int32_t n = std::max(0, o.structures);
  if (active.empty() || n == 0) return;
  // Service areas: every active cell goes to the nearest seed cell, unless
  // it stays native land (native_percent of the valley, a quarter by default).
  // Distinct seed cells (as many as there are active cells), each irrigated
  // by its own structure, so no structure is left without land.
  std::vector<std::size_t> order(active.size());
  for (std::size_t c = 0; c < order.size(); ++c) order[c] = c;
  for (std::size_t c = order.size(); c > 1; --c)
    std::swap(order[c - 1], order[static_cast<std::size_t>(rng.next() % c)]);
  std::vector<Cell> seeds;
  for (std::int32_t d = 0; d < n; ++d) seeds.push_back(active[order[static_cast<std::size_t>(d) % order.size()]]);
  s.structures.resize(static_cast<std::size_t>(n));
  for (std::int32_t d = 0; d < n; ++d) {
    Structure& st = s.structures[static_cast<std::size_t>(d)];
    st.id = numbered("WD", 1000 + 7 * d, 5);
    st.name = std::string(kNameWords[names.integer(0, 15)]) + " " + kNameWords[names.integer(0, 15)] + " " +
              kNameKinds[names.integer(0, 5)];
    if (st.name.size() > 24) st.name.resize(24);
    st.sprinkler = rng.uniform(0.1, 0.8);
  }
  const double acres = s.cell_acres();
  auto is_seed = [&](const Cell& c) {
    for (const Cell& sd : seeds)
      if (sd.row == c.row && sd.col == c.col) return true;
    return false;
  };
  const double native = std::clamp(o.native_percent, 0, 100) / 100.0;
  for (const Cell& c : active) {
    if (rng.uniform() < native && !is_seed(c)) continue;
    std::size_t best = 0;
    double best_d = 1e300;
    for (std::size_t d = 0; d < seeds.size(); ++d) {
      const double di = c.row - seeds[d].row, dj = c.col - seeds[d].col;
      if (di * di + dj * dj < best_d) {
        best_d = di * di + dj * dj;
        best = d;
      }
    }
    Structure& st = s.structures[best];
    const double a = std::round(acres * rng.uniform(0.45, 1.0) * 100.0) / 100.0;
    st.land.push_back({c, a, rng.uniform() < 0.8 ? 1.0 : std::round(rng.uniform(0.5, 1.0) * 100.0) / 100.0});
    st.acres += a;
  }
  for (std::size_t d = 0; d < s.structures.size(); ++d) {
    Structure& st = s.structures[d];
    // Canals: along the seed's row and column inside the valley, feet of canal per cell.
    const Cell seed = seeds[d];
    for (std::int32_t j = std::max(1, seed.col - 3); j <= std::min(s.ncol, seed.col + 3); ++j)
      if (s.ib(1, seed.row, j) > 0)
        st.canal.push_back({{1, seed.row, j}, std::round(s.opt.cell_ft * rng.uniform(0.6, 1.5)),
                            rng.uniform() < 0.1 ? 0.0005 : std::round(rng.uniform(0.3, 1.0) * 100.0) / 100.0});
    for (std::int32_t i = std::max(1, seed.row - 2); i <= std::min(s.nrow, seed.row + 2); ++i)
      if (i != seed.row && s.ib(1, i, seed.col) > 0)
        st.canal.push_back({{1, i, seed.col}, std::round(s.opt.cell_ft * rng.uniform(0.6, 1.5)),
                            std::round(rng.uniform(0.3, 1.0) * 100.0) / 100.0});
    // Parcels: the land cells dealt out in turn; wells in each parcel's cells.
    const std::int32_t np = st.land.empty() ? 0 : std::max(1, s.opt.parcels);
    st.parcels.resize(static_cast<std::size_t>(np));
    std::vector<std::vector<Cell>> cells(static_cast<std::size_t>(np));
    for (std::size_t c = 0; c < st.land.size(); ++c) {
      const std::size_t p = c % static_cast<std::size_t>(np);
      st.parcels[p].acres += st.land[c].size;
      cells[p].push_back(st.land[c].cell);
    }
    for (std::size_t p = 0; p < st.parcels.size(); ++p) {
      Parcel& pa = st.parcels[p];
      pa.id = numbered((st.id.substr(2) + "P").c_str(), static_cast<int>(p + 1), 3);
      pa.acres = std::round(pa.acres * 100.0) / 100.0;
      pa.weighted_acres = std::round(pa.acres * rng.uniform(0.85, 1.0) * 100.0) / 100.0;
      pa.sprinkler = rng.uniform() < st.sprinkler ? 1 : 0;
      for (std::int32_t w = 0; w < std::max(0, s.opt.wells) && !cells[p].empty(); ++w) {
        Well wl;
        wl.cell = cells[p][static_cast<std::size_t>(rng.integer(0, static_cast<std::int32_t>(cells[p].size()) - 1))];
        wl.cell.lay = std::min(2, s.nlay);
        wl.gpm = std::round(rng.uniform(300.0, 3000.0));
        wl.year = rng.uniform() < 0.15 ? 0 : rng.integer(1950, s.first_year);
        wl.id = pa.id + "-" + std::to_string(w + 1);
        wl.top = 1;
        wl.bottom = s.nlay;
        wl.multi_parcel = rng.uniform() < 0.1 ? 1 : 0;
        pa.wells.push_back(wl);
      }
    }
    st.acres = std::round(st.acres * 100.0) / 100.0;
  }
}

// The nearest of `cells` to `c` (rows and columns being the same size); the
// first of equals. `cells` is not empty.
Cell nearest(const std::vector<Cell>& cells, const Cell& c) {
  std::size_t best = 0;
  std::int64_t best_d = -1;
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const std::int64_t di = cells[k].row - c.row, dj = cells[k].col - c.col;
    if (best_d < 0 || di * di + dj * dj < best_d) {
      best_d = di * di + dj * dj;
      best = k;
    }
  }
  return cells[best];
}

// What the pumping of a structure's wells is like, by the structure's
// position, so that even a model of five structures holds every kind.
enum class WellRole {
  mixed,            // parcels with and without sprinklers, as drawn
  parcel_off_grid,  // the wells of its first parcel stand just outside the active valley
  sprinkler_only,   // every parcel under sprinklers
  constant_head,    // the first well of its last parcel stands on a constant-head cell
  no_capacity,      // every well out of service (0 gpm)
  flood_only,       // no parcel under sprinklers
};

WellRole well_role(std::size_t d) {
  switch (d % 6) {
    case 0: return WellRole::parcel_off_grid;
    case 1: return WellRole::sprinkler_only;
    case 2: return WellRole::constant_head;
    case 3: return d % 12 == 3 ? WellRole::no_capacity : WellRole::mixed;
    case 4: return WellRole::flood_only;
    default: return WellRole::mixed;
  }
}

// The pumping traits of the wells, drawn from a stream of their own after
// the structures are built (so the overlays stay what they were): a few wells
// out of service or small, some that come into use during the run, and the
// structure roles above.
void build_well_traits(Scenario& s) {
  Rng rng(s.opt.seed, kWells);
  const std::int32_t lay = std::min(2, s.nlay);  // the layer the wells are drilled to
  std::vector<Cell> inactive, constant_head;
  for (std::int32_t i = 1; i <= s.nrow; ++i)
    for (std::int32_t j = 1; j <= s.ncol; ++j) {
      if (s.ib(lay, i, j) == 0) inactive.push_back({lay, i, j});
      if (s.ib(lay, i, j) < 0) constant_head.push_back({lay, i, j});
    }
  for (std::size_t d = 0; d < s.structures.size(); ++d) {
    Structure& st = s.structures[d];
    for (Parcel& p : st.parcels)
      for (Well& w : p.wells) {
        const double capacity = rng.uniform(), small = std::round(rng.uniform(20.0, 250.0)), start = rng.uniform();
        if (capacity < 0.05) w.gpm = 0.0;  // out of service
        else if (capacity < 0.15) w.gpm = small;  // a stock or garden well
        // Drilled during the run: it pumps from its first year on (a part of a
        // stress period that spans that year).
        if (start < 0.12 && s.last_year > s.first_year) w.year = rng.integer(s.first_year + 1, s.last_year);
      }
    // Parcels that hold wells, first to last.
    std::vector<Parcel*> with_wells;
    for (Parcel& p : st.parcels)
      if (!p.wells.empty()) with_wells.push_back(&p);
    switch (well_role(d)) {
      case WellRole::mixed: break;
      case WellRole::sprinkler_only:
        for (Parcel& p : st.parcels) p.sprinkler = 1;
        break;
      case WellRole::flood_only:
        for (Parcel& p : st.parcels) p.sprinkler = 0;
        break;
      case WellRole::no_capacity:
        for (Parcel& p : st.parcels)
          for (Well& w : p.wells) w.gpm = 0.0;
        break;
      case WellRole::parcel_off_grid:
        if (!with_wells.empty() && !inactive.empty())
          for (Well& w : with_wells.front()->wells) w.cell = nearest(inactive, w.cell);
        break;
      case WellRole::constant_head:
        if (!with_wells.empty() && !constant_head.empty()) {
          Well& w = with_wells.back()->wells.front();
          w.cell = nearest(constant_head, w.cell);
        }
        break;
    }
  }
}

// Edge cells of the valley on one side, for rim inflow zones.
std::vector<Cell> west_edge(const Scenario& s) {
  std::vector<Cell> edge;
  for (std::int32_t i = 1; i <= s.nrow; ++i)
    for (std::int32_t j = 1; j <= s.ncol; ++j)
      if (s.ib(1, i, j) > 0) {
        edge.push_back({1, i, j});
        break;
      }
  return edge;
}

void build_zones(Scenario& s) {
  const Options& o = s.opt;
  Rng rng(o.seed, kZones);
  const double acres = s.cell_acres();
  for (std::int32_t c = 0; c < std::clamp(o.counties, 0, 10); ++c) {
    const std::string name = kCountyNames[c];
    s.counties.push_back({name.substr(0, 3), name});
  }
  for (std::int32_t h = 0; h < std::max(0, o.hucs); ++h) s.hucs.push_back(numbered("1704", 201 + 13 * h, 4));
  for (const char* c : kIrrigated) s.irrigated_codes.push_back(c);
  s.irrigated_codes.resize(4);
  for (const char* c : kNative) s.native_codes.push_back(c);
  s.native_codes.resize(3);

  const std::vector<Cell> edge = west_edge(s);
  const std::int32_t nz = std::max(0, o.rim_zones);
  for (std::int32_t z = 0; z < nz; ++z) {
    Zone zone;
    zone.id = numbered("RIM CREEK ", z + 1, 2);
    for (std::size_t e = static_cast<std::size_t>(z); e < edge.size(); e += static_cast<std::size_t>(nz))
      zone.cells.push_back({edge[e], std::round(acres * rng.uniform(0.3, 1.0) * 100.0) / 100.0, 1.0});
    s.rim_zones.push_back(zone);
  }
  // The control file lists one direction per boundary-flux region.
  const std::int32_t regions = o.ibflx != 0 ? std::min(4, std::abs(o.ibflx)) : std::clamp(o.flux_regions, 0, 4);
  for (std::int32_t r = 0; r < regions; ++r) s.flux_directions.push_back(kDirections[r]);

  const std::int32_t nrz = std::clamp(o.recharge_zones, 0, 8);
  for (std::int32_t z = 0; z < nrz; ++z) {
    Zone zone;
    zone.id = kZoneNames[z];
    zone.cells.push_back({{1, 1, 1}, 0.0, std::round(rng.uniform(0.7, 1.3) * 100.0) / 100.0});  // the zone's factor
    s.recharge_zones.push_back(zone);
  }

  const std::vector<Cell> active = s.active_cells();
  auto pick = [&](std::int32_t layer) {
    Cell c = active[static_cast<std::size_t>(rng.integer(0, static_cast<std::int32_t>(active.size()) - 1))];
    c.lay = std::min(layer, s.nlay);
    return c;
  };
  if (!active.empty()) {
    for (std::int32_t w = 0; w < std::max(0, o.mi_wells); ++w)
      s.mi_wells.push_back({numbered("CITY-PW", w + 1, 2), pick(2), std::round(rng.uniform(10.0, 250.0))});
    for (std::int32_t w = 0; w < std::max(0, o.mi_injection_wells); ++w)
      s.mi_injection_wells.push_back({numbered("PLANT-INJ", w + 1, 2), pick(2), std::round(rng.uniform(5.0, 80.0))});
    for (std::int32_t w = 0; w < std::max(0, o.flowing_wells); ++w) s.flowing_wells.push_back(pick(2));
    for (std::int32_t w = 0; w < std::max(0, o.springs); ++w) s.springs.push_back(pick(1));
  }
  for (std::int32_t v = 0; v < std::clamp(o.veg_types, 0, 5); ++v) s.veg_types.push_back(kNative[v]);
  for (std::int32_t z = 0; z < std::max(0, o.et_zones); ++z) s.et_zones.push_back(numbered("ET ZONE ", z + 1, 2));
  for (std::int32_t t = 0; t < std::clamp(o.stations, 0, 20); ++t) s.stations.push_back(numbered("STA", t + 1, 3));
  for (std::int32_t t = 0; t < std::max(0, o.sw_stations); ++t) s.sw_stations.push_back(numbered("SWRET", t + 1, 3));
  // Returns reach groundwater through the land of the structure whose ID the
  // station bears; the first stations may be named so, the others match none.
  const std::size_t named = std::min({static_cast<std::size_t>(std::max(0, o.sw_return_structures)),
                                      s.sw_stations.size(), s.structures.size()});
  for (std::size_t t = 0; t < named; ++t) s.sw_stations[t] = s.structures[t].id;
}

}  // namespace

std::vector<Cell> Scenario::active_cells() const {
  std::vector<Cell> out;
  for (std::int32_t i = 1; i <= nrow; ++i)
    for (std::int32_t j = 1; j <= ncol; ++j)
      if (ib(1, i, j) > 0) out.push_back({1, i, j});
  return out;
}

Scenario build_scenario(const Options& opt) {
  Scenario s;
  s.opt = opt;
  build_grid(s);
  build_periods(s);
  build_structures(s);
  build_well_traits(s);
  build_zones(s);
  return s;
}

}  // namespace varnock::synth
