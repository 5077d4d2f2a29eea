/*
 * Gathers, for each stress period, the cell maps of recharge, well flows and maximum ET together
 * with volume totals, and holds the maps in compact form for later report output. The constructor
 * first finds each cell's area and marks it inactive, constant-head or active from the top layer
 * with a nonzero IBOUND. recharge(), pumping() and et() each convert their arrays to row-major
 * order in a shared work buffer and pass it to keep(). keep() turns the values into 16-bit codes,
 * sets one bit per nonzero cell in 64-cell words, stores only the nonzero codes in large arena
 * blocks, and adds to per-cell sums and a histogram over active cells. map_values(), mean_values()
 * and codes() read these stored forms back; a stress period is stored only the first time it is
 * passed.
 */
#include "report/collector.hpp"

#include <sys/mman.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "et/etsub2.hpp"
#include "recharge/recharge.hpp"
#include "report/encode.hpp"
#include "wells/bflux.hpp"
#include "wells/pumping.hpp"

namespace varnock::report {

Collector::Collector(const RunState& st, const Grid& grid)
    : nrow_(st.nrow), ncol_(st.ncol), nsp_(std::max(st.nsp, 0)) {
  // Negative dimensions count as 0, so every buffer below is empty rather than huge.
  ncell_ = static_cast<std::size_t>(std::max(nrow_, 0)) * static_cast<std::size_t>(std::max(ncol_, 0));
  area_.resize(ncell_);
  marks_.assign(ncell_, CellMark::inactive);
  volumes_.resize(static_cast<std::size_t>(nsp_));
  work_.resize(ncell_);
  values_.resize(ncell_);
  // One bit per cell, 64 cells to a word, rounded up; for example, 130 cells need 3 words.
  active_.assign((ncell_ + 63) / 64, 0);
  for (std::int32_t i = 1; i <= nrow_; ++i) {
    for (std::int32_t j = 1; j <= ncol_; ++j) {
      const std::size_t c = static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(ncol_) + (j - 1);
      area_[c] = static_cast<double>(grid.delr(j)) * static_cast<double>(grid.delc(i));
      // Only the top layer with a nonzero IBOUND decides the mark; for example, layers 0, -1 and 1
      // give constant head, and that cell is not active.
      for (std::int32_t l = 1; l <= st.nlay; ++l) {
        const std::int32_t b = grid.ibound(l, i, j);
        if (b == 0) continue;
        marks_[c] = b < 0 ? CellMark::constant_head : CellMark::active;
        if (b > 0) active_[c / 64] |= std::uint64_t{1} << (c % 64);
        break;
      }
    }
  }
}

namespace {

// The row-major copy of a (NROW, NCOL) array, which is held column by column.
void row_major(const Array2<float>& a, std::int32_t nrow, std::int32_t ncol, std::vector<float>& out) {
  // A shape mismatch yields all zeros rather than reading out of bounds.
  if (a.extent(0) != nrow || a.extent(1) != ncol) {
    std::fill(out.begin(), out.end(), 0.0f);
    return;
  }
  const float* in = a.data();
  const auto rows = static_cast<std::size_t>(nrow), cols = static_cast<std::size_t>(ncol);
  // Transposes: element (i, j) sits at j * rows + i in the input and goes to i * cols + j.
  for (std::size_t j = 0; j < cols; ++j)
    for (std::size_t i = 0; i < rows; ++i) out[i * cols + j] = in[j * rows + i];
}

// A bit for each of the n (at most 64) codes that is not 0.
std::uint64_t nonzero_bits(const std::uint16_t* code, std::size_t n) {
#if defined(__SSE2__)
  // Full words use SSE2: each 16-bit code is compared with zero, packed to one byte per code, and
  // the 16 mask bits per 16 codes are shifted to position k; inverting gives the nonzero bits.
  if (n == 64) {
    const __m128i zero = _mm_setzero_si128();
    std::uint64_t zeros = 0;
    for (std::size_t k = 0; k < 64; k += 16) {
      const __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(code + k)), zero);
      const __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(code + k + 8)), zero);
      zeros |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(a, b)))) << k;
    }
    return ~zeros;
  }
#endif
  // A partial last word, or a build without SSE2, takes the plain per-code loop.
  std::uint64_t bits = 0;
  for (std::size_t c = 0; c < n; ++c) bits |= static_cast<std::uint64_t>(code[c] != 0 ? 1 : 0) << c;
  return bits;
}

}  // namespace

void Collector::Blocks::Free::operator()(void* p) const { std::free(p); }

