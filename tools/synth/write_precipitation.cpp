// The precipitation family of a generated model: the precipitation-zone
// overlay and the county/HUC recharge tables, the kriged monthly grids (or
// their land-use adjusted form), the sand-dune cells, and the inputs of the
// orographic method (ground, land-use grids, station weights, station data).
//
// All of them share one climate: a normal annual precipitation for every
// cell (8 to 14 inches, more on the higher ground to the west), a share of
// the year's precipitation for every month (wet winters and springs, dry
// summers) and a wetness factor for every month of every year. The kriged
// grids, the county/HUC tables and the station records are drawn from it, so
// a wet month is wet in every file.
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "synth/writers.hpp"

namespace varnock::synth {

using textio::Format;
using textio::FString;

namespace {

// Random streams of the files written here.
enum Stream : std::uint64_t {
  kClimate = 201,
  kZones = 202,
  kCountyHuc = 203,
  kKriged = 204,
  kSand = 205,
  kStations = 206,
  kStationData = 207,
};

// Share of a year's precipitation that falls in each month, January first.
constexpr std::array<double, 12> kMonthShare{0.11, 0.10, 0.11, 0.10, 0.10, 0.06,
                                             0.03, 0.04, 0.05, 0.07, 0.10, 0.13};
// Share of a month's precipitation that recharges the aquifer: irrigated
// fields are kept moist and pass more of it than native land, where summer
// rain is all used by plants.
constexpr std::array<double, 12> kRechargeIrr{0.45, 0.45, 0.40, 0.30, 0.20, 0.15,
                                              0.10, 0.10, 0.15, 0.25, 0.40, 0.45};
constexpr std::array<double, 12> kRechargeNon{0.20, 0.22, 0.20, 0.12, 0.05, 0.02,
                                              0.00, 0.00, 0.02, 0.05, 0.12, 0.18};

// Years of station records before the run begins (the reader drops them).
constexpr std::int32_t kStationLeadYears = 2;
// Most special precipitation (sand dune) cells the reader keeps.
constexpr std::size_t kMaxSandCells = 1200;

// Elevation function of the orographic weights, f(z) = (c2 z + c1) z + c0:
// every coefficient positive, so f > 0 at any elevation above sea level.
constexpr float kC0 = 0.25f, kC1 = 1.5e-4f, kC2 = 1.0e-8f;

double round_to(double v, double step) { return std::round(v / step) * step; }

// A file too large to hold in memory at once (the kriged grids of a large
// model are a few hundred megabytes): written out a megabyte at a time.
class StreamFile {
 public:
  explicit StreamFile(const std::filesystem::path& path)
      : path_(path), out_(path, std::ios::binary | std::ios::trunc) {}
  StreamFile(const StreamFile&) = delete;
  StreamFile& operator=(const StreamFile&) = delete;

  template <class... A>
  void write(const Format& fmt, const A&... a) {
    const auto items = textio::out_items(a...);
    textio::write_records(fmt, items, buf_);
    if (buf_.size() >= kChunk) flush();
  }
  template <class... A>
  void free(const A&... a) {
    const auto items = textio::out_items(a...);
    textio::write_free(items, buf_);
  }
  void line(std::string_view text) {
    buf_.append(text);
    buf_ += '\n';
  }
  void close() {
    flush();
    out_.close();
    if (!out_) throw std::runtime_error("cannot write " + path_.string());
  }

 private:
  static constexpr std::size_t kChunk = std::size_t{1} << 20;
  void flush() {
    out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
    buf_.clear();
  }
  std::filesystem::path path_;
  std::ofstream out_;
  textio::TextBuffer buf_;
};

// Wetness factor of every month of the years the files cover.
class Climate {
 public:
  Climate(const Scenario& s, std::int32_t first, std::int32_t last) : first_(first) {
    Rng rng(s.opt.seed, kClimate);
    for (std::int32_t y = first; y <= last; ++y) {
      const double wet = rng.uniform(0.8, 1.2);
      for (int m = 0; m < 12; ++m) f_.push_back(wet * rng.uniform(0.6, 1.4));
    }
  }
  /// Factor of month m (1..12) of year y.
  double at(std::int32_t y, int m) const { return f_[static_cast<std::size_t>(12 * (y - first_) + m - 1)]; }

