// The well family of a generated model: the irrigation well overlay, the
// well-location adjustments, and the municipal and industrial (M&I) pumping
// and injection tables.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "synth/writers.hpp"

namespace varnock::synth {

using textio::Format;
using textio::FString;

namespace {

// Random streams of the files written here.
enum Stream : std::uint64_t { kAdjust = 241, kMiPumping = 242, kMiInjection = 243 };

const Format kStructureRec{"(A12,I12,2F12.2)"};
const Format kParcelRec{"(A12,I12,2F12.2,I12)"};
const Format kWellRec{"(3I12,F12.1,I12)"};
const Format kWellMnwRec{"(3I12,F12.1,I12,A20,3I10)"};

// Monthly shape of M&I use, January first: lawn watering and cooling peak in summer.
constexpr double kPumpShape[12] = {0.70, 0.68, 0.75, 0.90, 1.10, 1.35, 1.50, 1.45, 1.20, 0.95, 0.78, 0.72};
// Injection of treated and cooling water follows plant output, a little higher in summer.
constexpr double kInjectShape[12] = {0.90, 0.90, 0.95, 1.00, 1.05, 1.10, 1.15, 1.15, 1.05, 1.00, 0.95, 0.90};

double round_to(double v, double step) { return std::round(v / step) * step; }

void write_well_overlay(const Scenario& s, Model& m) {
  const bool mnw = s.opt.mnwflag != 0;
  OutFile f(m.path("wells.dat"));
  f.line("# Irrigation wells: each structure, its parcels and the wells of every parcel");
  f.line("# structure: ID, parcels, total acres, weighted acres");
  f.line("# parcel:    ID, wells, acres, weighted acres, sprinkler (1)");
  f.line(mnw ? "# well:      layer, row, column, capacity (gpm), first year, well ID, top and bottom layer, "
               "multi-parcel (1)"
             : "# well:      layer, row, column, capacity (gpm, 0: out of service), first year (0: before records "
               "began)");
  for (const Structure& st : s.structures) {
    double acres = 0, weighted = 0;
    for (const Parcel& p : st.parcels) {
      acres += p.acres;
      weighted += p.weighted_acres;
    }
    f.write(kStructureRec, FString<12>(st.id), static_cast<std::int32_t>(st.parcels.size()), round_to(acres, 0.01),
            round_to(weighted, 0.01));
    for (const Parcel& p : st.parcels) {
      f.write(kParcelRec, FString<12>(p.id), static_cast<std::int32_t>(p.wells.size()), p.acres, p.weighted_acres,
              p.sprinkler);
      for (const Well& w : p.wells) {
        if (mnw)
          f.write(kWellMnwRec, w.cell.lay, w.cell.row, w.cell.col, w.gpm, w.year, FString<20>(w.id), w.top, w.bottom,
                  w.multi_parcel);
        else
          f.write(kWellRec, w.cell.lay, w.cell.row, w.cell.col, w.gpm, w.year);
      }
    }
  }
  f.close();
  m.bind("GIS_Well_Data", "wells.dat");
}

// An active cell next to `c` in the same layer, or false when there is none.
bool active_neighbour(const Scenario& s, const Cell& c, Rng& rng, Cell& out) {
  static constexpr int kDi[4] = {-1, 1, 0, 0}, kDj[4] = {0, 0, -1, 1};
  const int first = rng.integer(0, 3);
  for (int t = 0; t < 4; ++t) {
    const int d = (first + t) % 4;
    const std::int32_t i = c.row + kDi[d], j = c.col + kDj[d];
    if (i < 1 || i > s.nrow || j < 1 || j > s.ncol || s.ib(c.lay, i, j) <= 0) continue;
    out = {c.lay, i, j};
    return true;
  }
  return false;
}

// Wells whose surveyed location was corrected: a few irrigation wells and one
// M&I well (parcel "99999"), each moved to a neighbouring active cell.
void write_adjustments(const Scenario& s, Model& m) {
  Rng rng(s.opt.seed, kAdjust);
  struct Ref {
    const Structure* st;
    const Parcel* p;
    const Well* w;
  };
  std::vector<Ref> wells;
  for (const Structure& st : s.structures)
    for (const Parcel& p : st.parcels)
      for (const Well& w : p.wells) wells.push_back({&st, &p, &w});

  OutFile f(m.path("well_adjust.dat"));
  f.line("# Well location adjustments (corrected surveys)");
  f.line("# structure ID, parcel ID, old layer, row, column, new layer, row, column");
  f.line("# M&I wells: the well ID as structure ID and parcel 99999");
  const std::size_t want = std::min<std::size_t>(2, wells.size());
  std::vector<std::size_t> done;
  for (int tries = 0; done.size() < want && tries < 50; ++tries) {
    const auto k = static_cast<std::size_t>(rng.integer(0, static_cast<std::int32_t>(wells.size()) - 1));
    if (std::find(done.begin(), done.end(), k) != done.end()) continue;
    const Ref& r = wells[k];
    // Another well of the parcel at the same cell would move too; pick wells that stand alone.
    const bool shared = std::count_if(r.p->wells.begin(), r.p->wells.end(), [&](const Well& o) {
                          return o.cell.lay == r.w->cell.lay && o.cell.row == r.w->cell.row &&
                                 o.cell.col == r.w->cell.col;
                        }) > 1;
    // Wells the overlay puts outside the active valley stay there.
    const bool off_grid = s.ib(r.w->cell.lay, r.w->cell.row, r.w->cell.col) <= 0;
    Cell to;
    if (shared || off_grid || !active_neighbour(s, r.w->cell, rng, to)) continue;
    done.push_back(k);
    f.free(r.st->id, r.p->id, r.w->cell.lay, r.w->cell.row, r.w->cell.col, to.lay, to.row, to.col);
  }
  if (!s.mi_wells.empty()) {
    const MiWell& w = s.mi_wells[static_cast<std::size_t>(rng.integer(0, static_cast<std::int32_t>(s.mi_wells.size()) - 1))];
    Cell to;
    if (active_neighbour(s, w.cell, rng, to))
      f.free(w.id, std::string("99999"), w.cell.lay, w.cell.row, w.cell.col, to.lay, to.row, to.col);
  }
  f.close();
  m.bind("Well_Adjustment_Data", "well_adjust.dat");
}

// One M&I table: the header (wells, most yearly records of a well), then per
// well its record and one record per year. Every well covers the run; some
// have a year or two of records before it.
void write_mi(const Scenario& s, Model& m, const std::vector<MiWell>& wells, const char* file, const char* key,
              const char* what, const double (&shape)[12], std::int32_t use_code, std::uint64_t stream) {
  Rng rng(s.opt.seed, stream);
  const bool mnw = s.opt.mnwflag != 0;
  std::vector<std::int32_t> first(wells.size());
  std::int32_t most = 0;
  for (std::size_t w = 0; w < wells.size(); ++w) {
    first[w] = s.first_year - rng.integer(0, 2);
    most = std::max(most, s.last_year - first[w] + 1);
  }
  OutFile f(m.path(file));
  f.line(std::string("# ") + what + ", acre-feet per month");
  f.line("# wells, most years of records of one well; then per well:");
  f.line(mnw ? "# ID, years, layer, row, column, use code, top layer, bottom layer; year, January..December"
             : "# ID, years, layer, row, column, use code; year, January..December");
  f.free(static_cast<std::int32_t>(wells.size()), most);
  std::vector<float> v(12);
  for (std::size_t w = 0; w < wells.size(); ++w) {
    const MiWell& mw = wells[w];
    const std::int32_t n = s.last_year - first[w] + 1;
    if (mnw)
      f.free(mw.id, n, mw.cell.lay, mw.cell.row, mw.cell.col, use_code, std::int32_t{1}, s.nlay);
    else
      f.free(mw.id, n, mw.cell.lay, mw.cell.row, mw.cell.col, use_code);
    const double growth = rng.uniform(0.0, 0.03);  // demand grows a little every year
    for (std::int32_t y = first[w]; y <= s.last_year; ++y) {
      const double year_f = std::pow(1.0 + growth, y - s.first_year) * rng.uniform(0.9, 1.1);
      for (int mo = 0; mo < 12; ++mo)
        v[static_cast<std::size_t>(mo)] =
            static_cast<float>(round_to(mw.af_per_month * shape[mo] * year_f * rng.uniform(0.93, 1.07), 0.1));
      f.free(y, v);
    }
  }
  f.close();
  m.bind(key, file);
}

}  // namespace

void write_wells(const Scenario& s, Model& m) {
  write_well_overlay(s, m);
  write_adjustments(s, m);
  write_mi(s, m, s.mi_wells, "mi_pumping.dat", "M&I_Pumping_Data", "Municipal and industrial pumping", kPumpShape, 1,
           kMiPumping);
  write_mi(s, m, s.mi_injection_wells, "mi_recharge.dat", "M&I_Recharge_Data",
           "Municipal and industrial injection (recharge)", kInjectShape, 2, kMiInjection);
}

}  // namespace varnock::synth
