// Record counters: one quick pass over each block-structured input that
// counts its blocks and records, so every data array can be sized before the
// inputs are read in full.
//
// Each counter reads only its own unit, opens its section of the check file
// (unit 26) with a line naming itself, and leaves its file at the end. The
// number of leading "#" records goes into the matching nhd* count; the reader
// of the file skips that many records after rewinding it.
//
// Faults: a missing or empty file, a file that ends inside a block, or a
// header field that does not convert end the run with the run-time read error
// report for the unit, except in irmcnt, which reports and stops on its own.
// A block whose record count is zero or negative has no detail records; it
// still counts as a block, and totals only ever add the records present.
#pragma once

#include <array>

#include "control/run_state.hpp"
#include "textio/units.hpp"

namespace varnock {

/// Canal overlay (unit 20): ndl structures, nccmax largest cell list, nhdcan.
void divcnt(textio::Units& u, Dims& d);

/// Irrigated-land overlay (unit 25): nda structures, nacmax largest cell list, nhdirl.
void irlcnt(textio::Units& u, Dims& d);

/// Rim-inflow overlay (unit 45): nrz zones, nrzcel cells in all, nhdrma.
void rmacnt(textio::Units& u, Dims& d);

/// Consumptive-use file (unit 30): ndc structures; nyrs, the years of the last one.
void cucnt(textio::Units& u, Dims& d);

/// Irrigation-well file (unit 40): ndw structures, ndpa parcels, nwell wells,
/// nhdwel. Every structure, parcel and well record read is traced to
/// "zor_wel_debug.out" on unit 302.
void welcnt(textio::Units& u, Dims& d);

/// Native-vegetation overlay (unit 55): net blocks, netcel cells in all, nhdetv.
void etvcnt(textio::Units& u, Dims& d);

/// Flowing-well file (unit 95): nfw from its first data record, nhdflw.
void flwcnt(textio::Units& u, Dims& d);

/// Precipitation-zone overlay (unit 16): nch zones, npcl cells in all, nhdpcp;
/// the cell total is also logged.
void pcpcnt(textio::Units& u, Dims& d);

/// County/HUC precipitation files: npi data records of unit 17 and npn of
/// unit 18, with their leading "#" records in nhdpi and nhdpn.
void pptcnt(textio::Units& u, Dims& d);

/// Sub-irrigated crop `crop` (1..5) on `unit`: ndm2 structures, ndvm2 largest
/// block, nhdirm, each at index crop - 1. A file that is missing, empty,
/// unreadable or cut short inside a block stops the run with a message in the
/// log that names the unit.
void irmcnt(textio::Units& u, int crop, int unit, Dims& d);

/// After irmcnt has run for crops 1..isir: ndm and ndvm, the largest per-crop
/// values (0 when none is positive), and the log line that lists them.
void irmcnt_report(textio::Units& u, int isir, Dims& d);

}  // namespace varnock
