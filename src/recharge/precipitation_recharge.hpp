// Precipitation recharge: the distribution of each precipitation method's
// stress-period averages over the model cells.
#pragma once

#include <cstdint>

#include "control/run_state.hpp"
#include "input/array.hpp"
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

}  // namespace varnock
