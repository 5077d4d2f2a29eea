// Precipitation recharge: the distribution of each precipitation method's
// stress-period averages over the model cells.
#pragma once

#include <cstdint>

#include "base/array.hpp"
#include "control/run_state.hpp"
#include "input/model.hpp"
#include "recharge/averages.hpp"
#include "textio/units.hpp"

namespace varnock {

/// PptRch1: the county/HUC precipitation recharge of stress period isp over
/// the cells of the precipitation zones (irrigated zones from the irrigated
/// stations, times the cell's recharge factor; the others from the
/// non-irrigated stations). Adds to rchppt (feet per day) and returns the
/// volume, cubic feet per day. A zone whose (county, HUC) pair has no station
/// is reported in the log; a pair listed twice is served by its first station.
float pptrch1(textio::Units& u, std::int32_t isp, const InputModel& m, const Averages& av,
              Array2<float>& rchppt);

/// PptAve2: the kriged precipitation of stress period isp with the monthly
/// land-use factors (and the sand-dune share) into av.kpi / av.kpn, with its
/// report to the listing and the log. A year of the stress period missing
/// from the kriged years stops the run.
void pptave2(textio::Units& u, const RunState& st, std::int32_t isp, const InputModel& m, Averages& av);

/// PptAve3X: the orographic recharge of stress period isp, its months
/// averaged over every simulation year. With `reuse` a stress period whose
/// months were averaged before takes that grid.
void pptave3x(textio::Units& u, const RunState& st, std::int32_t isp, const InputModel& m, Averages& av,
              bool reuse = true);

/// PPTAVE4: the adjusted kriged grids of the stress period's consecutive
/// months, read from unit 103 in step with the stress periods (stress period
/// 1 first positions it), averaged and written to the scratch unit.
void pptave4(textio::Units& u, const RunState& st, std::int32_t isp, const InputModel& m);

/// PptRch2: kriged recharge over the precipitation zones' active cells.
/// Adds to rchppt and returns the volume, cubic feet per day.
float pptrch2(textio::Units& u, std::int32_t isp, const InputModel& m, const Averages& av, Array2<float>& rchppt);

/// PptRch3: the orographic grid of stress period isp becomes rchppt; returns its volume.
float pptrch3(std::int32_t isp, const Averages& av, Array2<float>& rchppt);

}  // namespace varnock
