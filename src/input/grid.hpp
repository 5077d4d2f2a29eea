// Readers of the model grid and the cell data: global recharge zones, grid
// spacing and cell status, ground-surface elevation, hydraulic conductivity.
// Each writes its progress to the screen and the log, echoes what it read to
// the listing (and to MFGRID.OUT / HYCN.OUT with detailed printout), and ends
// the run with a "Stopped in Read" message when its input cannot be read.
#pragma once

#include "base/unit_numbers.hpp"
#include "control/run_state.hpp"
#include "input/model.hpp"
#include "textio/units.hpp"

namespace varnock {

/// The global recharge zone list from the control file (unit 15, positioned
/// after the irrigated vegetation records), then the zone map of unit 113;
/// sets every cell's recharge factor from its zone. Call only when IrchFac > 0.
void read_recharge_zones(textio::Units& u, const RunState& st, Grid& g);

/// Column widths, row heights and IBOUND from unit 10 (record 1, the grid
/// size, has been read); logs the active area of layer 1.
void read_grid(textio::Units& u, const RunState& st, Grid& g);

/// Ground-surface elevation from unit 14 (Igr = 1) or unit 141. Call only
/// when surface_needed().
void read_surface(textio::Units& u, const RunState& st, Grid& g);

/// LAYHK and HK from unit 98 (record 1, NHK, has been read). Call only when Iflw > 0.
void read_conductivity(textio::Units& u, const RunState& st, Grid& g);

}  // namespace varnock
