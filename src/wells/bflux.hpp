// Bflux: the constant boundary flux. The control file gives a flux in
// acre-feet per year for each boundary region (direction) and layer; each is
// spread over the region's boundary cells of that layer, equally or by
// conductance, as ft3/day (positive into the aquifer). The flux of a cell is
// the same in every stress period.
#pragma once

#include <cstdint>
#include <vector>

#include "control/run_state.hpp"
#include "input/model.hpp"
#include "textio/units.hpp"

namespace varnock {

/// Layers the control file gives boundary rates for.
inline constexpr std::int32_t kFluxLayers = 5;

class BoundaryFlux {
 public:
  BoundaryFlux(textio::Units& u, const RunState& st, const InputModel& m);
  /// The fluxes of stress period isp; the first stress period matches the
  /// cells to their regions, weighs them and writes the report.
  void run(std::int32_t isp);

  /// Flux of each boundary cell (1-based, boundary-file order), ft3/day.
  float flux(std::int32_t i) const { return bfq_[static_cast<std::size_t>(i)]; }
  /// A flux the well and flow records carry: more than 0.001 ft3/day either way.
  bool listed(std::int32_t i) const;
  /// mxbndX: the cells whose flux is listed.
  std::int32_t mxbndx() const { return mxbndx_; }
  std::int32_t mxbnd() const { return m_.rimflux.boundary.mxbnd; }

 private:
  void match_and_weigh();
  void report();

  textio::Units& u_;
  const RunState& st_;
  const InputModel& m_;
  std::vector<std::int32_t> region_;  // (mxbnd + 1): region of each cell, 0 when counted in none
  std::vector<float> weight_;         // (mxbnd + 1): weight of each counted cell
  // (layer, region): weight sums and counted cells; layers 1..NLAY, regions 1..Ibflx.
  std::vector<std::vector<float>> wsum_;
  std::vector<std::vector<std::int32_t>> cells_;
  std::int32_t regions_ = 0;  // regions of the control file
  std::int32_t largest_ = 0;  // the largest region matched
  std::vector<float> bfq_;    // (mxbnd + 1)
  // Report sums, acre-feet per year: (layer, region), by region, by layer, in all, by cell.
  std::vector<std::vector<float>> af_;
  std::vector<float> af_region_, af_layer_;
  float af_total_ = 0.0f, af_by_cell_ = 0.0f;
  std::int32_t mxbndx_ = 0;
};

}  // namespace varnock
