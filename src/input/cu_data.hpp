// Reader of the consumptive-use file (unit 30): the monthly water budget of
// every irrigation structure for the simulation years, the optional split of
// unused irrigation water into runoff and deep percolation (RetFlow), the
// CUDATA.OUT echo, the irrigated-area lines of the log, and the surface-water
// return file (.swr, unit 91).
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/array.hpp"
#include "base/unit_numbers.hpp"
#include "control/run_state.hpp"
#include "textio/items.hpp"
#include "textio/units.hpp"

namespace varnock {

/// A 1-based table of four indices with the first varying fastest, for the
/// monthly tables indexed (slot or crop, structure, year index, month).
template <class T>
class Table4 {
 public:
  Table4() { ext_.fill(0); }

  /// Sizes the table (every element set to `T{}`).
  void resize(std::int32_t n1, std::int32_t n2, std::int32_t n3, std::int32_t n4) {
    ext_ = {n1, n2, n3, n4};
    std::size_t total = 1;
    for (const auto e : ext_) total *= e > 0 ? static_cast<std::size_t>(e) : 0;
    data_.assign(total, T{});
  }
  void fill(const T& v) { data_.assign(data_.size(), v); }

  std::int32_t extent(int d) const { return ext_[static_cast<std::size_t>(d)]; }
  std::size_t size() const { return data_.size(); }
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }

  T& operator()(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t l) { return data_[index(i, j, k, l)]; }
  const T& operator()(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t l) const {
    return data_[index(i, j, k, l)];
  }

  /// Distance in elements between neighbours along dimension d (1-based d).
  std::ptrdiff_t stride(int d) const {
    std::ptrdiff_t s = 1;
    for (int k = 0; k < d - 1; ++k) s *= ext_[static_cast<std::size_t>(k)];
    return s;
  }

 private:
  std::size_t index(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t l) const {
    assert(i >= 1 && i <= ext_[0] && j >= 1 && j <= ext_[1] && k >= 1 && k <= ext_[2] && l >= 1 && l <= ext_[3]);
    const auto e = [this](int d) { return static_cast<std::size_t>(ext_[static_cast<std::size_t>(d)]); };
    return static_cast<std::size_t>(i - 1) +
           e(0) * (static_cast<std::size_t>(j - 1) +
                   e(1) * (static_cast<std::size_t>(k - 1) + e(2) * static_cast<std::size_t>(l - 1)));
  }

  std::vector<T> data_;
  std::array<std::int32_t, 4> ext_;
};

/// Slots of CUDAT; the names are the column titles of the echo file.
namespace cu_slot {
inline constexpr int year = 1;   // the year of the record, as a real
inline constexpr int req = 2;    // consumptive-use requirement
inline constexpr int div = 3;    // surface-water diversion
inline constexpr int loss = 4;   // conveyance loss of the canal system
inline constexpr int defs = 5;   // structure deficit
inline constexpr int swrf = 6;   // surface-water return (after RetFlow: the part that recharges)
inline constexpr int gwdv = 7;   // groundwater diversion (pumping)
inline constexpr int gwrf = 8;   // groundwater return (after RetFlow: the part that recharges)
inline constexpr int gwsp = 9;   // groundwater applied by sprinkler
inline constexpr int gwns = 10;  // groundwater applied by other (flood) methods
inline constexpr int iwr1 = 11;  // requirement of sub-irrigated crop 1
}  // namespace cu_slot

