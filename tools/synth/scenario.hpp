// A generated model: everything that several input files must agree on
// (grid, years, structures and their cells, parcels and wells, counties,
// zones, stations), built once from the options and a seed. The file
// writers draw their own values (monthly budgets, precipitation, ...) from
// random streams of their own, so each file is the same whatever else is
// written.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace varnock::synth {

/// How the years are cut into stress periods.
enum class Periods {
  monthly,   // one per month
  seasonal,  // four per year: Jan-Mar, Apr-Jun, Jul-Sep, Oct-Dec
  annual,    // one per year
  single,    // one for the whole run
};

struct Options {
  std::int32_t nrow = 20, ncol = 30, nlay = 2;
  double cell_ft = 1320.0;  // square cells, a quarter mile on a side
  std::int32_t first_year = 2000, years = 2;
  Periods periods = Periods::monthly;
  std::int32_t structures = 12;
  std::int32_t parcels = 3;  // per structure
  std::int32_t native_percent = 25;  // share of the valley left as native land (not irrigated), percent
  std::int32_t wells = 2;    // per parcel
  std::int32_t mi_wells = 4, mi_injection_wells = 2;
  std::int32_t counties = 3, hucs = 4;
  std::int32_t rim_zones = 3;
  std::int32_t flux_regions = 2;  // 0..4 boundary-flux directions
  std::int32_t recharge_zones = 4;
  std::int32_t et_zones = 3, veg_types = 4;
  std::int32_t et_points = 5;  // points of every ET function (1..10)
  std::int32_t flowing_wells = 6, springs = 4, initial_drains = 10;
  std::int32_t stations = 5;  // orographic precipitation stations
  std::int32_t sw_stations = 4;  // surface-water return stations
  std::int32_t sw_return_structures = 0;  // return stations named after the first structures (0: none)
  std::uint64_t seed = 1;

  // Control switches, in control-file order.
  std::int32_t ievt = 1, iflw = 1, irch = 1, ipmp = 1, isir = 1, iprin = 1, iwegc = 1, ibflx = 2, igr = 1,
               iswgw = 1, isand = 0, ippt = 1, im2k = 0, iwadj = 1, isw2gw = 0, irchfac = 1, mnwflag = 0,
               mnw_iunw1 = 0, mnw_iunby = 0, mnw_iunqs = 0, no_alloc_rech = 0, alloc_pump_max = 0;
  std::int32_t ibfdist = 1;  // boundary flux shares: 0 equal per cell, otherwise by conductance
};

/// A model cell, 1-based.
struct Cell {
  std::int32_t lay = 1, row = 1, col = 1;
};

struct Well {
  Cell cell;
  double gpm = 0;         // capacity, gallons per minute (0: out of service)
  std::int32_t year = 0;  // first year of use (0: before records began)
  std::string id;         // up to 20 characters
  std::int32_t top = 1, bottom = 1, multi_parcel = 0;
};

struct Parcel {
  std::string id;  // up to 12 characters
  double acres = 0, weighted_acres = 0;
  std::int32_t sprinkler = 0;
  std::vector<Well> wells;
};

/// A cell of an overlay: the cell, its size (feet of canal or acres) and weight.
struct OverlayCell {
  Cell cell;
  double size = 0, factor = 1.0;
};

/// An irrigation structure (ditch company) with its service area.
struct Structure {
  std::string id;    // up to 12 characters, the key every overlay uses
  std::string name;  // up to 24 characters
  std::vector<OverlayCell> land;   // irrigated cells, acres
  std::vector<OverlayCell> canal;  // canal cells, feet of canal
  std::vector<Parcel> parcels;
  double acres = 0;        // irrigated acres (sum of land)
  double sprinkler = 0.4;  // share of the land under sprinklers
};

struct County {
  std::string abbrev;  // 3 characters
  std::string name;    // up to 12
};

/// A zone of cells with an ID (rim inflow areas, vegetation areas, ...).
struct Zone {
  std::string id;
  std::vector<OverlayCell> cells;
};

/// A municipal or industrial well.
struct MiWell {
  std::string id;  // up to 12 characters
  Cell cell;
  double af_per_month = 0;  // typical volume
};

struct Scenario {
  Options opt;
  std::int32_t nlay = 0, nrow = 0, ncol = 0;
  std::vector<std::int32_t> ibound;  // (lay, row, col), first index fastest
  std::vector<float> gse;            // (row, col), feet
  std::vector<std::int32_t> layhk;   // layers with conductivity data

  std::int32_t first_year = 0, last_year = 0;
  std::vector<std::array<std::int32_t, 4>> periods;  // begin year, end year, begin month, end month

  std::vector<Structure> structures;
  std::vector<County> counties;
  std::vector<std::string> hucs;              // 8 characters
  std::vector<std::string> irrigated_codes;   // irrigated vegetation codes (12)
  std::vector<std::string> native_codes;      // vegetation codes of non-irrigated land (12)
  std::vector<Zone> rim_zones;                // 20-character IDs
  std::vector<std::string> flux_directions;   // 10-character names of the control file
  std::vector<Zone> recharge_zones;           // 24-character names, factors in cells[].factor
  std::vector<MiWell> mi_wells, mi_injection_wells;
  std::vector<std::string> veg_types;         // native vegetation types (20)
  std::vector<std::string> et_zones;          // ET zone names (20)
  std::vector<Cell> flowing_wells, springs;
  std::vector<std::string> stations;          // orographic stations (10)
  std::vector<std::string> sw_stations;       // surface-water return stations (12)

  std::int32_t& ib(std::int32_t k, std::int32_t i, std::int32_t j) {
    return ibound[static_cast<std::size_t>((k - 1) + nlay * ((i - 1) + nrow * (j - 1)))];
  }
  std::int32_t ib(std::int32_t k, std::int32_t i, std::int32_t j) const {
    return ibound[static_cast<std::size_t>((k - 1) + nlay * ((i - 1) + nrow * (j - 1)))];
  }
  float ground(std::int32_t i, std::int32_t j) const {
    return gse[static_cast<std::size_t>((i - 1) + nrow * (j - 1))];
  }
  /// Active cells of layer 1 (IBOUND > 0), row by row.
  std::vector<Cell> active_cells() const;
  /// Years of the run (and of the rim inflow records).
  std::int32_t years() const { return last_year - first_year + 1; }
  /// Acres of one cell.
  double cell_acres() const { return opt.cell_ft * opt.cell_ft / 43560.0; }
};

/// A small deterministic random stream (splitmix64).
class Rng {
 public:
  Rng(std::uint64_t seed, std::uint64_t stream) : s_(seed * 0x9E3779B97F4A7C15ULL ^ (stream + 0x632BE59BD9B4E019ULL)) {}
  std::uint64_t next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  /// Uniform in [0, 1).
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  /// Uniform integer in [lo, hi].
  std::int32_t integer(std::int32_t lo, std::int32_t hi) {
    return lo + static_cast<std::int32_t>(next() % static_cast<std::uint64_t>(hi - lo + 1));
  }

 private:
  std::uint64_t s_;
};

/// Builds the shared model from the options.
Scenario build_scenario(const Options& opt);

}  // namespace varnock::synth
