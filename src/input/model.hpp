// The input data model: everything the readers fill and the later stages
// only read. Arrays are 1-based with the first index varying fastest.
#pragma once

#include <cstdint>
#include <vector>

#include "base/array.hpp"
#include "control/run_state.hpp"
#include "input/cu_data.hpp"
#include "input/et_inputs.hpp"
#include "input/overlays.hpp"
#include "input/precipitation.hpp"
#include "input/rim_flux.hpp"
#include "input/wells.hpp"
#include "textio/items.hpp"

namespace varnock {

/// The model grid and the data held per cell. Lengths in feet.
struct Grid {
  Array1<float> delr;              // width of each column (NCOL)
  Array1<float> delc;              // height of each row (NROW)
  Array3<std::int32_t> ibound;     // cell status (NLAY, NROW, NCOL): 0 inactive, < 0 constant head, > 0 active
  Array2<float> gse;               // ground-surface elevation (NROW, NCOL); sized only when it is read
  std::int32_t nhk = 0;            // layers with conductivity data
  Array1<std::int32_t> layhk;      // model layer of each conductivity layer (NHK)
  Array3<float> hk;                // hydraulic conductivity (NHK, NROW, NCOL); sized only when Iflw > 0
  std::int32_t nrzone = 0;         // global recharge zones listed in the control file
  std::vector<textio::FString<24>> rzname;  // zone names, control-file order
  std::vector<float> rzfac;                 // recharge factor of each zone
  Array2<std::int32_t> irzone;     // zone number of each cell (NROW, NCOL)
  Array2<float> rchfac;            // global recharge factor of each cell (NROW, NCOL); -1.0 where the zone is <= 0
  float active_acres = 0.0f;       // active area of layer 1, acres
  // Headers of the column widths and row heights: flag (0: one constant) and constant.
  std::int32_t delr_flag = 0, delc_flag = 0;
  float delr_const = 0.0f, delc_const = 0.0f;
};

/// Everything the readers fill.
struct InputModel {
  Grid grid;
  EtInputs et;            // sub-irrigated crops, ET zones and functions, native vegetation, flowing wells
  CuData cu;              // monthly water budget of every structure
  PrecipInputs precip;    // precipitation inputs of the selected method
  Overlays overlays;      // canal and irrigated-land cells of the structures
  RimFluxInputs rimflux;  // rim inflow, boundary-flux cells, surface-water returns
  WellInputs wells;       // irrigation wells, M&I pumping and injection, well adjustments
};

/// Ground-surface elevation is read (and stored) when ET, flowing wells or
/// sub-irrigated crops need it.
inline bool surface_needed(const Switches& s) { return s.ievt == 1 || s.iflw > 0 || s.isir > 0; }

/// Sizes every grid array once from the grid size, NHK and the switches, and
/// counts their elements. The zone list is not sized here: it grows with the
/// control file.
inline void allocate_grid(Grid& g, const RunState& st, PoolUsage& usage) {
  const std::int32_t nlay = st.nlay, nrow = st.nrow, ncol = st.ncol;
  g.delr.resize(ncol);
  g.delc.resize(nrow);
  g.ibound.resize(nlay, nrow, ncol);
  if (surface_needed(st.sw)) g.gse.resize(nrow, ncol);
  if (st.sw.iflw > 0) {
    g.nhk = st.dims.nhk;
    g.layhk.resize(g.nhk);
    g.hk.resize(g.nhk, nrow, ncol);
  }
  // Recharge factors exist in every run: they are 1.0 unless a zone map is read.
  g.irzone.resize(nrow, ncol);
  g.rchfac.resize(nrow, ncol);

  usage.add(g.delr);
  usage.add(g.delc);
  usage.add(g.ibound);
  usage.add(g.gse);
  usage.add(g.layhk);
  usage.add(g.hk);
  usage.add(g.irzone);
  usage.add(g.rchfac);
}

}  // namespace varnock