 private:
  std::int32_t first_;
  std::vector<double> f_;
};

// Normal annual precipitation of a cell, inches: rises with the ground.
double normal_precip(const Scenario& s, std::int32_t i, std::int32_t j) {
  const double z = s.ground(i, j);
  return std::clamp(9.0 + 4.0 * (z - 4400.0) / 350.0, 8.0, 14.0);
}

// The county (column band) and HUC (row band) of a cell.
std::size_t county_of(const Scenario& s, std::int32_t j) {
  return static_cast<std::size_t>(j - 1) * s.counties.size() / static_cast<std::size_t>(s.ncol);
}
std::size_t huc_of(const Scenario& s, std::int32_t i) {
  return static_cast<std::size_t>(i - 1) * s.hucs.size() / static_cast<std::size_t>(s.nrow);
}

std::size_t cell_index(const Scenario& s, std::int32_t i, std::int32_t j) {
  return static_cast<std::size_t>((i - 1) + s.nrow * (j - 1));
}

// Irrigated acres of every cell, from the structures' irrigated land.
struct IrrigatedLand {
  std::vector<double> acres, factor;
};
IrrigatedLand irrigated_land(const Scenario& s) {
  IrrigatedLand l;
  const auto n = static_cast<std::size_t>(s.nrow) * static_cast<std::size_t>(s.ncol);
  l.acres.assign(n, 0.0);
  l.factor.assign(n, 1.0);
  for (const Structure& st : s.structures)
    for (const OverlayCell& c : st.land) {
      const std::size_t k = cell_index(s, c.cell.row, c.cell.col);
      l.acres[k] += c.size;
      l.factor[k] = c.factor;
    }
  return l;
}

// Share of a cell under irrigation, 0..1.
double irrigated_share(const Scenario& s, const IrrigatedLand& l, std::int32_t i, std::int32_t j) {
  return std::clamp(l.acres[cell_index(s, i, j)] / s.cell_acres(), 0.0, 1.0);
}

// --- County/HUC method ---------------------------------------------------------

struct ZoneCell {
  std::int32_t row, col;
  double acres, factor;
};

void write_zones(const Scenario& s, Model& m, const IrrigatedLand& land) {
  static const Format kHead{"(A8,A3,A12,1X,I12,2F12.2)"};
  static const Format kCell{"(I12,12X,2I12,F12.2,F12.3)"};
  Rng rng(s.opt.seed, kZones);
  const std::size_t nc = s.counties.size(), nh = s.hucs.size();
  const std::size_t ni = s.irrigated_codes.size(), nn = s.native_codes.size();
  const std::size_t ncode = ni + nn;
  // Zones are (HUC, county, vegetation code); an irrigated cell also has
  // native land on the acres its structure does not irrigate.
  std::vector<std::vector<ZoneCell>> zones(nh * nc * ncode);
  if (nc > 0 && nh > 0 && nn > 0) {
    for (const Cell& c : s.active_cells()) {
      const std::size_t z0 = (huc_of(s, c.row) * nc + county_of(s, c.col)) * ncode;
      const std::size_t k = cell_index(s, c.row, c.col);
      double native = s.cell_acres();
      if (land.acres[k] > 0.0 && ni > 0) {
        const double a = std::min(round_to(land.acres[k], 0.01), native);
        const auto code = static_cast<std::size_t>(rng.integer(0, static_cast<std::int32_t>(ni) - 1));
        zones[z0 + code].push_back({c.row, c.col, a, land.factor[k]});
        native -= a;
      }
      native = round_to(native, 0.01);
      const auto code = ni + static_cast<std::size_t>(rng.integer(0, static_cast<std::int32_t>(nn) - 1));
      if (native >= 0.01) zones[z0 + code].push_back({c.row, c.col, native, 1.0});
    }
  }
  OutFile f(m.path("precip_zones.dat"));
  f.line("# Precipitation zones: HUC, county, vegetation code, cells, acres, acres x factor;");
  f.line("# then layer, row, column, acres and factor of each cell of the zone");
  for (std::size_t h = 0; h < nh; ++h)
    for (std::size_t c = 0; c < nc; ++c)
      for (std::size_t v = 0; v < ncode; ++v) {
        const std::vector<ZoneCell>& cells = zones[(h * nc + c) * ncode + v];
        if (cells.empty()) continue;
        double total = 0.0, weighted = 0.0;
        for (const ZoneCell& z : cells) {
          total += z.acres;
          weighted += round_to(z.acres * z.factor, 0.01);
        }
        const std::string& code = v < ni ? s.irrigated_codes[v] : s.native_codes[v - ni];
        f.write(kHead, FString<8>(s.hucs[h]), FString<3>(s.counties[c].abbrev), FString<12>(code),
                static_cast<std::int32_t>(cells.size()), total, weighted);
        for (const ZoneCell& z : cells) f.write(kCell, std::int32_t{1}, z.row, z.col, z.acres, z.factor);
      }
  f.close();
  m.bind("GIS_PrecipZone_Data", "precip_zones.dat");
}

// Monthly precipitation recharge of every county/HUC pair, one record per
// pair and year, the pairs of a year in the same order every year.
void write_county_huc(const Scenario& s, Model& m, const Climate& climate) {
  static const Format kRecord{"(I4,6X,A10,A8,12F10.3)"};
  const std::size_t nc = s.counties.size(), nh = s.hucs.size();
  // Normal precipitation of a pair: the mean over its active cells (over all
  // its cells when none is active).
  std::vector<double> sum(nc * nh, 0.0), all(nc * nh, 0.0);
  std::vector<std::int32_t> n(nc * nh, 0), nall(nc * nh, 0);
  if (nc > 0 && nh > 0) {
    for (std::int32_t i = 1; i <= s.nrow; ++i)
      for (std::int32_t j = 1; j <= s.ncol; ++j) {
        const std::size_t p = county_of(s, j) * nh + huc_of(s, i);
        all[p] += normal_precip(s, i, j);
        ++nall[p];
        if (s.ib(1, i, j) > 0) {
          sum[p] += normal_precip(s, i, j);
          ++n[p];
        }
      }
  }
  std::vector<double> normal(nc * nh, 10.0);
  for (std::size_t p = 0; p < normal.size(); ++p)
    normal[p] = n[p] > 0 ? sum[p] / n[p] : nall[p] > 0 ? all[p] / nall[p] : 10.0;

  const char* const files[2] = {"ppt_county_huc_irr.dat", "ppt_county_huc_non.dat"};
  const char* const keys[2] = {"CountyHucPpt_Irr", "CountyHucPpt_Non"};
  const char* const land[2] = {"irrigated land", "non-irrigated land"};
  for (int t = 0; t < 2; ++t) {
    Rng rng(s.opt.seed, kCountyHuc + 100 * static_cast<std::uint64_t>(t));
    const std::array<double, 12>& share = t == 0 ? kRechargeIrr : kRechargeNon;
    OutFile f(m.path(files[t]));
    f.line(std::string("# Precipitation recharge on ") + land[t] + " by county and HUC, inches per month");
    f.line("#YR       COUNTY    HUC           JAN       FEB       MAR       APR ...       DEC");
    for (std::int32_t y = s.first_year; y <= s.last_year; ++y)
      for (std::size_t c = 0; c < nc; ++c)
        for (std::size_t h = 0; h < nh; ++h) {
          std::vector<float> v(12);
          for (int mo = 1; mo <= 12; ++mo) {
            const auto k = static_cast<std::size_t>(mo - 1);
            const double ppt = normal[c * nh + h] * kMonthShare[k] * climate.at(y, mo) * rng.uniform(0.9, 1.1);
            v[k] = static_cast<float>(round_to(ppt * share[k], 0.001));
          }
          f.write(kRecord, y, FString<10>(s.counties[c].name), FString<8>(s.hucs[h]), v);
        }
    f.close();
    m.bind(keys[t], files[t]);
  }
}

// --- Kriged grids ----------------------------------------------------------------

// Kriged monthly precipitation for every month of the run: a month line, then
// one record per grid row. Cells outside the valley hold -1 (no data). With
// the land-use adjusted form (Ippt 4) the file starts with the first and last
// month and year, and the grids hold the precipitation that recharges (by the
// irrigated share of each cell), 0 outside the valley.
void write_kriged(const Scenario& s, Model& m, const Climate& climate, const IrrigatedLand& land) {
  const bool adjusted = s.opt.ippt == 4;
  std::string layout = std::to_string(s.ncol);
  layout.insert(layout.begin(), '(');
  layout += adjusted ? "F6.3)" : "F6.2)";
  const Format row_fmt{layout};
  Rng rng(s.opt.seed, kKriged);
  const auto nr = static_cast<std::size_t>(s.nrow), nc = static_cast<std::size_t>(s.ncol);
  // The fixed part of every cell: its normal precipitation (0: no data) and
  // irrigated share.
  std::vector<float> normal(nr * nc), irr(nr * nc);
  for (std::int32_t i = 1; i <= s.nrow; ++i)
    for (std::int32_t j = 1; j <= s.ncol; ++j) {
      const std::size_t k = cell_index(s, i, j);
      normal[k] = s.ib(1, i, j) != 0 ? static_cast<float>(normal_precip(s, i, j)) : 0.0f;
      irr[k] = static_cast<float>(irrigated_share(s, land, i, j));
    }
  StreamFile f(m.path("kriged_ppt.dat"));
  if (adjusted) {
    f.line("# Kriged precipitation recharge adjusted for land use, inches per month");
    f.line("# first month, first year, last month, last year; then per month: month, year and one record per row");
    f.free(std::int32_t{1}, s.first_year, std::int32_t{12}, s.last_year);
  } else {
    f.line("# Kriged precipitation, inches per month (-1: no data)");
    f.line("# per month: month, year, then one record per grid row");
  }
  std::vector<float> row(nc);
  std::vector<double> by_row(nr), by_col(nc);
  for (std::int32_t y = s.first_year; y <= s.last_year; ++y)
    for (std::int32_t mo = 1; mo <= 12; ++mo) {
      const auto k = static_cast<std::size_t>(mo - 1);
      // A storm track across the valley: a gentle wave along rows and columns.
      const double pi = 3.141592653589793;
      const double ph1 = rng.uniform(0.0, 2.0 * pi), ph2 = rng.uniform(0.0, 2.0 * pi);
      for (std::size_t i = 0; i < nr; ++i) by_row[i] = 0.1 * std::sin(ph1 + 2.0 * pi * static_cast<double>(i) / nr);
      for (std::size_t j = 0; j < nc; ++j) by_col[j] = 0.1 * std::sin(ph2 + 2.0 * pi * static_cast<double>(j) / nc);
      const double month = kMonthShare[k] * climate.at(y, mo);
      const double firr = kRechargeIrr[k], fnon = kRechargeNon[k];
      f.free(mo, y);
      for (std::size_t i = 0; i < nr; ++i) {
        for (std::size_t j = 0; j < nc; ++j) {
          const std::size_t c = i + nr * j;
          const double noise = rng.uniform(0.97, 1.03);
          if (normal[c] <= 0.0f) {
            row[j] = adjusted ? 0.0f : -1.0f;
            continue;
          }
          const double ppt = normal[c] * month * (1.0 + by_row[i] + by_col[j]) * noise;
          if (adjusted) {
            const double share = irr[c] * firr + (1.0 - irr[c]) * fnon;
            row[j] = static_cast<float>(round_to(ppt * share, 0.001));
          } else {
            // A dry month still gets a trace: a value of 0 reads as no data.
            row[j] = static_cast<float>(std::max(0.01, round_to(ppt, 0.01)));
          }
        }
        f.write(row_fmt, row);
      }
    }
  f.close();
  m.bind("Krigged_Precipitation", "kriged_ppt.dat");
}

// Sand dunes: a patch of cells around one point of the valley, each with the
// acres of dune it holds.
void write_sand_dunes(const Scenario& s, Model& m) {
  Rng rng(s.opt.seed, kSand);
  std::vector<Cell> active = s.active_cells();
  OutFile f(m.path("sand_dunes.dat"));
  f.line("# Special precipitation cells (sand dunes): row, column, acres of dune");
  if (!active.empty()) {
    const Cell centre = active[static_cast<std::size_t>(rng.integer(0, static_cast<std::int32_t>(active.size()) - 1))];
    auto dist = [&](const Cell& c) {
      const double di = c.row - centre.row, dj = c.col - centre.col;
      return di * di + dj * dj;
    };
    std::stable_sort(active.begin(), active.end(), [&](const Cell& a, const Cell& b) { return dist(a) < dist(b); });
    const std::size_t n = std::clamp<std::size_t>(active.size() / 60, 1, kMaxSandCells);
    active.resize(n);
    std::sort(active.begin(), active.end(),
              [](const Cell& a, const Cell& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
    for (const Cell& c : active)
      f.free(c.row, c.col, static_cast<float>(round_to(s.cell_acres() * rng.uniform(0.2, 1.0), 0.01)));
  }
  f.close();
  m.bind("GIS_Sand_Dunes", "sand_dunes.dat");
}

// --- Orographic method -------------------------------------------------------------

struct Station {
  double row, col;  // position in cells
  double elevation;  // feet
};

std::vector<Station> place_stations(const Scenario& s) {
  Rng rng(s.opt.seed, kStations);
  const std::size_t n = s.stations.size();
  std::vector<Station> out;
  for (std::size_t t = 0; t < n; ++t) {
    Station st;
    st.row = rng.uniform(1.0, static_cast<double>(s.nrow));
    st.col = rng.uniform(1.0, static_cast<double>(s.ncol));
    const auto i = static_cast<std::int32_t>(std::lround(st.row)), j = static_cast<std::int32_t>(std::lround(st.col));
    // From the valley floor up to the foothills, spread evenly.
    const double rise = n > 1 ? 1200.0 * static_cast<double>(t) / static_cast<double>(n - 1) : 300.0;
    st.elevation = std::round(s.ground(i, j) + rise + rng.uniform(0.0, 50.0));
    out.push_back(st);
  }
  return out;
}

// A grid of the model, one free-format record per row.
template <class F>
void write_grid(OutFile& f, const Scenario& s, F value) {
  std::vector<float> row(static_cast<std::size_t>(s.ncol));
  for (std::int32_t i = 1; i <= s.nrow; ++i) {
    for (std::int32_t j = 1; j <= s.ncol; ++j) row[static_cast<std::size_t>(j - 1)] = value(i, j);
    f.free(row);
  }
}

void write_orographic(const Scenario& s, Model& m, const Climate& climate, const IrrigatedLand& land) {
  {
    OutFile f(m.path("oro_ground.dat"));
    f.line("# Ground elevation for orographic precipitation, feet, one record per grid row");
    write_grid(f, s, [&](std::int32_t i, std::int32_t j) { return s.ground(i, j); });
    f.close();
    m.bind("Orographic_Ground_Data", "oro_ground.dat");
  }
  // Share of precipitation that recharges: plane 1 serves the irrigation
  // season (May to September), plane 2 the rest of the year.
  const double season[2][2] = {{0.30, 0.03}, {0.40, 0.18}};  // irrigated, native
  const char* const files[2] = {"oro_irr_land.dat", "oro_nonirr_land.dat"};
  const char* const keys[2] = {"Orographic_Irrig_Land", "Orographic_NonIrr_Land"};
  const char* const what[2] = {"May to September", "October to April"};
  for (int t = 0; t < 2; ++t) {
    OutFile f(m.path(files[t]));
    f.line(std::string("# Share of precipitation that recharges, ") + what[t] + ", one record per grid row");
    write_grid(f, s, [&](std::int32_t i, std::int32_t j) {
      if (s.ib(1, i, j) == 0) return 0.0f;
      const double irr = irrigated_share(s, land, i, j);
      return static_cast<float>(round_to(irr * season[t][0] + (1.0 - irr) * season[t][1], 0.001));
    });
    f.close();
    m.bind(keys[t], files[t]);
  }

  const std::vector<Station> stations = place_stations(s);
  const std::size_t nsta = stations.size();
  {
    OutFile f(m.path("oro_weights.dat"));
    f.line("# Orographic precipitation weights");
    f.line("# elevation function f(z) = (c2 z + c1) z + c0: c0, c1, c2");
    f.free(kC0, kC1, kC2);
    f.line("# station names");
    std::vector<FString<10>> names(s.stations.begin(), s.stations.end());
    if (names.empty()) f.line("       ");
    else f.write(Format{"(7X,20A10)"}, names);
    f.line("# station elevations, feet");
    std::vector<float> elev;
    for (const Station& st : stations) elev.push_back(static_cast<float>(st.elevation));
    f.free(elev);
    f.line("# row, column and the weight of every station (inverse distance squared, summing to 1)");
    std::vector<float> w(nsta);
    std::vector<double> raw(nsta);
    std::vector<std::int64_t> units(nsta);
    for (std::int32_t i = 1; i <= s.nrow; ++i)
      for (std::int32_t j = 1; j <= s.ncol; ++j) {
        double total = 0.0;
        for (std::size_t t = 0; t < nsta; ++t) {
          const double di = i - stations[t].row, dj = j - stations[t].col;
          raw[t] = 1.0 / (di * di + dj * dj + 0.25);
          total += raw[t];
        }
        // Weights in ten-thousandths, the rounding remainder on the largest.
        std::int64_t sum = 0;
        std::size_t big = 0;
        for (std::size_t t = 0; t < nsta; ++t) {
          units[t] = std::llround(1e4 * raw[t] / total);
          sum += units[t];
          if (units[t] > units[big]) big = t;
        }
        if (nsta > 0) units[big] += 10000 - sum;
        for (std::size_t t = 0; t < nsta; ++t) w[t] = static_cast<float>(static_cast<double>(units[t]) / 1e4);
        f.free(i, j, w);
      }
    f.close();
    m.bind("Orographic_Ppt_Weights", "oro_weights.dat");
  }
  {
    static const Format kRecord{"(I3,1X,I4,999F6.2)"};
    Rng rng(s.opt.seed, kStationData);
    OutFile f(m.path("oro_ppt.dat"));
    f.line("# Station precipitation, inches per month");
    std::string head = "  MO YEAR";
    for (const std::string& name : s.stations) head += " " + name;
    f.line(head);
    f.line("# month, year, one value per station");
    std::vector<float> v(nsta);
    for (std::int32_t y = s.first_year - kStationLeadYears; y <= s.last_year; ++y)
      for (std::int32_t mo = 1; mo <= 12; ++mo) {
        const auto k = static_cast<std::size_t>(mo - 1);
        for (std::size_t t = 0; t < nsta; ++t) {
          const double normal = 8.5 + 3.5 * (stations[t].elevation - 4400.0) / 1000.0;
          const double ppt = normal * kMonthShare[k] * climate.at(y, mo) * rng.uniform(0.9, 1.1);
          v[t] = static_cast<float>(round_to(std::max(0.0, ppt), 0.01));
        }
        f.write(kRecord, mo, y, v);
      }
    f.close();
    m.bind("Orographic_Ppt_Data", "oro_ppt.dat");
  }
}

}  // namespace

void write_precipitation(const Scenario& s, Model& m) {
  const Climate climate(s, s.first_year - kStationLeadYears, s.last_year);
  const IrrigatedLand land = irrigated_land(s);
  write_zones(s, m, land);
  write_county_huc(s, m, climate);
  write_kriged(s, m, climate, land);
  write_sand_dunes(s, m);
  write_orographic(s, m, climate, land);
}

}  // namespace varnock::synth
