// The stress period's section of the ETS1 file (segmented ET, option 1: ET
// from layer 1), the high-rate records of the check file and the ET tables
// of the log. Im2K = 0 writes the MODFLOW-1998 form (arrays read from unit 19
// with a fixed format), any other value the MODFLOW-2000 form (internal
// arrays in free format).
#include <algorithm>
#include <array>
#include <span>
#include <vector>
#include <string_view>

#include "et/etsub2.hpp"
#include "textio/fields.hpp"

namespace varnock {

using textio::Format;
using textio::TextBuffer;
using textio::Units;

namespace {

struct Layout {
  const Format& header;  // with the number of segments
  const Format& first_flags;
  const Format& later_flags;
  const Format& surface;
  const Format& max_et;  // with isp
  const Format& depth;
  const Format& pxdp;  // with the point and isp
  const Format& petm;
};

const Format kHeaderMf98{"('         1        40         0',I10)"};
const Format kFirstFlagsMf98{"('         1         1         1        -1         1')"};
const Format kLaterFlagsMf98{"('        -1         1        -1        -1         1')"};
const Format kSurfaceMf98{"(8X,'19       1.0            (7f11.0)         2','               SURF ELEV')"};
const Format kMaxEtMf98{"(8X,'19       1.0      (7f11.0)         2',8X,' MAX ET STR PER ',I3)"};
const Format kDepthMf98{"(8X,'19       1.0            (7f11.0)         2','               EXT. DEPTH')"};
const Format kPxdpMf98{"('        19       1.0            (7f11.0)         2',8X,' PXDP ARRAY ',I2,' STR PER ',I3)"};
const Format kPetmMf98{"('        19       1.0            (7f11.0)         2',8X,' PETM ARRAY ',I2,' STR PER ',I3)"};
const Format kSurfaceRow{"(7F11.2)"};
const Format kRateRow{"(7F11.6)"};

const Format kHeaderMf2k{"('    1    0    0',I5)"};
const Format kFirstFlagsMf2k{"('    1    1    1    0    1')"};
const Format kLaterFlagsMf2k{"('   -1    1   -1   -1    1')"};
const Format kSurfaceMf2k{"('INTERNAL     1.0      (FREE)       2',8X,' SURF ELEV')"};
const Format kMaxEtMf2k{"('INTERNAL     1.0      (FREE)       2',8X,' MAX ET STR PER ',I3)"};
const Format kDepthMf2k{"('INTERNAL     1.0      (FREE)       2',8X,' EXT. DEPTH')"};
const Format kPxdpMf2k{"('INTERNAL     1.0      (FREE)       2',8X,' PXDP ARRAY ',I2,' STR PER ',I3)"};
const Format kPetmMf2k{"('INTERNAL     1.0      (FREE)       2',8X,' PETM ARRAY ',I2,' STR PER ',I3)"};
const Format kFreeRow{"(1000F16.10)"};

const Layout kMf98{kHeaderMf98, kFirstFlagsMf98, kLaterFlagsMf98, kSurfaceMf98,
                   kMaxEtMf98,  kDepthMf98,      kPxdpMf98,       kPetmMf98};
const Layout kMf2k{kHeaderMf2k, kFirstFlagsMf2k, kLaterFlagsMf2k, kSurfaceMf2k,
                   kMaxEtMf2k,  kDepthMf2k,      kPxdpMf2k,       kPetmMf2k};

const Format kMaxEtTableHeader{"(/,' MaxET af/yr',/,10X,500I10)"};
const Format kMaxEtTableRow{"(I10,1000F10.3)"};
const Format kSourceHeader{
    "(/,'Etsub2; Maximum ET rate (af/yr) ','Sub(0)=native, Sub(1)=subirrigation #1... ',/,'        Note data and "
    "totals are for cells',' with subirrigation only',/,/,'    # Time  Row  Col','    Sub(0)    Sub(1)    Sub(2)    "
    "Sub(3)','    Sub(4)    Sub(5) Tot af/yr Tot ft/yr Tot in/yr',/,' ____ ____ ____ ____',' _________ _________ "
    "_________ _________',' _________ _________ _________ _________ _________')"};
const Format kSourceRow{"(4I5,20F10.2)"};
const Format kSourceTotal{"(/,'Total',15X,20F10.0)"};

constexpr float kHighRate = 0.0136f;  // ft/day, about 5 ft/yr: reported in the check file
constexpr std::size_t kFreeRowValues = 1000;

// The rows r = 1..NROW of a (NROW, NCOL) array, or of point s of an
// (s, NROW, NCOL) array, in the file's form.
template <class A, class... S>
void format_rows(TextBuffer& out, bool fixed, bool surface, const A& a, S... s) {
  const std::int32_t nrow = a.extent(sizeof...(S)), ncol = a.extent(sizeof...(S) + 1);
  const std::ptrdiff_t stride = a.stride(sizeof...(S) + 2);
  for (std::int32_t i = 1; i <= nrow; ++i) {
    const float* row = &a(s..., i, 1);
    if (fixed) {
      const auto items = textio::out_items(textio::strided(row, static_cast<std::size_t>(ncol), stride));
      textio::write_records(surface ? kSurfaceRow : kRateRow, items, out);
    } else {
      format_free_row(out, row, static_cast<std::size_t>(ncol), stride);
    }
  }
}

// A value of 10000 or more, or -1000 or less, in a blank and F15.d with the
// most decimals that fit.
void put_wide(TextBuffer& out, float v) {
  TextBuffer field;
  for (int d = 9; d >= 0; --d) {
    field.clear();
    textio::put_fixed(field, v, false, 15, d);
    if (field.view().find('*') == std::string_view::npos || d == 0) break;
  }
  out.append(1, ' ');
  out.append(field.view());
}

bool wide(float v) { return v >= 10000.0f || v <= -1000.0f; }

}  // namespace

void format_free_row(TextBuffer& out, const float* v, std::size_t n, std::ptrdiff_t stride) {
  bool any_wide = false;
  for (std::size_t c = 0; c < n && !any_wide; ++c) any_wide = wide(v[static_cast<std::ptrdiff_t>(c) * stride]);
  if (!any_wide) {
    const auto items = textio::out_items(textio::strided(v, n, stride));
    textio::write_records(kFreeRow, items, out);
    return;
  }
  for (std::size_t c = 0; c < n; ++c) {
    if (c > 0 && c % kFreeRowValues == 0) out.append(1, '\n');
    const float x = v[static_cast<std::ptrdiff_t>(c) * stride];
    if (wide(x)) put_wide(out, x);
    else textio::put_fixed(out, x, false, 16, 10);
  }
  out.append(1, '\n');
}

namespace {

// The by-source table of the log: the parts of each cell's maximum rate in
// acre-feet per year, for the cells whose total exceeds 0.001, and the totals.
void format_source_table(TextBuffer& out, const RunState& st, std::int32_t isp, const Grid& grid,
                         const EtArrays& a) {
  textio::write_records(kSourceHeader, {}, out);
  const std::int32_t isir = std::clamp(st.sw.isir, 0, kMaxCrops);
  std::array<float, kMaxCrops + 2> totals{};  // Sub(0)..Sub(5), then the grand total
  std::int32_t count = 0;
  for (std::int32_t i = 1; i <= st.nrow; ++i) {
    for (std::int32_t j = 1; j <= st.ncol; ++j) {
      const float g = grid.delr(j) * grid.delc(i) * DAYSYR / kAcreFt;
      float sum = 0.0f;
      for (std::int32_t p = 0; p <= isir; ++p) sum = sum + a.etpart(p + 1, i, j) * g;
      if (!(sum > 0.001f)) continue;
      ++count;
      totals[kMaxCrops + 1] = totals[kMaxCrops + 1] + sum;
      std::array<float, kMaxCrops + 4> v{};
      for (std::int32_t p = 0; p <= kMaxCrops; ++p) {
        const auto k = static_cast<std::size_t>(p);
        v[k] = a.etpart(p + 1, i, j) * g;
        if (p <= isir) totals[k] = totals[k] + v[k];
      }
      const float maxet = a.maxet(i, j);
      v[kMaxCrops + 1] = maxet * g;
      v[kMaxCrops + 2] = maxet * DAYSYR;
      v[kMaxCrops + 3] = maxet * DAYSYR * 12.0f;
      const auto items = textio::out_items(count, isp, i, j, std::span<const float>(v));
      textio::write_records(kSourceRow, items, out);
    }
  }
  const auto items = textio::out_items(std::span<const float>(totals));
  textio::write_records(kSourceTotal, items, out);
}

}  // namespace

void write_ets_section(Units& u, const RunState& st, std::int32_t isp, const Grid& grid, const Array2<float>& gse,
                       const EtArrays& a, EtsBuffers& buf, textio::SideWorker* worker) {
  const bool fixed = st.sw.im2k == 0;
  const Layout& f = fixed ? kMf98 : kMf2k;
  const std::int32_t nrow = st.nrow, ncol = st.ncol;
  const std::int32_t nseg = std::max(a.petm.extent(0), 0);
  constexpr int ets = unit::ets;

  // The rate proportions and the log's by-source table are formatted aside
  // while this thread does the rest; everything is written in order.
  buf.petm.resize(static_cast<std::size_t>(nseg));
  const auto aside = [&] {
    for (std::int32_t s = 1; s <= nseg; ++s) {
      TextBuffer& t = buf.petm[static_cast<std::size_t>(s - 1)];
      t.clear();
      format_rows(t, fixed, false, a.petm, s);
    }
    buf.table.clear();
    format_source_table(buf.table, st, isp, grid, a);
  };
  // Whatever happens here, the job ends before the buffers it fills do.
  const textio::JobGuard guard(worker);
  if (worker != nullptr) worker->post(aside);
  else aside();

  TextBuffer& rows = buf.rows;
  if (isp == 1) {
    u.write(ets, f.header, a.etw.extent(0) - 1);
    u.write(ets, f.first_flags);
    u.write(ets, f.surface);
    rows.clear();
    format_rows(rows, fixed, true, gse);
    u.write_text(ets, rows.view());
  } else {
    u.write(ets, f.later_flags);
  }

  // High maximum rates, reported and written unchanged.
  for (std::int32_t i = 1; i <= nrow; ++i)
    for (std::int32_t j = 1; j <= ncol; ++j)
      if (a.maxet(i, j) > kHighRate) u.print(unit::check, " high et warning r,c, et ", i, j, a.maxet(i, j));

  u.write(ets, f.max_et, isp);
  rows.clear();
  format_rows(rows, fixed, false, a.maxet);
  u.write_text(ets, rows.view());

  if (isp == 1) {
    // Each cell's maximum ET in acre-feet per year.
    std::vector<std::int32_t> columns(static_cast<std::size_t>(ncol));
    for (std::int32_t j = 1; j <= ncol; ++j) columns[static_cast<std::size_t>(j - 1)] = j;
    u.write(unit::log, kMaxEtTableHeader, columns);
    std::vector<float> volume(static_cast<std::size_t>(ncol));
    for (std::int32_t i = 1; i <= nrow; ++i) {
      for (std::int32_t j = 1; j <= ncol; ++j)
        volume[static_cast<std::size_t>(j - 1)] = a.maxet(i, j) * grid.delr(j) * grid.delc(i) * DAYSYR / kAcreFt;
      u.write(unit::log, kMaxEtTableRow, i, volume);
    }

    u.write(ets, f.depth);
    rows.clear();
    format_rows(rows, fixed, false, a.exdp);
    u.write_text(ets, rows.view());
  }

  if (buf.pxdp_rows.size() != static_cast<std::size_t>(nseg)) {
    buf.pxdp_rows.clear();
    for (std::int32_t s = 1; s <= nseg; ++s) {
      rows.clear();
      format_rows(rows, fixed, false, a.pxdp, s);
      buf.pxdp_rows.emplace_back(rows.view());
    }
  }

  if (worker != nullptr) worker->wait();
  for (std::int32_t s = 1; s <= nseg; ++s) {
    u.write(ets, f.pxdp, s, isp);
    u.write_text(ets, buf.pxdp_rows[static_cast<std::size_t>(s - 1)]);
    u.write(ets, f.petm, s, isp);
    u.write_text(ets, buf.petm[static_cast<std::size_t>(s - 1)].view());
  }
  u.write_text(unit::log, buf.table.view());
}

}  // namespace varnock
