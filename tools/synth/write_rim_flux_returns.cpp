// Water that enters at the valley's edges or from outside the irrigation
// accounting: rim inflow volumes and the cells of each rim zone, the cells of
// the constant boundary flux, and surface-water returns to groundwater.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "synth/writers.hpp"

namespace varnock::synth {

using textio::Format;
using textio::FString;

namespace {

// Random streams of the files written here.
enum Stream : std::uint64_t { kRimInflow = 245, kBoundary = 246, kReturns = 247 };

const Format kRimZoneHead{"(A40,A20)"};
const Format kRimYear{"(I10,12F10.1)"};
const Format kRimArea{"(A20,I4,2F12.2)"};
const Format kRimCell{"(3I12,2F12.2)"};
const Format kBoundaryRec{"(3I10,2F10.1,A10)"};
const Format kReturnRec{"(I4,1X,A12,12F8.1,F13.1)"};

// Spring runoff from the rim canyons, January first.
constexpr double kRunoffShape[12] = {0.55, 0.55, 0.75, 1.30, 2.40, 2.60, 1.50, 0.90, 0.70, 0.65, 0.60, 0.55};
// Returns to groundwater follow the irrigation season.
constexpr double kReturnShape[12] = {0.30, 0.30, 0.40, 0.80, 1.40, 1.80, 2.00, 1.90, 1.40, 0.80, 0.40, 0.30};

// A direction no region of the control file names; its records are dropped.
constexpr const char* kStrayDirection = "Canyon";
// The boundary file holds at most this many records.
constexpr std::size_t kMaxBoundary = 2000;

double round_to(double v, double step) { return std::round(v / step) * step; }

std::string fixed(double v, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

void write_rim_inflow(const Scenario& s, Model& m) {
  Rng rng(s.opt.seed, kRimInflow);
  // Wet and dry years are shared by every canyon.
  std::vector<double> wetness;
  for (std::int32_t y = s.first_year; y <= s.last_year; ++y) wetness.push_back(rng.uniform(0.6, 1.5));
  OutFile f(m.path("rim_inflow.dat"));
  f.line("# Rim inflow: tributary underflow from the canyons along the valley rim");
  f.line("# Per zone: the zone record (ID in columns 41-60), eight lines of description,");
  f.line("# then one record per year: year and January..December in acre-feet");
  std::vector<float> v(12);
  for (const Zone& z : s.rim_zones) {
    double acres = 0;
    for (const OverlayCell& c : z.cells) acres += c.size;
    const double base = rng.uniform(300.0, 1400.0);  // acre-feet in a month of average flow
    f.write(kRimZoneHead, FString<40>("Rim inflow zone"), FString<20>(z.id));
    f.line(" Source: canyon gauges and underflow estimates");
    f.line(" Values: acre-feet per month");
    f.line(" Cells in zone: " + std::to_string(z.cells.size()) + "   area: " + fixed(acres, 1) + " acres");
    f.line(" Mean monthly inflow: " + fixed(base, 0) + " acre-feet");
    f.line(" Peak in May and June with the snowmelt");
    f.line(" ");
    f.line("      YEAR       JAN       FEB       MAR       APR       MAY       JUN       JUL       AUG"
           "       SEP       OCT       NOV       DEC");
    f.line(" --------------------------------------------------------------------------------------------"
           "--------------------------------");
    for (std::int32_t y = s.first_year; y <= s.last_year; ++y) {
      const double wet = wetness[static_cast<std::size_t>(y - s.first_year)] * rng.uniform(0.9, 1.1);
      for (int mo = 0; mo < 12; ++mo)
        v[static_cast<std::size_t>(mo)] =
            static_cast<float>(round_to(base * kRunoffShape[mo] * wet * rng.uniform(0.9, 1.1), 0.1));
      f.write(kRimYear, y, v);
    }
  }
  f.close();
  m.bind("Rim_Inflow_Data", "rim_inflow.dat");
}

void write_rim_areas(const Scenario& s, Model& m) {
  OutFile f(m.path("rim_areas.dat"));
  f.line("# Rim inflow zones: ID, cells, total acres, total acres x factor");
  f.line("# then per cell: layer, row, column, acres, factor");
  for (const Zone& z : s.rim_zones) {
    double acres = 0, weighted = 0;
    for (const OverlayCell& c : z.cells) {
      acres += c.size;
      weighted += c.size * c.factor;
    }
    f.write(kRimArea, FString<20>(z.id), static_cast<std::int32_t>(z.cells.size()), round_to(acres, 0.01),
            round_to(weighted, 0.01));
    for (const OverlayCell& c : z.cells) f.write(kRimCell, c.cell.lay, c.cell.row, c.cell.col, c.size, c.factor);
  }
  f.close();
  m.bind("GIS_RimInflow_Data", "rim_areas.dat");
}

// The outermost active cell of every column (north, south) or row (west,
// east) of the grid: the valley's edge on that side, in layer 1. Constant-head
// cells are passed over, as flux into them would be lost.
std::vector<Cell> edge_cells(const Scenario& s, const std::string& direction) {
  std::vector<Cell> edge;
  const bool by_column = direction == "North" || direction == "South";
  const bool from_start = direction == "North" || direction == "West";
  const std::int32_t lines = by_column ? s.ncol : s.nrow, len = by_column ? s.nrow : s.ncol;
  for (std::int32_t a = 1; a <= lines; ++a) {
    for (std::int32_t t = 1; t <= len; ++t) {
      const std::int32_t b = from_start ? t : len + 1 - t;
      const std::int32_t i = by_column ? b : a, j = by_column ? a : b;
      if (s.ib(1, i, j) > 0) {
        edge.push_back({1, i, j});
        break;
      }
    }
  }
  return edge;
}

// Boundary cells in the layout of a general-head file: each direction of the
// control file takes the middle stretch of its side of the valley, in every
// layer that can carry flux. One cell marked "N/A" and one of a direction the
// control file does not list come along, as in files shared with other models.
void write_boundary(const Scenario& s, Model& m) {
  Rng rng(s.opt.seed, kBoundary);
  struct Rec {
    Cell cell;
    std::string dir;
  };
  std::vector<Rec> recs;
  const std::int32_t layers = std::min(5, s.nlay);
  const std::size_t ndir = s.flux_directions.size();
  std::vector<Cell> spare;  // edge cells outside the stretches, for the two stray records
  if (ndir > 0) {
    const std::size_t per = (kMaxBoundary - 10) / (ndir * static_cast<std::size_t>(layers));
    for (std::size_t d = 0; d < ndir; ++d) {
      const std::string& name = s.flux_directions[d];
      const std::vector<Cell> edge = edge_cells(s, name);
      if (edge.empty()) continue;
      const std::size_t n = std::clamp<std::size_t>(edge.size() / 2, 1, per);
      const std::size_t from = (edge.size() - n) / 2;
      for (std::size_t e = 0; e < edge.size(); ++e)
        if (e < from || e >= from + n) spare.push_back(edge[e]);
      for (std::int32_t k = 1; k <= layers; ++k)
        for (std::size_t e = from; e < from + n; ++e) {
          Cell c = edge[e];
          c.lay = k;
          if (s.ib(k, c.row, c.col) > 0) recs.push_back({c, name});
        }
      if (d == 0 && !recs.empty()) {
        // The stray records stand among the others, not only at the end.
        const Cell c = spare.empty() ? recs.front().cell : spare.front();
        recs.push_back({c, "N/A"});
      }
    }
    if (!recs.empty()) recs.push_back({spare.empty() ? recs.back().cell : spare.back(), kStrayDirection});
  }

  OutFile f(m.path("boundary_flux.dat"));
  f.line("# Boundary cells of the valley: general-head cells shared with the flow model");
  f.line("# records, budget unit");
  f.free(static_cast<std::int32_t>(recs.size()), std::int32_t{0});
  f.line("# stress period 1: records; then layer, row, column, head (ft), conductance (ft2/day), direction");
  f.free(static_cast<std::int32_t>(recs.size()));
  for (const Rec& r : recs) {
    const double head = round_to(s.ground(r.cell.row, r.cell.col) - rng.uniform(15.0, 60.0), 0.1);
    const double cond = std::round(rng.uniform(800.0, 12000.0) / (r.cell.lay > 1 ? 2.0 : 1.0));
    f.write(kBoundaryRec, r.cell.lay, r.cell.row, r.cell.col, head, cond, FString<10>(r.dir));
  }
  f.close();
  m.bind("Constant_Boundary_Data", "boundary_flux.dat");
}

// Returns to groundwater by station, grouped by year: the year before the run
// as well, as the station records go back further than the model.
void write_returns(const Scenario& s, Model& m) {
  Rng rng(s.opt.seed, kReturns);
  std::vector<double> base;
  for (std::size_t t = 0; t < s.sw_stations.size(); ++t) base.push_back(rng.uniform(20.0, 150.0));
  OutFile f(m.path("sw_returns.dat"));
  f.line("# Surface-water returns to groundwater by station, acre-feet per month");
  f.line("# year, station ID, January..December, annual total; stations of a year together, years ascending");
  f.line("YEAR STATION          JAN     FEB     MAR     APR     MAY     JUN     JUL     AUG     SEP     OCT"
         "     NOV     DEC        TOTAL");
  std::vector<float> v(12);
  for (std::int32_t y = s.first_year - 1; y <= s.last_year; ++y) {
    for (std::size_t t = 0; t < s.sw_stations.size(); ++t) {
      const double year_f = rng.uniform(0.8, 1.2);
      double total = 0;
      for (int mo = 0; mo < 12; ++mo) {
        const double q = round_to(base[t] * kReturnShape[mo] * year_f * rng.uniform(0.85, 1.15), 0.1);
        v[static_cast<std::size_t>(mo)] = static_cast<float>(q);
        total += q;
      }
      f.write(kReturnRec, y, FString<12>(s.sw_stations[t]), v, round_to(total, 0.1));
    }
  }
  f.close();
  m.bind("SurfaceWater_GroundWater", "sw_returns.dat");
}

}  // namespace

void write_rim_flux_returns(const Scenario& s, Model& m) {
  write_rim_inflow(s, m);
  write_rim_areas(s, m);
  write_boundary(s, m);
  write_returns(s, m);
}

}  // namespace varnock::synth