void* Collector::Blocks::take(std::size_t bytes) {
  constexpr std::size_t kBlock = std::size_t{4} << 20, kHuge = std::size_t{2} << 20;
  // Sizes are rounded up to multiples of 8, with at least 8, so even a zero-byte request gets a
  // distinct 8-byte address.
  bytes = std::max<std::size_t>((bytes + 7) / 8 * 8, 8);
  if (bytes > left_) {
    // A new block is at least 4 MiB, or the request rounded up to 2 MiB; for example, 5 MiB gives
    // a 6 MiB block, and what is left of the old block is not used again.
    const std::size_t size = std::max(kBlock, (bytes + kHuge - 1) / kHuge * kHuge);
    void* p = std::aligned_alloc(kHuge, size);
    if (p == nullptr) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(p, size, MADV_HUGEPAGE);  // a hint: without huge pages, plain pages
#endif
    // blocks_ owns each block and releases it through Free, that is, std::free.
    blocks_.emplace_back(p);
    next_ = static_cast<char*>(p);
    left_ = size;
  }
  void* out = next_;
  next_ += bytes;
  left_ -= bytes;
  return out;
}

void Collector::keep(MapKind k, std::int32_t isp, const std::vector<float>& cells) {
  const auto kind = static_cast<std::size_t>(k);
  // Periods outside 1..nsp are ignored.
  if (isp < 1 || isp > nsp_) return;
  // Each kind's storage is made on first use: one slot per period, per-cell sums and a 65536-bin
  // histogram, one bin for each 16-bit code.
  if (maps_[kind].empty()) {
    maps_[kind].resize(static_cast<std::size_t>(nsp_));
    sum_[kind].assign(ncell_, 0.0);
    hist_[kind].assign(65536, 0);
  }
  Kept& kept = maps_[kind][static_cast<std::size_t>(isp - 1)];
  if (kept.nonzero != nullptr) return;  // a stress period is kept once
  // In passes over the cells that the compiler can run several cells at a time.
  std::uint16_t* code = values_.data();
  const float* in = cells.data();
  for (std::size_t c = 0; c < ncell_; ++c) {
    const std::uint16_t h = to_bf16(in[c]);
    code[c] = (h & 0x7FFFu) != 0 ? h : std::uint16_t{0};  // -0 as 0: the same class and the same sum
  }
  double* sum = sum_[kind].data();
  // Sums the decoded codes of every cell, inactive ones included, so the mean reflects the
  // rounding of the stored values.
  for (std::size_t c = 0; c < ncell_; ++c) sum[c] += static_cast<double>(from_bf16(code[c]));
  const std::size_t words = active_.size();
  auto* nonzero = static_cast<std::uint64_t*>(blocks_.take(words * sizeof(std::uint64_t)));
  std::uint32_t* hist = hist_[kind].data();
  std::size_t n = 0;
  for (std::size_t w = 0; w < words; ++w) {
    // The last word may cover fewer than 64 cells.
    const std::size_t c0 = w * 64, c1 = std::min(ncell_, c0 + 64);
    const std::uint64_t bits = nonzero_bits(code + c0, c1 - c0);
    nonzero[w] = bits;
    // Only cells that are both nonzero and active enter the histogram.
    for (std::uint64_t b = bits & active_[w]; b != 0; b &= b - 1)
      ++hist[code[c0 + static_cast<std::size_t>(__builtin_ctzll(b))]];
    // Packed in place: each value moves to the front, never past a cell still to be read.
    for (std::size_t c = c0; c < c1; ++c) {
      code[n] = code[c];
      n += code[c] != 0 ? 1 : 0;
    }
  }
  // Packed nonzero codes are copied to the arena in ascending cell order, the order in which
  // map_values() and codes() read them back.
  auto* values = static_cast<std::uint16_t*>(blocks_.take(n * sizeof(std::uint16_t)));
  if (n > 0) std::memcpy(values, code, n * sizeof(std::uint16_t));
  kept.nonzero = nonzero;
  kept.values = values;
  // Counts kept periods per kind; mean_values() divides by this count.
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
  // Only the summed rech array is kept as a map; the source totals go to the volume record.
  row_major(a.rech, nrow_, ncol_, work_);
  keep(MapKind::recharge, isp, work_);
}

