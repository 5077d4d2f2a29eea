// What the stress-period averaging produces: one value per stress period for
// every structure, rim area, station and M&I well, read by the recharge,
// pumping and ET stages. Rates in cubic feet per day unless noted.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/array.hpp"
#include "base/unit_numbers.hpp"
#include "control/run_state.hpp"
#include "input/model.hpp"
#include "textio/units.hpp"

namespace varnock {

/// Values of AVGCU, in this order.
namespace avg {
inline constexpr int req = 1;    // consumptive-use requirement
inline constexpr int div = 2;    // surface-water diversion
inline constexpr int loss = 3;   // canal leakage (0 when moved to nogis)
inline constexpr int nogis = 4;  // canal leakage of a structure with no canal in the canal overlay
inline constexpr int swrf = 5;   // surface-water return flow (excess surface water)
inline constexpr int gwdv = 6;   // groundwater diversion
inline constexpr int gwrf = 7;   // groundwater return flow (excess groundwater)
inline constexpr int gwsp = 8;   // groundwater diversion by sprinkler
inline constexpr int gwns = 9;   // groundwater diversion without sprinkler
inline constexpr int defs = 10;  // structure deficit
inline constexpr int iwr1 = 11;  // requirement of sub-irrigated crop 1
inline constexpr int pet = 12;   // potential groundwater ET of the sub-irrigated crops
}  // namespace avg

/// Orographic precipitation recharge, feet per day. Every stress period
/// averages its months over all simulation years, so periods with the same
/// months share one grid.
struct OrographicAverages {
  std::vector<std::vector<float>> grids;  // distinct grids, (NROW, NCOL) row index fastest
  std::vector<float> totals;              // volume of each grid, cubic feet per day
  std::vector<std::int32_t> grid_of;      // (NSP): index into grids of each stress period
  std::vector<std::array<std::int32_t, 2>> months_of;  // months (begin, end) of each grid
};

struct Averages {
  Array3<float> avgcu;    // (12, NSP, NDC), values in avg::
  Array2<float> cusptot;  // (12, NSP): sums over the structures (value 11: the crop shares when Isir >= 1)
  Array1<float> swswsp;   // (NSP): surface-water return to surface water
  Array1<float> sprayssp;  // (NSP): spray loss
  Array3<float> subetsp;  // (Isir, NSP, NDC): each crop's share of the potential groundwater ET
  Array3<float> subarsp;  // (Isir, NSP, NDC): average area of each crop, acres
  Array2<float> sw2gwav;  // (NSWST, NSP): surface-water return to groundwater per station
  Array2<float> rimavg;   // (NSP, NRIMA): rim inflow
  Array2<float> pptavi;   // (NSP, NCHP): county/HUC precipitation recharge, irrigated land, feet per day
  Array2<float> pptavn;   // (NSP, NCHP): the same on non-irrigated land
  Array2<float> qmipav;   // (NSP, NMIP): M&I pumping (negative)
  Array2<float> qmiiav;   // (NSP, NMII): M&I injection (positive)
  Array2<float> qmitot;   // (2, NSP): total M&I pumping, total M&I injection
  Array1<std::int32_t> nmiact;  // (NSP): M&I wells with a rate other than 0
  Array3<float> kpi;      // (NROW, NCOL, NSP): kriged precipitation recharge of irrigated land, feet per day
  Array3<float> kpn;      // (NROW, NCOL, NSP): the same of non-irrigated land, times the recharge factor
  OrographicAverages orog;
};

/// Sizes every table from the run's counts.
void allocate_averages(Averages& av, const RunState& st, const InputModel& m);

/// The day-weighted stress-period averages of every monthly input, with
/// CUAVG.OUT, MIAVG.OUT, the totals report of the listing and the check-file
/// lists. An item with no month of data in a stress period gets 0.
void avgdata(textio::Units& u, const RunState& st, const InputModel& m, Averages& av);

/// Sw2GwAve: the surface-water returns to groundwater of stress period isp,
/// averaged from the monthly volumes, with the check-file report.
void sw2gwave(textio::Units& u, const RunState& st, std::int32_t isp, const SwReturns& r, Averages& av);

}  // namespace varnock
