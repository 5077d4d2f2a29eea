// A small model built in memory for the averaging and recharge stages: a
// one-layer grid of 100 ft x 100 ft cells, consumptive-use structures with
// chosen monthly volumes, overlays, rim zones and M&I wells, and the units
// the stages write, all in a scratch folder.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "control/run_state.hpp"
#include "input/model.hpp"
#include "recharge/averages.hpp"
#include "recharge/recharge.hpp"
#include "run_capture.hpp"
#include "test_util.hpp"
#include "textio/units.hpp"

namespace varnock::testing {

// The numbers after `label` on the first line from `from` on that starts
// with it and ends with stress period isp; empty when there is none.
inline std::vector<double> row_after(const std::vector<std::string>& lines, std::size_t from,
                                     const std::string& label, int isp) {
  for (std::size_t k = from; k < lines.size(); ++k) {
    const std::string& l = lines[k];
    if (l.rfind(label, 0) != 0) continue;
    std::istringstream in(l.substr(label.size()));
    std::vector<double> v;
    double x = 0;
    while (in >> x) v.push_back(x);
    if (!v.empty() && v.back() == isp) {
      v.pop_back();
      return v;
    }
  }
  return {};
}

struct StageModel {
  TempDir dir;
  textio::Units u;
  RunState st;
  InputModel m;
  Averages av;

  /// A grid of nrow x ncol active cells, years first..last, one stress period
  /// per month of those years unless periods() sets others.
  StageModel(std::int32_t nrow, std::int32_t ncol, std::int32_t first_year, std::int32_t last_year) {
    st.nlay = 1;
    st.nrow = nrow;
    st.ncol = ncol;
    st.ctl.iyrbeg = first_year;
    st.ctl.iyrend = last_year;
    st.ctl.rchmax = 1.0e9f;
    Grid& g = m.grid;
    g.delr.resize(ncol);
    g.delc.resize(nrow);
    g.delr.fill(100.0f);
    g.delc.fill(100.0f);
    g.ibound.resize(1, nrow, ncol);
    g.ibound.fill(1);
    g.rchfac.resize(nrow, ncol);
    g.rchfac.fill(1.0f);
    std::vector<std::array<std::int32_t, 4>> monthly;
    for (std::int32_t y = first_year; y <= last_year; ++y)
      for (std::int32_t mo = 1; mo <= 12; ++mo) monthly.push_back({y, y, mo, mo});
    periods(monthly);
    const std::pair<int, const char*> outputs[] = {
        {unit::log, "run.log"},       {unit::listing, "run.out"},   {unit::check, "run.chk"},
        {unit::cu_avg, "CUAVG.OUT"},  {unit::mi_avg, "MIAVG.OUT"},  {unit::rarray, "RARRAY.OUT"},
        {unit::rchchk, "RCHCHK.OUT"}, {unit::rch, "run.rch"},
    };
    for (const auto& [n, name] : outputs) EXPECT_TRUE(u.open_new(n, name));
    u.open_scratch(unit::no_land_scratch);
  }

  /// Stress periods as (begin year, end year, begin month, end month).
  void periods(const std::vector<std::array<std::int32_t, 4>>& sp) {
    st.nsp = static_cast<std::int32_t>(sp.size());
    st.ctl.sptab.resize(4, st.nsp);
    for (std::int32_t k = 1; k <= st.nsp; ++k)
      for (std::int32_t j = 1; j <= 4; ++j) st.ctl.sptab(j, k) = sp[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(j - 1)];
  }

  /// CU structures with every volume 0, covering the run's years.
  void structures(const std::vector<std::string>& ids, std::int32_t isir = 0) {
    CuData& cu = m.cu;
    cu.ndc = static_cast<std::int32_t>(ids.size());
    cu.nyrs = st.ctl.iyrend - st.ctl.iyrbeg + 1;
    cu.isir = isir;
    cu.cuid.resize(cu.ndc);
    cu.cuyrs.resize(2, cu.ndc);
    for (std::int32_t k = 1; k <= cu.ndc; ++k) {
      cu.cuid(k).assign(ids[static_cast<std::size_t>(k - 1)]);
      cu.cuyrs(1, k) = st.ctl.iyrbeg;
      cu.cuyrs(2, k) = st.ctl.iyrend;
    }
    cu.cudat.resize(11, cu.ndc, cu.nyrs, 12);
    cu.siriwr.resize(isir, cu.ndc, cu.nyrs, 12);
    cu.sirarea.resize(isir, cu.ndc, cu.nyrs, 12);
    cu.swtosw.resize(cu.ndc, cu.nyrs, 12);
    cu.spray.resize(cu.ndc, cu.nyrs, 12);
  }
  /// Sets CUDAT slot `slot` of structure k in (year, month), acre-feet.
  void cu(std::int32_t slot, std::int32_t k, std::int32_t year, std::int32_t month, float v) {
    m.cu.cudat(slot, k, year - st.ctl.iyrbeg + 1, month) = v;
  }
  /// The same volume in every month of every year.
  void cu_all(std::int32_t slot, std::int32_t k, float v) {
    for (std::int32_t y = st.ctl.iyrbeg; y <= st.ctl.iyrend; ++y)
      for (std::int32_t mo = 1; mo <= 12; ++mo) cu(slot, k, y, mo, v);
  }