void Collector::pumping(std::int32_t isp, const Pumping& p, const Averages& av, const WellInputs& wells) {
  if (isp < 1 || isp > nsp_) return;
  PeriodVolumes& v = volumes_[static_cast<std::size_t>(isp - 1)];
  std::fill(work_.begin(), work_.end(), 0.0f);
  // Each cell's agricultural pumping over its layers (the cells come layer
  // by layer), then their total column by column, row by row.
  const auto cols = static_cast<std::size_t>(ncol_);
  // Cells outside the grid are dropped.
  p.for_each_cell_rate([&](std::int32_t, std::int32_t row, std::int32_t col, float q) {
    if (row < 1 || row > nrow_ || col < 1 || col > ncol_) return;
    work_[static_cast<std::size_t>(row - 1) * cols + static_cast<std::size_t>(col - 1)] += q;
  });
  double ag = 0;
  for (std::size_t j = 0; j < cols; ++j)
    for (std::size_t i = 0; i < static_cast<std::size_t>(nrow_); ++i) ag += work_[i * cols + j];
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
  // Boundary flux only enters the volume record, summed over listed entries; it is not added to
  // the map.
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
  // Potential ET volume is the maximum ET rate times the cell area, summed in double.
  for (std::size_t c = 0; c < ncell_; ++c) pet += static_cast<double>(work_[c]) * area_[c];
  volumes_[static_cast<std::size_t>(isp - 1)].pet = pet;
  keep(MapKind::maxet, isp, work_);
}

std::vector<std::uint16_t> Collector::map_values(MapKind k, std::int32_t isp) const {
  const auto kind = static_cast<std::size_t>(k);
  std::vector<std::uint16_t> out(ncell_, 0);
  // An unknown period or one never kept gives all zeros.
  if (isp < 1 || isp > static_cast<std::int32_t>(maps_[kind].size())) return out;
  const Kept& kept = maps_[kind][static_cast<std::size_t>(isp - 1)];
  if (kept.nonzero == nullptr) return out;
  std::size_t next = 0;
  // Set bits are walked from lowest to highest, matching the order in which keep() packed the
  // values.
  for (std::size_t w = 0; w < active_.size(); ++w)
    for (std::uint64_t bits = kept.nonzero[w]; bits != 0; bits &= bits - 1)
      out[w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))] = kept.values[next++];
  return out;
}

std::vector<std::uint16_t> Collector::mean_values(MapKind k) const {
  const auto kind = static_cast<std::size_t>(k);
  std::vector<std::uint16_t> out(ncell_, 0);
  if (seen_[kind] == 0) return out;
  const std::vector<double>& sum = sum_[kind];
  for (std::size_t c = 0; c < ncell_; ++c) out[c] = to_bf16(static_cast<float>(sum[c] / seen_[kind]));
  return out;
}

void Collector::codes(MapKind k, const ClassScale& scale, const std::vector<std::uint16_t>& mean,
                      const std::function<void(const std::uint8_t*, std::size_t)>& out) const {
  const std::vector<Kept>& maps = maps_[static_cast<std::size_t>(k)];
  if (maps.empty() || mean.size() != ncell_) return;
  // Each cell gets nsp + 1 bytes: one class code per stress period and a last one for the mean.
  const std::size_t nsp = maps.size(), per = nsp + 1;
  // Pieces of 1024 cells (a multiple of the 64 cells of a word): each
  // stress period's values are read on from where the piece before stopped.
  constexpr std::size_t kCells = 1024;
  std::vector<std::uint8_t> piece(kCells * per);
  std::vector<std::size_t> next(nsp, 0);
  for (std::size_t c0 = 0; c0 < ncell_; c0 += kCells) {
    const std::size_t c1 = std::min(ncell_, c0 + kCells);
    std::fill(piece.begin(), piece.end(), std::uint8_t{0});
    for (std::size_t s = 0; s < nsp; ++s) {
      const Kept& kept = maps[s];
      if (kept.nonzero == nullptr) continue;  // not kept: zeros
      std::size_t at = next[s];
      // at advances for every nonzero bit, inactive cells included, because the packed values
      // include them; only active cells get a code written.
      for (std::size_t w = c0 / 64; w * 64 < c1; ++w) {
        const std::uint64_t active = active_[w];
        std::uint8_t* row = piece.data() + (w * 64 - c0) * per + s;
        for (std::uint64_t bits = kept.nonzero[w]; bits != 0; bits &= bits - 1, ++at) {
          const auto b = static_cast<unsigned>(__builtin_ctzll(bits));
          if ((active >> b) & 1u) row[b * per] = scale.code(kept.values[at]);
        }
      }
      next[s] = at;
    }
    for (std::size_t c = c0; c < c1; ++c)
      if (marks_[c] == CellMark::active) piece[(c - c0) * per + nsp] = scale.code(mean[c]);
    // Each call passes one piece of (c1 - c0) cells x per bytes, cell-major.
    out(piece.data(), (c1 - c0) * per);
  }
}

std::array<std::int64_t, 3> Collector::mark_counts() const {
  std::array<std::int64_t, 3> n{};
  // One count per mark value, found by its enum value as the index.
  for (const CellMark m : marks_) ++n[static_cast<std::size_t>(m)];
  return n;
}

}  // namespace varnock::report
