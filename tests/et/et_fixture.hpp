// A small model built in memory for the ET stage: a grid with chosen column
// widths and row heights, native vegetation zones and their cells, the ET
// function points, sub-irrigated crops with their structures and cells, CU
// structure IDs with the averaged potential ET and crop areas, and the units
// the stage writes, all in a scratch folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "control/run_state.hpp"
#include "et/etsub2.hpp"
#include "input/model.hpp"
#include "recharge/averages.hpp"
#include "run_capture.hpp"
#include "test_util.hpp"
#include "textio/units.hpp"

namespace varnock::testing {

struct EtModel {
  TempDir dir;
  textio::Units u;
  RunState st;
  InputModel m;
  Averages av;

  /// nlay layers of nrow x ncol active cells, 100 ft x 100 ft, nsp stress
  /// periods with an adjustment factor of 1, no zones, no points, no crops.
  EtModel(std::int32_t nrow, std::int32_t ncol, std::int32_t nsp, std::int32_t nlay = 1) {
    st.nlay = nlay;
    st.nrow = nrow;
    st.ncol = ncol;
    st.nsp = nsp;
    st.sw.ievt = 1;
    Grid& g = m.grid;
    g.delr.resize(ncol);
    g.delc.resize(nrow);
    g.delr.fill(100.0f);
    g.delc.fill(100.0f);
    g.ibound.resize(nlay, nrow, ncol);
    g.ibound.fill(1);
    EtInputs& et = m.et;
    et.etadj.resize(nsp);
    et.etadj.fill(1.0f);
    et.etarea.resize(nrow, ncol);
    points({});
    zones({});
    vegetation({});
    const std::pair<int, const char*> outputs[] = {
        {unit::ets, "run.ets"},           {unit::check, "run.chk"},  {unit::log, "run.log"},
        {unit::listing, "run.out"},       {unit::irm_avg, "IRMAVG.OUT"},
        {unit::sub_data[0], "run.su1"},   {unit::sub_acres[0], "run.ir1"},
        {unit::sub_data[1], "run.su2"},   {unit::sub_acres[1], "run.ir2"},
    };
    for (const auto& [n, name] : outputs) EXPECT_TRUE(u.open_new(n, name));
    u.open_scratch(unit::et_scratch[0]);
    u.open_scratch(unit::et_scratch[1]);
  }

  /// Column widths DELR(1..NCOL) and row heights DELC(1..NROW), feet.
  void cell_sizes(const std::vector<float>& delr, const std::vector<float>& delc) {
    for (std::size_t c = 0; c < delr.size(); ++c) m.grid.delr(static_cast<std::int32_t>(c + 1)) = delr[c];
    for (std::size_t r = 0; r < delc.size(); ++r) m.grid.delc(static_cast<std::int32_t>(r + 1)) = delc[r];
  }

  /// Land-surface elevation of every cell (left unsized, the stage writes zeros).
  void surface(const std::function<float(std::int32_t, std::int32_t)>& gse) {
    m.grid.gse.resize(st.nrow, st.ncol);
    for (std::int32_t i = 1; i <= st.nrow; ++i)
      for (std::int32_t j = 1; j <= st.ncol; ++j) m.grid.gse(i, j) = gse(i, j);
  }

  /// ETX, the depths of the function points shared by all zones.
  void points(const std::vector<float>& etx) {
    st.dims.npts = static_cast<std::int32_t>(etx.size());
    m.et.etx.resize(st.dims.npts);
    for (std::size_t i = 0; i < etx.size(); ++i) m.et.etx(static_cast<std::int32_t>(i + 1)) = etx[i];
  }

  struct Zone {
    std::string name;
    std::vector<std::string> types;  // vegetation type names, as listed (a name may stand twice)
    std::vector<float> ety;          // rate at each point, ft/day (NPTS values)
  };
  /// The ET zones; the last Isir of them are the crops' zones. Call after points().
  void zones(const std::vector<Zone>& zs) {
    EtInputs& et = m.et;
    const auto nez = static_cast<std::int32_t>(zs.size());
    st.dims.nez = nez;
    et.ezname.resize(nez);
    et.ezntyp.resize(nez);
    et.eztype.assign(zs.size(), {});
    et.ety.resize(nez, st.dims.npts);
    for (std::int32_t z = 1; z <= nez; ++z) {
      const Zone& x = zs[static_cast<std::size_t>(z - 1)];
      et.ezname(z).assign(x.name);
      et.ezntyp(z) = static_cast<std::int32_t>(x.types.size());
      for (const auto& t : x.types) et.eztype[static_cast<std::size_t>(z - 1)].emplace_back().assign(t);
      EXPECT_EQ(x.ety.size(), static_cast<std::size_t>(st.dims.npts)) << x.name;
      for (std::int32_t i = 1; i <= st.dims.npts && i <= static_cast<std::int32_t>(x.ety.size()); ++i)
        et.ety(z, i) = x.ety[static_cast<std::size_t>(i - 1)];
    }
  }

