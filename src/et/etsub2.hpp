// ETSUB2: the segmented ET function of every model cell for one stress
// period, from the native vegetation zones and the sub-irrigated crops, and
// the ETS1 package file with its ET summaries.
//
// A cell's function has a maximum rate at land surface (MAXET, ft/day), an
// extinction depth (EXDP, ft) and, at each intermediate point s, a depth
// proportion PXDP(s) and a rate proportion PETM(s).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/array.hpp"
#include "control/run_state.hpp"
#include "input/model.hpp"
#include "recharge/averages.hpp"
#include "stage/id_index.hpp"
#include "textio/buffer.hpp"
#include "textio/side_worker.hpp"
#include "textio/units.hpp"

namespace varnock {

/// The cell arrays of one stress period.
struct EtArrays {
  Array3<float> etw;     // (NPTS, NROW, NCOL): ET rate at each point of the function, ft/day
  Array2<float> maxet;   // (NROW, NCOL): rate at land surface, ft/day
  Array2<float> exdp;    // (NROW, NCOL): extinction depth, ft (0 off the active cells)
  Array3<float> pxdp;    // (NPTS-2, NROW, NCOL): depth of each intermediate point / EXDP
  Array3<float> petm;    // (NPTS-2, NROW, NCOL): rate at each intermediate point / MAXET
  Array3<float> etpart;  // (6, NROW, NCOL): parts of MAXET; etpart(1) native, etpart(k + 1) crop k
};

/// The text buffers of the ETS writer, kept for the whole run so that each
/// stress period reuses their memory. The depth proportions are the same in
/// every stress period: their rows are formatted once.
struct EtsBuffers {
  std::vector<std::string> pxdp_rows;       // per intermediate point: its NROW rows
  textio::TextBuffer rows;                  // the array being written
  std::vector<textio::TextBuffer> petm;     // per intermediate point (formatted aside)
  textio::TextBuffer table;                 // the log's by-source table (formatted aside)
};

/// The ET stage. Built once before the stress-period loop: it sizes the
/// arrays and works out what does not change between stress periods (zone
/// fractions, the native part of each function before the stress period's
/// factor, the depth points, the crop look-ups). run() is called for
/// isp = 1, 2, ... in order; stress period 1 also writes the headers, the
/// inactive-cell list and the sub-irrigated acreage files.
class Etsub2 {
 public:
  Etsub2(textio::Units& u, const RunState& st, const InputModel& m, const Averages& av);
  void run(std::int32_t isp);

  const EtArrays& arrays() const { return a_; }

 private:
  // A cell whose native zone fractions add up to more than 1.05.
  struct CoverageWarning {
    std::int32_t row, col;
    float sum;
    std::vector<float> fractions;  // per native zone
  };

  // Structures of crop k's file.
  std::int32_t structures(std::int32_t k) const;
  void zones();
  void coverage_check();
  void native(std::int32_t isp);
  void crops(std::int32_t isp);
  void crop(std::int32_t isp, std::int32_t k, float& pet_sum);
  void acreage_files();
  // PETM(i - 1) = ETW(i) / MAXET at the cell (0 when MAXET is below 1e-6).
  void proportions(std::int32_t isp, std::int32_t row, std::int32_t col);

  textio::Units& u_;
  const RunState& st_;
  const InputModel& m_;
  const Averages& av_;
  EtArrays a_;
  std::int32_t npts_ = 0, nez_ = 0, native_zones_ = 0, isir_ = 0;
  Array3<float> fracz_;                  // (native zones, NROW, NCOL): fraction of the cell each zone covers
  Array3<float> native_sum_;             // (NPTS, NROW, NCOL): sum over the zones of ETY x FRACZ
  std::vector<std::int32_t> native_cells_;  // column-major indices of the cells that take native ET
  std::vector<CoverageWarning> warnings_;
  IdGroups cu_groups_;                   // the CU structures of each ID, in list order
  Array2<float> total_acres_;            // (5, NDM): TA, the acres of the structure's ID over every crop
  std::array<std::int32_t, 5> c1_{}, c2_{};  // matches and their cells per crop (stress period 1)
  Array2<float> gse_zero_;               // land surface when the grid file gave none
  EtsBuffers ets_buffers_;
  textio::SideWorker worker_;            // formats part of the ETS file on the second core
};

/// Sets every maximum rate at or below 0.000001 ft/day to zero.
void clamp_small_rates(Array2<float>& maxet);

/// The stress period's section of the ETS1 file (unit 75), the high-ET
/// records of the check file, and the ET tables of the log. With a worker
/// part of the formatting runs on its thread.
void write_ets_section(textio::Units& u, const RunState& st, std::int32_t isp, const Grid& grid,
                       const Array2<float>& gse, const EtArrays& a, EtsBuffers& buf,
                       textio::SideWorker* worker = nullptr);

/// One row of an array in the free-format form "(1000F16.10)", where a value
/// that would fill all 16 columns (10000 or more, -1000 or less) keeps its 16
/// columns but starts with a blank, with as many decimals as then fit.
void format_free_row(textio::TextBuffer& out, const float* v, std::size_t n, std::ptrdiff_t stride);

}  // namespace varnock
