// RECHARGE: the recharge rate of every model cell for one stress period,
// built from the volumes of the stress-period averages spread over the cells
// of their overlays, and the RCH file with its check files.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/array.hpp"
#include "base/unit_numbers.hpp"
#include "control/run_state.hpp"
#include "input/model.hpp"
#include "recharge/averages.hpp"
#include "stage/id_index.hpp"
#include "textio/buffer.hpp"
#include "textio/side_worker.hpp"
#include "textio/units.hpp"

namespace varnock {

/// The cell arrays of one stress period, (NROW, NCOL), feet per day.
struct RechargeArrays {
  Array2<float> rchcan;  // canal and ditch leakage
  Array2<float> rchdps;  // deep percolation of excess surface water
  Array2<float> rchdpg;  // deep percolation of excess groundwater
  Array2<float> rchngs;  // canal leakage of structures with no canal in the overlay
  Array2<float> rchrim;  // rim inflow
  Array2<float> rchppt;  // precipitation
  Array2<float> rchs2g;  // surface-water return to groundwater
  Array2<float> rech;    // the sum of the seven

  void resize(std::int32_t nrow, std::int32_t ncol);
  void clear();
};

/// Volume totals of one stress period, cubic feet per day.
struct RechargeTotals {
  float can = 0, dps = 0, dpg = 0, ngs = 0, rim = 0, ppt = 0, s2g = 0;
};

/// Text buffers of the recharge writer, kept for the whole run.
struct RechargeBuffers {
  static constexpr int kAside = 4;  // arrays formatted on the helper thread
  std::array<textio::TextBuffer, kAside> aside;
};

/// The recharge stage. Built once before the stress-period loop (it keeps
/// the ID look-ups and the arrays); run() is called for isp = 1, 2, ... in
/// order: stress period 1 lists the overlay cells on inactive or
/// constant-head cells, the last one writes the annual summary.
class Recharge {
 public:
  Recharge(textio::Units& u, const RunState& st, const InputModel& m, const Averages& av);
  void run(std::int32_t isp);

  const RechargeArrays& arrays() const { return a_; }
  const RechargeTotals& totals() const { return t_; }

 private:
  void no_canal(std::int32_t isp);
  void canals(std::int32_t isp);
  void no_land(std::int32_t isp);
  void parcels(std::int32_t isp);
  void rim(std::int32_t isp);
  void precipitation(std::int32_t isp);
  void adjusted_kriged(std::int32_t isp);
  void summary(std::int32_t isp, float month_days);

  // The second pass over a feature's n cells (cel(:, c, i)): each active cell
  // gets size x v x factor / w x RCHFAC (nothing when w is 0), added to the
  // source's total and array.
  void spread(const Array3<float>& cel, std::int32_t i, std::int32_t n, float w, float v, float& total,
              Array2<float>& arr);
  // Structure recharge factors (canal, excess SW, excess GW, no canal), 1.0 when not listed.
  std::array<float, 4> structure_factors(std::int32_t k) const;
  // Deposits volume q (ft3/day) in cell (row, col) of `arr`.
  void place(Array2<float>& arr, std::int32_t row, std::int32_t col, float q) const {
    arr(row, col) += q / m_.grid.delr(col) / m_.grid.delc(row);
  }

  textio::Units& u_;
  const RunState& st_;
  const InputModel& m_;
  const Averages& av_;
  RechargeArrays a_;
  RechargeTotals t_;
  textio::SideWorker worker_;  // formats part of the recharge files on the second core
  RechargeBuffers buffers_;
  // First CU structure, factor-table row, canal, parcel, rim record and rim
  // factor of each ID.
  IdIndex cu_first_, rfac_first_, canal_first_, parcel_first_, rim_data_first_, rim_factor_first_;
  // Stations of the surface-water returns per structure ID.
  IdGroups sw_stations_;
};

/// The stress period's arrays to RARRAY.OUT, RCHCHK.OUT and the RCH file;
/// with a worker (and buffers for it) part of the formatting runs on its thread.
void write_recharge_files(textio::Units& u, const RunState& st, std::int32_t isp, const RechargeArrays& a,
                          textio::SideWorker* worker = nullptr, RechargeBuffers* buffers = nullptr);

}  // namespace varnock