  struct VegCell {
    std::int32_t row, col;
    float acres;
  };
  struct Veg {
    std::string name;
    std::vector<VegCell> cells;
  };
  /// The native vegetation entries in file order, with ETAREA summed per cell.
  void vegetation(const std::vector<Veg>& vs) {
    EtInputs& et = m.et;
    const auto net = static_cast<std::int32_t>(vs.size());
    std::int32_t cells = 0;
    for (const auto& v : vs) cells += static_cast<std::int32_t>(v.cells.size());
    st.dims.net = net;
    st.dims.netcel = cells;
    et.nvname.resize(net);
    et.nvtot.resize(4, net);
    et.nvcel.resize(5, cells);
    et.nvfirst.resize(net);
    et.etarea.fill(0.0f);
    std::int32_t at = 0;
    for (std::int32_t b = 1; b <= net; ++b) {
      const Veg& v = vs[static_cast<std::size_t>(b - 1)];
      et.nvname(b).assign(v.name);
      et.nvtot(1, b) = static_cast<float>(b);
      et.nvtot(2, b) = static_cast<float>(v.cells.size());
      et.nvfirst(b) = at + 1;
      float acres = 0.0f;
      for (const VegCell& c : v.cells) {
        ++at;
        et.nvcel(1, at) = 1.0f;
        et.nvcel(2, at) = static_cast<float>(c.row);
        et.nvcel(3, at) = static_cast<float>(c.col);
        et.nvcel(4, at) = c.acres;
        et.nvcel(5, at) = 1.0f;
        et.etarea(c.row, c.col) += c.acres;
        acres += c.acres;
      }
      et.nvtot(3, b) = acres;
      et.nvtot(4, b) = acres;
    }
  }

  struct CropCell {
    std::int32_t lay, row, col;
    float acres;
  };
  struct Structure {
    std::string id;
    std::vector<CropCell> cells;
  };
  /// The sub-irrigated crop files 1..Isir (sets Isir), each a list of
  /// structures; the acres of a structure are the sum over its cells.
  void crops(const std::vector<std::vector<Structure>>& files) {
    EtInputs& et = m.et;
    st.sw.isir = static_cast<std::int32_t>(files.size());
    std::int32_t ndm = 0;
    for (std::size_t k = 0; k < files.size(); ++k) {
      std::int32_t deepest = 0;
      for (const auto& s : files[k]) deepest = std::max(deepest, static_cast<std::int32_t>(s.cells.size()));
      st.dims.ndm2[k] = static_cast<std::int32_t>(files[k].size());
      st.dims.ndvm2[k] = deepest;
      ndm = std::max(ndm, st.dims.ndm2[k]);
    }
    st.dims.ndm = ndm;
    et.sirid.resize(kMaxCrops, ndm);
    et.sirtot.resize(kMaxCrops, 4, ndm);
    for (std::size_t k = 0; k < files.size(); ++k) {
      const auto kk = static_cast<std::int32_t>(k + 1);
      et.sircel[k].resize(5, std::max(st.dims.ndvm2[k], 1), std::max(st.dims.ndm2[k], 1));
      for (std::size_t s = 0; s < files[k].size(); ++s) {
        const Structure& x = files[k][s];
        const auto ss = static_cast<std::int32_t>(s + 1);
        et.sirid(kk, ss).assign(x.id);
        et.sirtot(kk, 1, ss) = static_cast<float>(ss);
        et.sirtot(kk, 2, ss) = static_cast<float>(x.cells.size());
        float acres = 0.0f;
        for (std::size_t c = 0; c < x.cells.size(); ++c) {
          const CropCell& y = x.cells[c];
          const auto cc = static_cast<std::int32_t>(c + 1);
          et.sircel[k](1, cc, ss) = static_cast<float>(y.lay);
          et.sircel[k](2, cc, ss) = static_cast<float>(y.row);
          et.sircel[k](3, cc, ss) = static_cast<float>(y.col);
          et.sircel[k](4, cc, ss) = y.acres;
          et.sircel[k](5, cc, ss) = 1.0f;
          acres += y.acres;
        }
        et.sirtot(kk, 3, ss) = acres;
        et.sirtot(kk, 4, ss) = acres;
      }
    }
  }

  /// The CU structure list; sizes SUBETSP and SUBARSP (all 0). Call after crops().
  void cu_ids(const std::vector<std::string>& ids) {
    CuData& cu = m.cu;
    cu.ndc = static_cast<std::int32_t>(ids.size());
    st.dims.ndc = cu.ndc;
    cu.cuid.resize(cu.ndc);
    for (std::int32_t j = 1; j <= cu.ndc; ++j) cu.cuid(j).assign(ids[static_cast<std::size_t>(j - 1)]);
    av.subetsp.resize(st.sw.isir, st.nsp, cu.ndc);
    av.subarsp.resize(st.sw.isir, st.nsp, cu.ndc);
  }
  /// SUBETSP (ft3/day) and SUBARSP (acres) of crop k and CU structure j in
  /// every stress period.
  void potential(std::int32_t k, std::int32_t j, float subetsp, float subarsp) {
    for (std::int32_t isp = 1; isp <= st.nsp; ++isp) {
      av.subetsp(k, isp, j) = subetsp;
      av.subarsp(k, isp, j) = subarsp;
    }
  }

  /// Runs the stage for stress periods 1..last (all by default); `after`
  /// sees the arrays after each call.
  void run(const std::function<void(std::int32_t, const EtArrays&)>& after = {}, std::int32_t last = 0) {
    Etsub2 et(u, st, m, av);
    for (std::int32_t isp = 1; isp <= (last > 0 ? last : st.nsp); ++isp) {
      et.run(isp);
      if (after) after(isp, et.arrays());
    }
  }

  std::string text(const std::string& name) {
    u.flush_all();
    return read_file(dir.path() / name);
  }
  std::vector<std::string> lines(const std::string& name) { return lines_of(text(name)); }
};

/// The record of `lines` that follows the first record equal to `text`
/// (the n-th one after it with n > 1); "" when there is none.
inline std::string after_line(const std::vector<std::string>& lines, const std::string& text, std::size_t n = 1) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == text) return i + n < lines.size() ? lines[i + n] : std::string();
  return {};
}

/// Records of `lines` that contain `part`.
inline std::vector<std::string> lines_with(const std::vector<std::string>& lines, const std::string& part) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.find(part) != std::string::npos) out.push_back(l);
  return out;
}

}  // namespace varnock::testing
