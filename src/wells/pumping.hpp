// PUMP: the ground water each consumptive-use structure diverted in a stress
// period, spread over its parcels and irrigation wells and from the wells
// over model cells; the pumping summaries, the check lists, the traces and
// the well package file. Rates in cubic feet per day, pumping negative.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/array.hpp"
#include "control/run_state.hpp"
#include "input/model.hpp"
#include "recharge/averages.hpp"
#include "stage/id_index.hpp"
#include "textio/buffer.hpp"
#include "textio/side_worker.hpp"
#include "textio/units.hpp"
#include "wells/bflux.hpp"

namespace varnock {

/// What the allocation leaves for the well records and the summaries.
struct PumpingResults {
  Array2<float> qaglay;         // (NSP, NLAY): pumping of each layer, every stress period
  Array2<std::int32_t> nwlay;   // (NSP, NLAY): well allocations of each layer, every stress period
  Array1<std::int32_t> nagcell;  // (NSP): cells with pumping, every stress period
};

/// A record of the well file, field by field as "(3I10,F10.2,1X,A8,I5)"
/// writes it (MODFLOW 1998; a rate too wide for F10.2 gets fewer decimals) or
/// "(3I10,F15.2,1X,A8,I5)" (MODFLOW 2000): the well file and the trace are
/// most of what the stage writes.
void put_well_record(textio::TextBuffer& b, bool mf98, std::int32_t lay, std::int32_t row, std::int32_t col, float rate,
                     const textio::FString<8>& label, std::int32_t n);
/// A record of the pumping trace, as "(4I10,F15.2)" writes it.
void put_trace_record(textio::TextBuffer& b, std::int32_t n, std::int32_t lay, std::int32_t row, std::int32_t col,
                      float rate);

/// The pumping stage. Built once before the stress-period loop (ID matching,
/// the parcel and well ranges of each structure, the tables kept for the
/// run); run() is called for isp = 1, 2, ... in order and, at the last stress
/// period, writes the well file.
class Pumping {
 public:
  Pumping(textio::Units& u, const RunState& st, const InputModel& m, Averages& av);
  void run(std::int32_t isp);

  const PumpingResults& results() const { return r_; }
  /// Calls f(lay, row, col, q) for each cell a well pumps from, once each,
  /// layer by layer, row by row, column by column: its pumping in the
  /// stress period of the last call (ft3/day, 0 when it did not pump). Only
  /// these cells can pump: the stage keeps no grid of its own.
  template <class F>
  void for_each_cell_rate(F&& f) const {
    for (std::size_t n = 0; n < slot_cell_.size(); ++n)
      f(slot_cell_[n].lay, slot_cell_[n].row, slot_cell_[n].col, slot_q_[n]);
  }
  /// The pumping of one cell in the stress period of the last call (0 for a
  /// cell no well pumps from).
  float cell_rate(std::int32_t lay, std::int32_t row, std::int32_t col) const;
  /// Active capacity of each irrigation well in the stress period of the last call.
  const Array1<float>& well_capacity() const { return well_cap_; }
  /// The boundary fluxes (with Ibflx > 0; null otherwise).
  const BoundaryFlux* boundary_flux() const { return bflux_.get(); }

 private:
  // The allocation.
  void no_well_data(std::int32_t isp);
  // Active capacity of every well of well-file structure s in stress period
  // isp (once per stress period); the inactive-well list.
  void capacity(std::int32_t isp, std::int32_t s);
  void allocate_standard(std::int32_t isp);
  void allocate_sprinkler(std::int32_t isp);
  template <class Pump>
  void pumping_wells(std::int32_t p, Pump&& pump) const;
  float well_rate(float k, float amount, float a, float c, float g, double strcap) const;
  // Rate q of well w into the cell and layer tables.
  void pump_well(std::int32_t isp, std::int32_t w, float q);
  void inactive_wells_report(std::int32_t isp);
  void no_capacity_report(std::int32_t isp);

  // Summaries and files (wel_file.cpp).
  void summary_standard(std::int32_t isp);
  void summary_sprinkler(std::int32_t isp);
  void well_records(std::int32_t isp);
  void take_back_files();
  void format_block();
  void finish_well_file();
  void write_fhb_file();

  // The cell of well w and its status: IBOUND of the cell, 0 for a well
  // without a row or column.
  struct WellCell {
    std::int32_t lay, row, col, ibound;
  };
  WellCell locate(std::int32_t w, std::int32_t lay) const;

  textio::Units& u_;
  const RunState& st_;
  const InputModel& m_;
  Averages& av_;
  PumpingResults r_;

  // Matched pairs (well-file structure, CU structure) in matching order.
  std::vector<std::pair<std::int32_t, std::int32_t>> pairs_;
  std::vector<std::int32_t> no_well_data_;  // CU structures whose ID the well file does not list
  std::vector<std::int32_t> first_parcel_;  // (NDW + 1): parcels of s are first_parcel_[s-1] .. first_parcel_[s]-1 (1-based)
  std::vector<std::int32_t> first_well_;    // (NDPA + 1): wells of p likewise

  // Work values of one stress period.
  std::vector<WellCell> cell_;      // (NWELL + 1): cell of each well; a layer of 0 becomes 1 for the rest of the run
  Array1<float> well_cap_;          // active capacity of each well
  Array1<float> parcel_cap_;        // active capacity of each parcel
  Array2<float> pump_acres_;        // (2, NDW): weighted acres of the parcels that can pump (sprinkler, other)
  std::vector<double> strcap_;      // (NDW): active capacity of each structure
  std::vector<std::int32_t> done_;  // (NDW): stress period whose capacities were computed last
  std::vector<char> can_spr_, can_nos_;  // (NDW): a sprinkler / other parcel's well can pump
  std::int32_t inactive_count_ = 0, no_capacity_count_ = 0, over_count_ = 0;
  // The distinct cells of the wells, in the order of the well list (layer
  // by layer, row by row, column by column), the cell of each well, and the
  // pumping of each cell in this stress period.
  std::vector<WellCell> slot_cell_;
  std::vector<std::int32_t> slot_of_;  // (NWELL + 1); -1 for a well without a cell
  std::vector<float> slot_q_;

  // Kept for the run.
  Array1<float> aflaysum_;  // (NLAY): agricultural acre-feet summed over the stress periods
  float mi_af_pump_ = 0.0f, mi_af_rech_ = 0.0f;
  std::int32_t mxactw_ = 0;  // the largest record count of a stress period
  std::unique_ptr<BoundaryFlux> bflux_;  // with Ibflx > 0

  // A stress period's well list, gathered on the run's thread and formatted
  // (trace and well-file block) on the worker's.
  struct WellEntry {
    std::int32_t lay, row, col;
    float rate;
    std::int32_t boundary = 0;  // number of a boundary cell
  };
  struct WellBlock {
    std::int32_t isp = 0, itmp = 0;
    std::int32_t ag = 0, mi_pump = 0, mi_rech = 0, flux = 0;  // well-file records of each label
    std::int32_t flux_listed = 0;                            // boundary cells with a flux
    bool flux_records = false;                               // boundary fluxes go to the well file
    std::vector<WellEntry> entries;  // agricultural, M&I pumping, M&I injection, boundary cells
    textio::TextBuffer trace, wel;   // text on its way, a chunk at a time
    textio::LentOutput trace_out, wel_out;  // the files, lent to the worker while it formats
  };
  WellBlock block_;
  bool block_pending_ = false;  // formatted (or being formatted), not yet written
  textio::SideWorker worker_;   // last: its thread stops before the members it uses go
};

}  // namespace varnock
