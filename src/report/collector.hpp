// What the run report shows, gathered while the run goes on: the volumes of
// every stress period and the maps of the final recharge array, MAXET and
// the well rates. Built only when a report is asked for; each stage's
// results are kept right after the stage has run, in 16 bits per value that
// is not 0: the page's colour classes come from all of them, so they can be
// coded only at the end.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/run_state.hpp"
#include "input/model.hpp"
#include "recharge/averages.hpp"

namespace varnock {
struct RechargeArrays;
struct RechargeTotals;
struct EtArrays;
class Pumping;
}  // namespace varnock

namespace varnock::report {

/// The volumes of one stress period, cubic feet per day (pumping negative).
struct PeriodVolumes {
  // Recharge by source: canal, deep percolation of surface and ground water,
  // canal leakage without a canal in the overlay, rim inflow, precipitation,
  // surface-water returns.
  double can = 0, dps = 0, dpg = 0, ngs = 0, rim = 0, ppt = 0, s2g = 0;
  double ag_pump = 0, mi_pump = 0, mi_inject = 0, boundary = 0;
  double pet = 0;  // MAXET over the cells' areas
};

/// The maps kept by the collector.
enum class MapKind { recharge = 0, maxet = 1, wells = 2 };
inline constexpr int kMapKinds = 3;

/// Status of a column of cells for the maps: its highest cell that is not
/// inactive decides (inactive in every layer, or constant head).
enum class CellMark : std::uint8_t { active = 0, inactive = 1, constant_head = 2 };

class ClassScale;

class Collector {
 public:
  /// Sized for the run's grid and stress periods; the grid's IBOUND gives the marks.
  Collector(const RunState& st, const Grid& grid);

  void recharge(std::int32_t isp, const RechargeArrays& a, const RechargeTotals& t);
  /// The well rates of a stress period: each cell's agricultural pumping over
  /// its layers, the M&I pumping and the M&I injection of the wells in it
  /// (a well whose row or column is off the grid is left out of the map).
  void pumping(std::int32_t isp, const Pumping& p, const Averages& av, const WellInputs& wells);
  void et(std::int32_t isp, const EtArrays& a);

  std::int32_t nrow() const { return nrow_; }
  std::int32_t ncol() const { return ncol_; }
  std::int32_t nsp() const { return nsp_; }
  const std::vector<PeriodVolumes>& volumes() const { return volumes_; }
  const std::vector<CellMark>& marks() const { return marks_; }
  bool has(MapKind k) const { return seen_[static_cast<std::size_t>(k)] > 0; }
  /// A map's cells (row-major, row 1 first) in a stress period, as kept
  /// (bfloat16, a zero of either sign as 0); all 0 when it was not kept.
  std::vector<std::uint16_t> map_values(MapKind k, std::int32_t isp) const;
  /// The mean of each cell over the stress periods (of the values as kept), bfloat16.
  std::vector<std::uint16_t> mean_values(MapKind k) const;
  /// How often each bfloat16 code but 0 was kept for an active cell, over the stress periods.
  const std::vector<std::uint32_t>& histogram(MapKind k) const { return hist_[static_cast<std::size_t>(k)]; }
  /// The class codes of a map as the page carries them: cell after cell
  /// (row-major), the codes of stress periods 1..nsp and then `mean` (the
  /// codes of mean_values), one byte each, 0 for a cell that is not active.
  /// They are handed to `out` in pieces of whole cells, so that they never
  /// need to be held all at once. Nothing when the map was not made.
  void codes(MapKind k, const ClassScale& scale, const std::vector<std::uint16_t>& mean,
             const std::function<void(const std::uint8_t*, std::size_t)>& out) const;
  /// Active, inactive and constant-head columns.
  std::array<std::int64_t, 3> mark_counts() const;

 private:
  void keep(MapKind k, std::int32_t isp, const std::vector<float>& cells);

  std::int32_t nrow_ = 0, ncol_ = 0, nsp_ = 0;
  std::size_t ncell_ = 0;
  std::vector<double> area_;  // row-major cell areas, ft2
  std::vector<CellMark> marks_;
  std::vector<PeriodVolumes> volumes_;
  // A map of one stress period as kept: a bit for each cell whose value is
  // not 0 (cells 64 a word, row-major), and those values in cell order.
  // Zeros are common: in the cells that are not active, the cells without
  // ET, and most cells of the well map. Null: not kept.
  struct Kept {
    const std::uint64_t* nonzero = nullptr;
    const std::uint16_t* values = nullptr;
  };
  // The kept maps' memory, in large blocks: fresh memory is costly where
  // each page is mapped on first touch, and the blocks ask for huge pages.
  class Blocks {
   public:
    void* take(std::size_t bytes);

   private:
    struct Free {
      void operator()(void* p) const;
    };
    std::vector<std::unique_ptr<void, Free>> blocks_;
    char* next_ = nullptr;
    std::size_t left_ = 0;
  };
  Blocks blocks_;
  std::array<std::vector<Kept>, kMapKinds> maps_;  // (nsp), stress period 1 first
  std::array<std::vector<double>, kMapKinds> sum_;  // each cell's kept values added up
  std::array<std::vector<std::uint32_t>, kMapKinds> hist_;  // (65536): codes kept for active cells
  std::array<std::int32_t, kMapKinds> seen_{};             // stress periods kept
  std::vector<std::uint64_t> active_;  // a bit for each active cell, as Kept::nonzero
  std::vector<float> work_;
  std::vector<std::uint16_t> values_;  // a map's values before they are kept
};

}  // namespace varnock::report