/// The consumptive-use data of the simulation years. Volumes in acre-feet per
/// month, areas in acres. Year index 1 is IYRBEG, month 1 is January.
struct CuData {
  std::int32_t ndc = 0;                // structures
  std::int32_t nyrs = 0;               // years stored (IYREND - IYRBEG + 1 once read)
  std::int32_t isir = 0;               // sub-irrigated crops stored per month
  Array1<textio::FString<12>> cuid;    // structure ID (NDC), the key of every overlay
  Array1<textio::FString<24>> cuname;  // structure name (NDC), for the .swr file
  Array2<std::int32_t> cuyrs;          // (2, NDC): first and last year stored, always IYRBEG and IYREND
  Table4<float> cudat;                 // (11, NDC, NYRS, 12), slots in cu_slot
  Table4<float> siriwr;                // (Isir, NDC, NYRS, 12): requirement of sub-irrigated crop j
  Table4<float> sirarea;               // (Isir, NDC, NYRS, 12): area of sub-irrigated crop j
  Array3<float> swtosw;                // (NDC, NYRS, 12): flood runoff returned to surface water
  Array3<float> spray;                 // (NDC, NYRS, 12): spray loss of sprinkler irrigation
  Array3<float> floodaw;               // (NDC, NYRS, 12): water applied by flood irrigation
  Array2<float> floodac;               // (NDC, NYRS): flood-irrigated acres
  float irrigated_1998 = 0.0f;         // irrigated acres of 1998 over all structures (when ISwGw != 0)
};

/// The consumptive-use file is read when recharge, pumping or sub-irrigated
/// crops need it.
inline bool cu_needed(const Switches& s) { return s.irch > 0 || s.ipmp > 0 || s.isir > 0; }

/// Sizes the tables from the counted structures (NDC) and years (NYRS) and
/// counts their elements; nothing when the file is not read. The reader sizes
/// them again to the simulation years.
void allocate_cu(CuData& cu, const RunState& st, PoolUsage& usage);

/// Areas the irrigated-area lines of the log start from, in acres.
struct CuAreaTotals {
  float active_acres = 0.0f;  // active model area of layer 1
  float et_acres = 0.0f;      // native-vegetation ET area (0 when that file is not read)
  float et_fac_acres = 0.0f;  // native-vegetation ET area x factor
};

/// Reads unit 30 for the simulation years (st.ctl.iyrbeg..iyrend) when
/// cu_needed(), applies RetFlow when ISwGw = 1, checks the period of record,
/// echoes to unit 32 when Iprin > 0 and logs the area totals. Always writes
/// the .swr file on unit 91 (only its header when the file is not read) and
/// closes it. Ends the run with "Stopped in Read" when unit 30 cannot be read.
void read_cu(textio::Units& u, const RunState& st, CuData& cu, const CuAreaTotals& areas);

/// One month's inputs of RetFlow: acre-feet of the month, acres of the year.
struct RetFlowIn {
  float div = 0, loss = 0, swrf = 0, gwrf = 0, gwsp = 0, gwns = 0;
  float at = 0, af = 0, as = 0;  // irrigated, flood and sprinkler area
};

/// Everything RetFlow works out for a month (0 where a part does not apply).
struct RetFlowOut {
  float wsw = 0, swfl = 0, fl = 0, swsp = 0;  // SW delivered, SW applied by flood, flood water, SW by sprinkler
  float u = 0, uf = 0, us = 0;                // unused water: total, of flood, of sprinkler
  float floodaw = 0;                          // water applied by flood (Fl when there is a flood area)
  float d = 0, f = 0;                         // applied depth (inches) and runoff fraction
  float r = 0, share = 0;                     // runoff, surface-water share of the flood water
  float swsw = 0, gwsw = 0;                   // runoff of surface water, of groundwater
  float swgwf = 0, gwgwf = 0;                 // deep percolation of flood water: surface, ground
  float wsp = 0, spray = 0;                   // sprinkler water, spray loss
  float swgws = 0, gwgws = 0;                 // deep percolation of sprinkler water: surface, ground
  float t0 = 0;                               // water leaving to surface water or air
  float swrf = 0, gwrf = 0;                   // new surface- and groundwater returns (to groundwater)
  float delta = 0;                            // U - (T0 + new SWRF + new GWRF)
  bool split_problem = false;                 // |U - (Uf + Us)| > 0.1
  bool balance_problem = false;               // |delta| > 1.0
  /// False when any value overflowed (inputs far out of range).
  bool finite() const;
};

/// The split of a month's unused irrigation water into runoff to surface
/// water, spray loss and deep percolation. A share whose divisor (irrigated
/// area, flood water, sprinkler water) is zero counts as 0.
RetFlowOut retflow(const RetFlowIn& in);

}  // namespace varnock
