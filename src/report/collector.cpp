#include "report/collector.hpp"

#include <algorithm>

#include "et/etsub2.hpp"
#include "recharge/recharge.hpp"
#include "report/encode.hpp"
#include "wells/bflux.hpp"
#include "wells/pumping.hpp"

namespace varnock::report {

Collector::Collector(const RunState& st, const Grid& grid)
    : nrow_(st.nrow), ncol_(st.ncol), nsp_(std::max(st.nsp, 0)) {
  ncell_ = static_cast<std::size_t>(std::max(nrow_, 0)) * static_cast<std::size_t>(std::max(ncol_, 0));
  area_.resize(ncell_);
  marks_.assign(ncell_, CellMark::inactive);
  volumes_.resize(static_cast<std::size_t>(nsp_));
  work_.resize(ncell_);
  for (std::int32_t i = 1; i <= nrow_; ++i) {
    for (std::int32_t j = 1; j <= ncol_; ++j) {
      const std::size_t c = static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(ncol_) + (j - 1);
      area_[c] = static_cast<double>(grid.delr(j)) * static_cast<double>(grid.delc(i));
      for (std::int32_t l = 1; l <= st.nlay; ++l) {
        const std::int32_t b = grid.ibound(l, i, j);
        if (b == 0) continue;
        marks_[c] = b < 0 ? CellMark::constant_head : CellMark::active;
        break;
      }
    }
  }
}

namespace {

// The row-major copy of a (NROW, NCOL) array, which is held column by column.
void row_major(const Array2<float>& a, std::int32_t nrow, std::int32_t ncol, std::vector<float>& out) {
  if (a.extent(0) != nrow || a.extent(1) != ncol) {
    std::fill(out.begin(), out.end(), 0.0f);
    return;
  }
  const float* in = a.data();
  const auto rows = static_cast<std::size_t>(nrow), cols = static_cast<std::size_t>(ncol);
  for (std::size_t j = 0; j < cols; ++j)
    for (std::size_t i = 0; i < rows; ++i) out[i * cols + j] = in[j * rows + i];
}

}  // namespace

void Collector::keep(MapKind k, std::int32_t isp, const std::vector<float>& cells) {
  const auto kind = static_cast<std::size_t>(k);
  if (isp < 1 || isp > nsp_) return;
  std::vector<std::uint16_t>& map = maps_[kind];
  if (map.empty()) {
    map.assign(static_cast<std::size_t>(nsp_) * ncell_, 0);
    hist_[kind].assign(65536, 0);
  }
  std::uint16_t* out = map.data() + static_cast<std::size_t>(isp - 1) * ncell_;
  std::uint32_t* hist = hist_[kind].data();
  for (std::size_t c = 0; c < ncell_; ++c) {
    const std::uint16_t h = to_bf16(cells[c]);
    out[c] = h;
    hist[h] += marks_[c] == CellMark::active ? 1u : 0u;
  }
  ++seen_[kind];
}

void Collector::recharge(std::int32_t isp, const RechargeArrays& a, const RechargeTotals& t) {
  if (isp < 1 || isp > nsp_) return;
  PeriodVolumes& v = volumes_[static_cast<std::size_t>(isp - 1)];
  v.can = t.can;
  v.dps = t.dps;
  v.dpg = t.dpg;
  v.ngs = t.ngs;
  v.rim = t.rim;
  v.ppt = t.ppt;
  v.s2g = t.s2g;
  row_major(a.rech, nrow_, ncol_, work_);
  keep(MapKind::recharge, isp, work_);
}

void Collector::pumping(std::int32_t isp, const Pumping& p, const Averages& av, const WellInputs& wells) {
  if (isp < 1 || isp > nsp_) return;
  PeriodVolumes& v = volumes_[static_cast<std::size_t>(isp - 1)];
  const PumpingResults& r = p.results();
  std::fill(work_.begin(), work_.end(), 0.0f);
  double ag = 0;
  if (r.qagcell.extent(1) == nrow_ && r.qagcell.extent(2) == ncol_) {
    // (NLAY, NROW, NCOL), layer fastest: each cell's layers side by side.
    const auto nlay = static_cast<std::size_t>(std::max(r.qagcell.extent(0), 0));
    const auto rows = static_cast<std::size_t>(nrow_), cols = static_cast<std::size_t>(ncol_);
    const float* q = r.qagcell.data();
    for (std::size_t j = 0; j < cols; ++j) {
      for (std::size_t i = 0; i < rows; ++i, q += nlay) {
        float sum = 0.0f;
        for (std::size_t l = 0; l < nlay; ++l) sum += q[l];
        work_[i * cols + j] = sum;
        ag += sum;
      }
    }
  }
  v.ag_pump = ag;
  v.mi_pump = av.qmitot(1, isp);
  v.mi_inject = av.qmitot(2, isp);
  // The M&I wells' rows and columns come from their file: only those on the grid are mapped.
  const auto add = [&](std::int32_t row, std::int32_t col, float q) {
    if (row < 1 || row > nrow_ || col < 1 || col > ncol_) return;
    work_[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(ncol_) + (col - 1)] += q;
  };
  for (std::int32_t w = 1; w <= wells.mip.nwells; ++w) add(wells.mip.rec(3, w), wells.mip.rec(4, w), av.qmipav(isp, w));
  for (std::int32_t w = 1; w <= wells.mii.nwells; ++w) add(wells.mii.rec(3, w), wells.mii.rec(4, w), av.qmiiav(isp, w));
  double boundary = 0;
  if (const BoundaryFlux* b = p.boundary_flux()) {
    for (std::int32_t i = 1; i <= b->mxbnd(); ++i)
      if (b->listed(i)) boundary += b->flux(i);
  }
  v.boundary = boundary;
  keep(MapKind::wells, isp, work_);
}

void Collector::et(std::int32_t isp, const EtArrays& a) {
  if (isp < 1 || isp > nsp_) return;
  row_major(a.maxet, nrow_, ncol_, work_);
  double pet = 0;
  for (std::size_t c = 0; c < ncell_; ++c) pet += static_cast<double>(work_[c]) * area_[c];
  volumes_[static_cast<std::size_t>(isp - 1)].pet = pet;
  keep(MapKind::maxet, isp, work_);
}

std::vector<std::uint16_t> Collector::mean_values(MapKind k) const {
  const auto kind = static_cast<std::size_t>(k);
  std::vector<std::uint16_t> out(ncell_, 0);
  if (seen_[kind] == 0) return out;
  std::vector<double> sum(ncell_, 0.0);
  const std::uint16_t* m = maps_[kind].data();
  for (std::int32_t s = 0; s < nsp_; ++s, m += ncell_)
    for (std::size_t c = 0; c < ncell_; ++c) sum[c] += static_cast<double>(from_bf16(m[c]));
  for (std::size_t c = 0; c < ncell_; ++c) out[c] = to_bf16(static_cast<float>(sum[c] / seen_[kind]));
  return out;
}

std::array<std::int64_t, 3> Collector::mark_counts() const {
  std::array<std::int64_t, 3> n{};
  for (const CellMark m : marks_) ++n[static_cast<std::size_t>(m)];
  return n;
}

}  // namespace varnock::report
