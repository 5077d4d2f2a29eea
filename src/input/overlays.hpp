// Readers of the canal and irrigated-land overlays: per irrigation structure
// the model cells its canals cross (feet of canal in each cell) and the cells
// of the land it irrigates (acres in each cell), each cell with a weight.
// The records are stored in file order; matching them to the consumptive-use
// structures is left to the recharge stage.
#pragma once

#include <cstdint>

#include "base/array.hpp"
#include "base/unit_numbers.hpp"
#include "control/run_state.hpp"
#include "textio/items.hpp"
#include "textio/units.hpp"

namespace varnock {

/// The two overlays. Totals are kept as the file states them (never summed
/// from the cells); layer, row and column are kept as reals, as read.
struct Overlays {
  // Canal file: NDL structures, at most NCCMAX cells each.
  Array1<textio::FString<12>> canid;  // structure ID (NDL)
  Array2<float> cantot;  // (4, NDL): sequence number, cell count, feet of canal, feet x factor
  Array3<float> cancel;  // (5, NCCMAX, NDL): layer, row, column, feet of canal in the cell, factor
  // Irrigated-land file: NDA structures, at most NACMAX cells each.
  Array1<textio::FString<12>> irlid;  // structure ID (NDA)
  Array2<float> irltot;  // (4, NDA): sequence number, cell count, acres, acres x factor
  Array3<float> irlcel;  // (5, NACMAX, NDA): layer, row, column, acres in the cell, factor
};

/// Sizes the overlay arrays from the counts of divcnt and irlcnt (st.dims:
/// ndl, nccmax, nda, nacmax) and tallies them.
void allocate_overlays(Overlays& ov, const RunState& st, PoolUsage& usage);

/// The canal and ditch file, unit 20: rewinds it, skips its nhdcan leading
/// records and reads the ndl structures the arrays were sized for. With Iwegc = 1 every cell factor above
/// 0.001 becomes 1.0. Echoes to CANALS.OUT when Iprin > 0. Call only when Irch > 0.
void read_canals(textio::Units& u, const RunState& st, Overlays& ov);

/// The irrigated-land file, unit 25: as read_canals with nhdirl and nda, no
/// weight adjustment, echo to IRRLAND.OUT. Call only when Irch > 0.
void read_irrigated_land(textio::Units& u, const RunState& st, Overlays& ov);

}  // namespace varnock
