// Readers of the evapotranspiration inputs: the sub-irrigated crop overlays
// (one file per crop), the ET file with the vegetation zones, the ET function
// points and the adjustment factor of each stress period, the native
// vegetation overlay, and the list of flowing-well cells.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/array.hpp"
#include "base/unit_numbers.hpp"
#include "control/run_state.hpp"
#include "textio/items.hpp"
#include "textio/units.hpp"

namespace varnock {

struct Grid;

/// Most sub-irrigated crops a run can have.
inline constexpr int kMaxCrops = 5;

/// What the ET readers fill. Areas are in acres, ET rates in feet per day and
/// depths in feet below land.
struct EtInputs {
  // Sub-irrigated crops k = 1..Isir: ndm2(k) structures of at most ndvm2(k) cells.
  Array2<textio::FString<12>> sirid;  // (5, NDM): structure ID per crop
  Array3<float> sirtot;  // (5, 4, NDM): sequence number, cell count, acres, acres x factor (summed over the cells)
  std::array<Array3<float>, kMaxCrops> sircel;  // per crop (5, ndvm2(k), ndm2(k)): layer, row, column, acres, factor
  Array1<textio::FString<12>> sir1id;  // (NDM): crop 1's structure IDs
  Array2<float> sir1tot;               // (4, NDM): crop 1's sequence number, cell count and summed areas

  // ET file: vegetation zones, function points, adjustment factors.
  textio::FString<20> etrnid, etrntyp;  // native vegetation areas named etrnid are counted as type etrntyp
  Array1<textio::FString<20>> ezname;   // (NEZ): zone name
  Array1<std::int32_t> ezntyp;          // (NEZ): number of vegetation types of the zone, as read
  std::vector<std::vector<textio::FString<20>>> eztype;  // per zone: its vegetation type names
  Array1<float> etx;                    // (NPTS): depth of each function point, shared by the zones
  Array2<float> ety;                    // (NEZ, NPTS): ET rate at each point per zone
  Array1<float> etadj;                  // (NSP): ET adjustment factor per stress period

  // Native vegetation: NET types holding netcel cells in all, in file order.
  Array1<textio::FString<20>> nvname;  // (NET): type name after renaming
  Array2<float> nvtot;                 // (4, NET): sequence number, cell count, acres, acres x factor as read
  Array2<float> nvcel;                 // (5, netcel): layer, row, column, acres, factor (0.0 stored as 1.0)
  Array1<std::int32_t> nvfirst;        // (NET): column of nvcel holding the type's first cell
  Array2<float> etarea;                // (NROW, NCOL): native vegetation acres summed per cell
  float et_area_active = 0.0f;         // acres on cells active in layer 1 (0 when the file is not read)
  float et_area_fac = 0.0f;            // the same acres times their factors

  // Flowing wells.
  Array2<std::int32_t> fwloc;  // (3, NFW): layer, row, column of each well, as read
};

/// Sizes the arrays from the counts (st.dims: ndm, ndm2, ndvm2, nez, npts,
/// net, netcel, nfw; st.nsp and the grid size) for the inputs the switches
/// select, and tallies them.
void allocate_et_inputs(EtInputs& et, const RunState& st, PoolUsage& usage);

/// Sub-irrigated crop files 1..Isir: skips each file's counted comment
/// records, reads its ndm2(k) structures and their cells, replaces the stated
/// totals by the sums over the cells and copies crop 1 for the ET stage.
/// Echoes to CROP.OUT when Iprin > 0. Call only when Isir > 0.
void read_subirrigated_crops(textio::Units& u, const RunState& st, EtInputs& et);

/// The ET file, unit 60, positioned after its header record (read by the
/// sizing): renaming rule, zones with their types, function points and the
/// adjustment factors (twelve at most, repeated over later stress periods).
/// Call when Ievt = 1 or Isir > 0.
void read_et_data(textio::Units& u, const RunState& st, EtInputs& et);

/// The native vegetation overlay, unit 55 (after read_et_data, whose renaming
/// rule it applies): the types, their cells, ETAREA and the two area totals
/// of layer 1 (logged). A cell outside the grid ends the run as a read problem.
/// Echoes to ETVEG.OUT when Iprin > 0. Call when Ievt = 1 or Isir > 0.
void read_native_vegetation(textio::Units& u, const RunState& st, const Grid& grid, EtInputs& et);

/// Flowing-well cells, unit 95: skips the comment records and the count
/// record, then reads NFW layer, row, column triples. Echoes to FLWELLS.OUT
/// when Iprin > 0. Call only when Iflw > 0.
void read_flowing_wells(textio::Units& u, const RunState& st, EtInputs& et);

}  // namespace varnock