  struct OverlayCell {
    std::int32_t lay, row, col;
    float size, factor;
  };
  struct Feature {
    std::string id;
    std::vector<OverlayCell> cells;
    float weighted_total = -1.0f;  // the file's total of size x factor; -1: summed from the cells
  };
  static void fill_overlay(const std::vector<Feature>& fs, Array1<textio::FString<12>>& id, Array2<float>& tot,
                           Array3<float>& cel) {
    std::size_t deepest = 1;
    for (const auto& f : fs) deepest = std::max(deepest, f.cells.size());
    const auto n = static_cast<std::int32_t>(fs.size());
    id.resize(n);
    tot.resize(4, n);
    cel.resize(5, static_cast<std::int32_t>(deepest), n);
    for (std::int32_t i = 1; i <= n; ++i) {
      const Feature& f = fs[static_cast<std::size_t>(i - 1)];
      id(i).assign(f.id);
      float size = 0.0f, weighted = 0.0f;
      for (std::size_t c = 0; c < f.cells.size(); ++c) {
        const OverlayCell& x = f.cells[c];
        const auto cc = static_cast<std::int32_t>(c + 1);
        cel(1, cc, i) = static_cast<float>(x.lay);
        cel(2, cc, i) = static_cast<float>(x.row);
        cel(3, cc, i) = static_cast<float>(x.col);
        cel(4, cc, i) = x.size;
        cel(5, cc, i) = x.factor;
        size += x.size;
        weighted += x.size * x.factor;
      }
      tot(1, i) = static_cast<float>(i);
      tot(2, i) = static_cast<float>(f.cells.size());
      tot(3, i) = size;
      tot(4, i) = f.weighted_total >= 0.0f ? f.weighted_total : weighted;
    }
  }
  void canals(const std::vector<Feature>& fs) { fill_overlay(fs, m.overlays.canid, m.overlays.cantot, m.overlays.cancel); }
  void parcels(const std::vector<Feature>& fs) { fill_overlay(fs, m.overlays.irlid, m.overlays.irltot, m.overlays.irlcel); }

  /// Rim zones (overlay) and rim inflow data: per data ID one record per run
  /// year with the same monthly volume in every month.
  void rim(const std::vector<Feature>& zones, const std::vector<std::pair<std::string, float>>& data) {
    RimAreaData& a = m.rimflux.areas;
    Array1<textio::FString<12>> ids12;
    fill_overlay(zones, ids12, a.ratot, a.racel);
    a.nrz = static_cast<std::int32_t>(zones.size());
    a.raid.resize(a.nrz);
    for (std::int32_t r = 1; r <= a.nrz; ++r) a.raid(r).assign(zones[static_cast<std::size_t>(r - 1)].id);
    RimInflowData& d = m.rimflux.rim;
    const auto n = static_cast<std::int32_t>(data.size());
    const std::int32_t years = st.ctl.iyrend - st.ctl.iyrbeg + 1;
    d.rimid.resize(n);
    d.rimdat.resize(n, years, 13);
    for (std::int32_t j = 1; j <= n; ++j) {
      d.rimid(j).assign(data[static_cast<std::size_t>(j - 1)].first);
      for (std::int32_t y = 1; y <= years; ++y) {
        d.rimdat(j, y, 1) = static_cast<float>(st.ctl.iyrbeg + y - 1);
        for (std::int32_t k = 2; k <= 13; ++k) d.rimdat(j, y, k) = data[static_cast<std::size_t>(j - 1)].second;
      }
    }
  }

  void average() {
    allocate_averages(av, st, m);
    avgdata(u, st, m, av);
  }
  /// Averages, then runs the recharge stage for every stress period.
  void run_recharge() {
    average();
    Recharge r(u, st, m, av);
    for (std::int32_t isp = 1; isp <= st.nsp; ++isp) {
      r.run(isp);
      last_arrays = r.arrays();
      if (isp == 1) first_arrays = r.arrays();
      totals.push_back(r.totals());
    }
  }
  RechargeArrays first_arrays, last_arrays;
  std::vector<RechargeTotals> totals;

  std::vector<std::string> lines(const std::string& name) {
    u.flush_all();
    return lines_of(read_file(name));
  }
  std::string text(const std::string& name) {
    u.flush_all();
    return read_file(name);
  }
};

}  // namespace varnock::testing
