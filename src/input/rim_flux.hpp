// Readers of the water that enters at the model's edges or from surface water
// outside the irrigation accounting: rim inflow volumes per zone and the cells
// of each rim zone, the cells of the constant boundary flux (grouped by the
// control file's direction names), and surface-water returns to groundwater
// per station. Each writes its progress to the log (and the screen), echoes to
// the listing and, with detailed printout, to RIMFLOW.OUT / RIMAREA.OUT, and
// ends the run with a "Stopped in Read" message when its input cannot be read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/array.hpp"
#include "base/unit_numbers.hpp"
#include "control/run_state.hpp"
#include "textio/items.hpp"
#include "textio/units.hpp"

namespace varnock {

/// Monthly rim inflow per zone, acre-feet.
struct RimInflowData {
  Array1<textio::FString<20>> rimid;  // zone ID (NRIMA)
  Array3<float> rimdat;               // (NRIMA, NRIMY, 13): year, then January..December
};

/// The cells of each rim inflow area. Totals are kept as the file states them.
struct RimAreaData {
  std::int32_t nrz = 0;              // areas
  Array1<textio::FString<20>> raid;  // area ID (NRZ)
  Array2<float> ratot;               // (4, NRZ): sequence number, cell count, acres, acres x factor
  Array3<float> racel;               // (5, largest cell count, NRZ): layer, row, column, acres, factor
};

/// The constant boundary flux cells kept from the boundary file, in file order.
struct BoundaryCells {
  std::int32_t mxbnd = 0;                    // cells kept (0 when the file is not read)
  Array1<std::int32_t> bflay, bfrow, bfcol;  // cell location (mxbnd)
  Array1<float> bfval;                       // first value of the record (not used further)
  Array1<float> bfcond;                      // conductance: the weight that spreads a direction's flux
  Array1<textio::FString<10>> bfcdir;        // direction name, one of the control file's
};

/// Surface-water returns to groundwater per station and simulation month.
struct SwReturns {
  std::int32_t nswst = 0;              // stations
  Array1<textio::FString<12>> swstid;  // station IDs, in order of first appearance (NSWST)
  Array2<float> sw2gwm;                // (NSWST, months): acre-feet; month 1 = January of IYRBEG
};

/// Everything this family fills.
struct RimFluxInputs {
  RimInflowData rim;
  RimAreaData areas;
  BoundaryCells boundary;
  SwReturns returns;
};

/// The boundary file holds at most this many records.
inline constexpr std::int32_t kMaxBoundaryRecords = 2000;

/// Sizes RIMID/RIMDAT from NRIMA and NRIMY, RAID/RATOT from NRZ, and tallies
/// them with the NRZCEL cells RACEL will hold. RACEL takes its final shape
/// when the areas are read (the largest cell count of an area is known only
/// then); the boundary arrays follow mxbnd and the station tables the stations
/// read, both unknown until their files are read.
void allocate_rim_flux(RimFluxInputs& d, const RunState& st, PoolUsage& usage);

/// Rim inflow data is read when Irch > 0 and a file is bound to unit 50.
bool rim_inflow_wanted(const RunState& st, const textio::Units& u);
/// Rim inflow areas are read when Irch > 0 and a file is bound to unit 45.
bool rim_areas_wanted(const RunState& st, const textio::Units& u);
/// The boundary flux cells are read when Ibflx > 0.
bool boundary_flux_wanted(const Switches& s);
/// Surface-water returns are read only on the orographic precipitation path
/// (Ippt = 3) with Isw2gw = 1.
bool sw_returns_wanted(const Switches& s);

/// Unit 50: per zone its ID, eight description records and NRIMY year
/// records; then the period-of-record check ("Rim_Inflow").
void read_rim_inflow(textio::Units& u, const RunState& st, RimInflowData& d);

/// Unit 45: rewinds it, skips its nhdrma leading records, reads the nrz areas.
void read_rim_areas(textio::Units& u, const RunState& st, RimAreaData& d);

/// Unit 104: the record count (at most kMaxBoundaryRecords), then the records;
/// a record is kept when its direction name (trimmed) is one of the control
/// file's. "N/A" records are dropped silently, other unknown names with a
/// warning in the log.
void read_boundary_flux(textio::Units& u, const RunState& st, BoundaryCells& d);

/// Unit 112: station records grouped by year in ascending order, summed into
/// the station's months of the run; then the period-of-record check
/// ("SwReturn to GW").
void read_sw_returns(textio::Units& u, const RunState& st, SwReturns& d);

/// Removes the leading blanks of text[0..n) and blanks it from its first pair
/// of adjacent blanks on.
void trimname(int n, char* text, std::size_t len);

}  // namespace varnock
