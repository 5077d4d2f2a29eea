// FLWELL: springs and small flowing wells as drains. Runs once, before the
// stress-period loop: reads the spring list and the first stress period of
// the initial drain file, turns each flowing well into a drain at land
// surface, corrects drain elevations against land surface, and writes the
// whole drain package file (*run*.drn, or *run*.drt with return flow).
#pragma once

#include <cstdint>
#include <vector>

#include "base/array.hpp"
#include "control/run_state.hpp"
#include "input/model.hpp"
#include "textio/units.hpp"

namespace varnock {

/// A spring of the spring file: its cell, elevation (ft) and conductance (ft2/day).
struct Spring {
  std::int32_t lay = 0, row = 0, col = 0;
  float elev = 0.0f, cond = 0.0f;
};

/// A drain record of the file: its cell, elevation and conductance, and for
/// the MODFLOW-1998 form the sixth value (the return share of a flowing
/// well, V of a spring drain).
struct DrainRecord {
  enum class Kind { spring, flowing_well };
  Kind kind;
  std::int32_t lay, row, col;
  float elev, cond, last;
};

/// The flowing-well drains of the grid: elevation (ft) and summed conductance
/// per cell, (NLAY, NROW, NCOL).
struct FlowingWellDrains {
  Array3<float> elev, cond;
  std::int32_t used = 0, left_out = 0;  // wells turned into drains, wells left out
};

/// The drain stage; call only when Iflw > 0.
FlowingWellDrains flwell(textio::Units& u, const RunState& st, const InputModel& m);

/// The drain package file (unit 89): the header with the largest count `nh`,
/// the first stress period's records and a reuse record for every later one.
void write_drain_file(textio::Units& u, const RunState& st, std::int32_t nh, const std::vector<DrainRecord>& records);

}  // namespace varnock
