// Readers of the wells that pumping allocates water to: the irrigation well
// overlay (structures, their parcels and the wells of each parcel), the
// municipal and industrial (M&I) pumping and injection tables, and the
// well-location adjustments that move listed wells to a corrected cell.
// Each writes its progress to the log (and the screen), echoes to the listing
// and, with detailed printout, to IRRWELLS.OUT / MUIN.OUT, and ends the run
// with a "Stopped in Read" message when its input cannot be read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/array.hpp"
#include "base/unit_numbers.hpp"
#include "control/run_state.hpp"
#include "textio/items.hpp"
#include "textio/units.hpp"

namespace varnock {

/// Gallons per minute to cubic feet per day.
inline constexpr float kGpmToCfd = 192.50002f;
/// The year stored for a well whose first year is given as 0.
inline constexpr float kWellYearUnknown = 1950.0f;

/// Multi-node data of an irrigation well (MNWflag on).
struct WellMnw {
  textio::FString<20> id;
  std::int32_t top = 0, bottom = 0;  // top and bottom layer
  std::int32_t multi = 0;            // multi-parcel flag
  std::int32_t zero = 0;             // set to 0 when read
  std::int32_t used = 0;             // left for pumping
};

/// Multi-node data of an M&I well (MNWflag on).
struct MiMnw {
  std::int32_t top = 0, bottom = 0;
  std::int32_t zero = 0;
  textio::FString<20> id;  // the well ID, blank-padded
};

/// The irrigation well overlay, in file order.
struct IrrigationWells {
  Array1<textio::FString<12>> wdivid;  // structure ID (NDW)
  Array2<float> wdivrec;  // (6, NDW): sequence number, parcels, total acres, weighted acres (sum of parcels), 2 for pumping
  Array1<textio::FString<12>> parid;  // parcel ID (NDPA)
  Array2<float> parrec;   // (6, NDPA): number in structure, wells, acres, weighted acres, for pumping, sprinkler (1)
  Array2<float> wellrec;  // (6, NWELL): layer, row, column, capacity ft3/day, first year, for pumping
  Array1<WellMnw> wellmnw;  // (NWELL), filled with MNWflag on
};

/// One M&I table (pumping or injection).
struct MiWells {
  std::int32_t nwells = 0, nyears = 0;  // NMIP/NMII and the year dimension
  Array1<textio::FString<12>> id;       // well ID
  Array2<std::int32_t> rec;             // (5, wells): yearly records, layer, row, column, fifth integer (unused)
  Array3<float> dat;                    // (wells, years, 13): year, then January..December, acre-feet per month
  Array1<MiMnw> mnw;                    // (wells), filled with MNWflag on
};

/// The well-location adjustments (AdjWell's tables), in file order.
struct WellAdjustments {
  std::int32_t nwadj = 0;     // records read
  std::int32_t adjusted = 0;  // wells moved by lookups
  std::vector<textio::FString<12>> strid, parid;
  std::vector<std::array<std::int32_t, 6>> cells;  // old layer, row, column, new layer, row, column
  std::unordered_map<std::string, std::int32_t> first;  // key of the old location -> first record (0-based)
};

/// Everything this family fills.
struct WellInputs {
  WellAdjustments adj;
  IrrigationWells irr;
  MiWells mip, mii;
};

/// Sizes WDIVID/WDIVREC from NDW, PARID/PARREC from NDPA, WELLREC/WELLMNW from
/// NWELL, the M&I tables from NMIP/NMIP years and NMII/NMII years, and tallies
/// them. The adjustment table grows with its file.
void allocate_wells(WellInputs& d, const RunState& st, PoolUsage& usage);

/// AdjWell, mode 0 (unit 111): resets the adjusted-well count, skips the
/// comment lines and reads records until end of file or the first record that
/// does not read. A record that moves a well beyond the grid stops the run.
/// Returns NWADJ.
std::int32_t read_well_adjustments(textio::Units& u, const RunState& st, WellAdjustments& a);

/// AdjWell, look-up mode: the first record with these two IDs and this old
/// location replaces layer, row and column with its new ones and counts the
/// well as adjusted. Without a match nothing changes. True when moved.
bool adjust_well(WellAdjustments& a, const textio::FString<12>& structure, const textio::FString<12>& parcel,
                 std::int32_t& lay, std::int32_t& row, std::int32_t& col);

/// Unit 40: rewinds it, skips its nhdwel leading records, reads ndw
/// structures with their parcels and wells; lists zero-capacity wells in the
/// check file; moves wells listed in the adjustments when Iwadj = 1.
void read_irrigation_wells(textio::Units& u, const RunState& st, WellInputs& d);

/// Unit 80 (when open): the wells after the header ALLOC read, then the
/// period-of-record check ("M&I_Pumping").
void read_mi_pumping(textio::Units& u, const RunState& st, WellInputs& d);

/// Unit 85 (when open): as the pumping table ("M&I_Recharge").
void read_mi_injection(textio::Units& u, const RunState& st, WellInputs& d);

}  // namespace varnock
