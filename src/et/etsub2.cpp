// ETSUB2 for one stress period.
//
// Native vegetation: each native ET zone covers a fraction of a cell
// (FRACZ = zone acres x 43560 / cell area); the cell's rate at point i is
//   ETW(i) = F x sum over the zones of ETY(z, i) x FRACZ(z),
// F being the stress period's adjustment factor. The fractions and the sums
// do not change between stress periods, so they are built once.
//
// Sub-irrigated crop k (zone NEZ - Isir + k): a structure's share of the
// potential ET of its CU structure gives a rate R (ft/day), spread over the
// structure's cells by their share of the cell area; the zone's curve scaled
// by Phi = min(1, R / ETY(zone, 1)) adds to the intermediate points.
#include "et/etsub2.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "stage/finite_values.hpp"
#include "textio/routines.hpp"
#include "textio/stop.hpp"

namespace varnock {

using textio::Format;
using textio::FString;
using textio::kScreen;
using textio::Units;

namespace {

const Format kCheckHeading{"(/,' SUBROUTINE ETSUB2')"};
const Format kCropCellsHeading{
    "(/,' THE FOLLOWING SUB-IRRIGATED CROP CELLS FALL ON',' INACTIVE OR CONSTANT HEAD GRID CELLS',/,' STRUCTURE ID    "
    "CELL # LAYER  ROW   COLUMN    TYPE')"};
const Format kCellInactive{"(1X,A12,4I7,3X,' INACTIVE')"};
const Format kCellConstantHead{"(1X,A12,4I7,3X,' CONSTANT HEAD')"};
const Format kSubHeaderCounts{"(2I10)"};
const Format kSubHeaderDepths{"(10F10.4)"};
const Format kSubRecord{"(E11.4,1X,3I5,1X,A12)"};
const Format kScratchStructure{"(A12,I10)"};
const Format kScratchCell{"(3I10,F10.5)"};
const Format kIrmHeader{
    "(/,'                                          ','  MaxET (Ft/Yr) Min(iwr,short)','  CropArea (ac)   Totirma (ac)  "
    "     Area (%)','   AreaCell (%)  PET (acft/yr) Tot (acft/yr)',/,'    # Sub#  Isp  Row  Col     ID          ','  "
    "Etratem*dayyr         Potnet','         Areacl        Totirma       areaprp1','        areaprp     ptyim*Cell    "
    "       sume',/,' ____ ____ ____ ____ ____     ____________',' ______________ ______________',' ______________ "
    "______________ ______________',' ______________ ______________ ______________')"};
const Format kIrmRow{"(5I5,5X,A12,F15.4,20F15.4)"};
const Format kPetOneYear{
    "(/,' POTENTIAL ET ON SUB-IRRIGATED CROP LAND #',I4,/,40X,' CU. FEET PER DAY     ACRE-FT/YR     STR "
    "PER',/,42X,2F15.3,I10,/)"};
const Format kPetMonth{
    "(/,' POTENTIAL ET ON SUB-IRRIGATED CROP LANDS',/,40X,' CU. FEET PER DAY    ACRE-FT/MON     STR "
    "PER',/,42X,2F15.3,I10,/)"};
const Format kTooFewZones{
    "('  Etsub2; Problem: sub-irrigated crop ',I2,' takes the curve of ET zone ',I4,',',/,'          but the ET file "
    "has ',I4,' zones (the last ',I2,' are the sub-irrigated crops)')"};
const Format kNotANumber{
    "('  Etsub2; Problem: the rate proportion PETM ',I2,' of row ',I5,', column ',I5,' is not a number in stress "
    "period ',I5,/,'          (ET rate ',E14.6,' over maximum rate ',E14.6,'); the ETS file would be corrupt')"};

constexpr float kSmallRate = 0.000001f;  // ft/day: a rate at or below this counts as none
constexpr float kCoverageLimit = 1.05f;  // zone fractions above this sum are reported

}  // namespace

Etsub2::Etsub2(Units& u, const RunState& st, const InputModel& m, const Averages& av)
    : u_(u), st_(st), m_(m), av_(av) {
  const EtInputs& et = m.et;
  const std::int32_t nrow = st.nrow, ncol = st.ncol;
  // Without ET data (neither Ievt nor Isir on) there are no zones and no points.
  npts_ = std::max(0, et.etx.extent(0));
  nez_ = std::max(0, et.ety.extent(0));
  isir_ = std::clamp(st.sw.isir, 0, kMaxCrops);
  native_zones_ = std::max(0, nez_ - isir_);
  if (isir_ > 0 && nez_ < isir_) {
    // Crop k takes the curve of zone NEZ - Isir + k: the ET file must have one per crop.
    for (const int to : {unit::log, kScreen}) u.write(to, kTooFewZones, 1, nez_ - isir_ + 1, nez_, isir_);
    stop_run();
  }

  const std::int32_t nseg = std::max(0, npts_ - 2);
  a_.etw.resize(npts_, nrow, ncol);
  a_.maxet.resize(nrow, ncol);
  a_.exdp.resize(nrow, ncol);
  a_.pxdp.resize(nseg, nrow, ncol);
  a_.petm.resize(nseg, nrow, ncol);
  a_.etpart.resize(kMaxCrops + 1, nrow, ncol);
  if (m.grid.gse.size() == 0) gse_zero_.resize(nrow, ncol);

  zones();
  coverage_check();

  // Depth points: the same in every stress period.
  if (npts_ > 1) {
    const float depth = et.etx(npts_);
#pragma omp parallel for schedule(static)
    for (std::int32_t j = 1; j <= ncol; ++j) {
      for (std::int32_t i = 1; i <= nrow; ++i) {
        if (m.grid.ibound(1, i, j) <= 0) continue;
        for (std::int32_t s = 1; s <= npts_ - 2; ++s) a_.pxdp(s, i, j) = et.etx(s + 1) / depth;
        a_.exdp(i, j) = depth;
      }
    }
  }

  // Crops: the CU structures of each ID, and TA, the acres that every crop
  // record of a structure's ID holds (crops in order, structures in order).
  if (isir_ > 0) {
    const CuData& cu = m.cu;
    cu_groups_ = IdGroups(cu.ndc, [&](std::int32_t j) { return cu.cuid(j); });
    const std::int32_t ndm = et.sirid.extent(1);
    total_acres_.resize(kMaxCrops, std::max(ndm, 1));
    IdGroups crop_ids;
    std::vector<std::pair<std::int32_t, std::int32_t>> at;  // (crop, structure) of each listed record
    for (std::int32_t k = 1; k <= isir_; ++k)
      for (std::int32_t s = 1; s <= structures(k); ++s) at.emplace_back(k, s);
    crop_ids = IdGroups(static_cast<std::int32_t>(at.size()), [&](std::int32_t n) {
      const auto& [k, s] = at[static_cast<std::size_t>(n - 1)];
      return et.sirid(k, s);
    });
    for (const auto& [k, s] : at) {
      float ta = 0.0f;
      for (const std::int32_t n : crop_ids.find(et.sirid(k, s))) {
        const auto& [c, t] = at[static_cast<std::size_t>(n - 1)];
        ta = ta + et.sirtot(c, 3, t);
      }
      total_acres_(k, s) = ta;
    }
  }
}

std::int32_t Etsub2::structures(std::int32_t k) const {
  const auto n = st_.dims.ndm2[static_cast<std::size_t>(k - 1)];
  return std::clamp(n, 0, m_.et.sirid.extent(1));
}

// Zone acres per cell (types in the zone's order, entries in file order, an
// entry listed twice in a zone counted twice), then the fraction of the
// cell's area, and the native part of every function point.
void Etsub2::zones() {
  const EtInputs& et = m_.et;
  const Grid& g = m_.grid;
  const std::int32_t nrow = st_.nrow, ncol = st_.ncol;
  fracz_.resize(native_zones_, nrow, ncol);
  const std::int32_t net = et.nvname.extent(0);
  for (std::int32_t z = 1; z <= native_zones_; ++z) {
    const auto& types = et.eztype[static_cast<std::size_t>(z - 1)];
    for (const auto& type : types) {
      for (std::int32_t b = 1; b <= net; ++b) {
        const auto n = static_cast<std::int32_t>(et.nvtot(2, b));
        if (n < 1 || !(et.nvname(b) == type)) continue;
        for (std::int32_t c = et.nvfirst(b); c < et.nvfirst(b) + n; ++c) {
          const auto row = static_cast<std::int32_t>(et.nvcel(2, c));
          const auto col = static_cast<std::int32_t>(et.nvcel(3, c));
          fracz_(z, row, col) = fracz_(z, row, col) + et.nvcel(4, c);
        }
      }
    }
  }

  native_sum_.resize(npts_, nrow, ncol);
#pragma omp parallel for schedule(static)
  for (std::int32_t j = 1; j <= ncol; ++j) {
    for (std::int32_t i = 1; i <= nrow; ++i) {
      const bool active = g.ibound(1, i, j) > 0;
      for (std::int32_t z = 1; z <= native_zones_; ++z) {
        float& f = fracz_(z, i, j);
        f = active && f != 0.0f ? f * kAcreFt / (g.delc(i) * g.delr(j)) : 0.0f;
      }
      if (!active || npts_ < 1 || et.etarea(i, j) == 0.0f) continue;
      for (std::int32_t p = 1; p <= npts_; ++p) {
        float sum = 0.0f;
        for (std::int32_t z = 1; z <= native_zones_; ++z) sum = sum + et.ety(z, p) * fracz_(z, i, j);
        native_sum_(p, i, j) = sum;
      }
    }
  }
  if (npts_ < 1) return;
  for (std::int32_t j = 1; j <= ncol; ++j)
    for (std::int32_t i = 1; i <= nrow; ++i)
      if (g.ibound(1, i, j) > 0 && et.etarea(i, j) != 0.0f) native_cells_.push_back(i + nrow * (j - 1));
}

// Cells whose zone fractions add up to more than 1.05 (reported in every
// stress period; the fractions are used as they are).
void Etsub2::coverage_check() {
  const Grid& g = m_.grid;
  if (native_zones_ == 0) return;
  for (std::int32_t i = 1; i <= st_.nrow; ++i) {
    for (std::int32_t j = 1; j <= st_.ncol; ++j) {
      if (g.ibound(1, i, j) <= 0) continue;
      float sum = 0.0f;
      for (std::int32_t z = 1; z <= native_zones_; ++z) sum = sum + fracz_(z, i, j);
      if (!(sum > kCoverageLimit)) continue;
      CoverageWarning w{i, j, sum, {}};
      for (std::int32_t z = 1; z <= native_zones_; ++z) w.fractions.push_back(fracz_(z, i, j));
      warnings_.push_back(std::move(w));
    }
  }
}

void Etsub2::run(std::int32_t isp) {
  u_.write(unit::check, kCheckHeading);
  a_.etw.fill(0.0f);
  a_.maxet.fill(0.0f);
  a_.petm.fill(0.0f);
  a_.etpart.fill(0.0f);

  for (const CoverageWarning& w : warnings_) {
    u_.print(kScreen, "error veg ", w.row, w.col, w.sum);
    for (std::int32_t z = 1; z <= native_zones_; ++z) u_.print(kScreen, z, w.fractions[static_cast<std::size_t>(z - 1)]);
  }
  native(isp);
  crops(isp);

  clamp_small_rates(a_.maxet);
  const Array2<float>& gse = m_.grid.gse.size() != 0 ? m_.grid.gse : gse_zero_;
  if (isp == 1) {
    require_finite(u_, gse, "SURF ELEV", isp);
    require_finite(u_, a_.exdp, "EXT. DEPTH", isp);
  }
  require_finite(u_, a_.maxet, "MAX ET", isp);
  require_finite(u_, a_.pxdp, "PXDP ARRAY", isp);
  require_finite(u_, a_.petm, "PETM ARRAY", isp);
  write_ets_section(u_, st_, isp, m_.grid, gse, a_, ets_buffers_, &worker_);
}

void Etsub2::native(std::int32_t isp) {
  const Array1<float>& etadj = m_.et.etadj;
  float f = etadj.contains(isp) ? etadj(isp) : 0.0f;
  if (f <= kSmallRate) f = 0.0f;
  const std::int32_t nrow = st_.nrow;
  for (const std::int32_t at : native_cells_) {
    const std::int32_t i = 1 + (at - 1) % nrow, j = 1 + (at - 1) / nrow;
    for (std::int32_t p = 1; p <= npts_; ++p) a_.etw(p, i, j) = f * native_sum_(p, i, j);
    a_.maxet(i, j) = a_.etw(1, i, j);
    a_.etpart(1, i, j) = a_.etpart(1, i, j) + a_.etw(1, i, j);
    proportions(isp, i, j);
  }
}

void Etsub2::proportions(std::int32_t isp, std::int32_t row, std::int32_t col) {
  const float maxet = a_.maxet(row, col);
  for (std::int32_t p = 2; p <= npts_ - 1; ++p) {
    const float v = maxet >= kSmallRate ? a_.etw(p, row, col) / maxet : 0.0f;
    if (std::isnan(v)) {
      // A batch run must not write a corrupt package file: stop and say where.
      for (const int to : {unit::log, kScreen})
        u_.write(to, kNotANumber, p - 1, row, col, isp, a_.etw(p, row, col), maxet);
      stop_run();
    }
    a_.petm(p - 1, row, col) = v;
  }
}

void Etsub2::crops(std::int32_t isp) {
  const EtInputs& et = m_.et;
  if (isp == 1) {
    u_.write(unit::check, kCropCellsHeading);
    for (std::int32_t k = 1; k <= isir_; ++k) {
      const int data = unit::sub_data[static_cast<std::size_t>(k - 1)];
      u_.write(data, kSubHeaderCounts, npts_, structures(k) * (npts_ - 1) * st_.nsp);
      u_.write(data, kSubHeaderDepths, std::span<const float>(et.etx.data(), static_cast<std::size_t>(npts_)));
    }
  }
  for (std::int32_t k = 1; k <= isir_; ++k) {
    float pet_sum = 0.0f;
    crop(isp, k, pet_sum);
    if (st_.nsp == 1) {
      u_.write(unit::listing, kPetOneYear, k, pet_sum, pet_sum / kAcreFt * DAYSYR, isp);
    } else {
      std::int32_t month = isp % 12;
      const float days = textio::daysmon(month);
      u_.write(unit::listing, kPetMonth, pet_sum, pet_sum / kAcreFt * days, isp);
    }
    // The crop's cells take the proportions of their combined function.
    const Array3<float>& cel = et.sircel[static_cast<std::size_t>(k - 1)];
    for (std::int32_t s = 1; s <= structures(k); ++s) {
      const auto n = static_cast<std::int32_t>(et.sirtot(k, 2, s));
      if (n <= 0) continue;
      const auto matches = cu_groups_.find(et.sirid(k, s)).size();
      for (std::size_t j = 0; j < matches; ++j) {
        for (std::int32_t c = 1; c <= n; ++c) {
          const auto lay = static_cast<std::int32_t>(cel(1, c, s));
          const auto row = static_cast<std::int32_t>(cel(2, c, s));
          const auto col = static_cast<std::int32_t>(cel(3, c, s));
          if (m_.grid.ibound(lay, row, col) < 1 || npts_ < 2) continue;
          proportions(isp, row, col);
        }
      }
    }
  }
  if (isp == 1) acreage_files();
}

void Etsub2::crop(std::int32_t isp, std::int32_t k, float& pet_sum) {
  const EtInputs& et = m_.et;
  const Grid& g = m_.grid;
  const auto ku = static_cast<std::size_t>(k - 1);
  const int data = unit::sub_data[ku], scratch = unit::et_scratch[ku];
  const Array3<float>& cel = et.sircel[ku];
  const std::int32_t zone = nez_ - isir_ + k;
  const float y1 = npts_ >= 1 ? et.ety(zone, 1) : 0.0f;
  if (isp == 1) c1_[ku] = c2_[ku] = 0;
  for (std::int32_t s = 1; s <= structures(k); ++s) {
    const FString<12>& id = et.sirid(k, s);
    const float acres = et.sirtot(k, 3, s);
    const auto n = static_cast<std::int32_t>(et.sirtot(k, 2, s));
    if (isp == 1) u_.write(unit::irm_avg, kIrmHeader);
    std::int32_t count = 0;  // the structure's IRMAVG.OUT rows, over all its matches
    float total = 0.0f;      // ft3/day
    for (const std::int32_t j : cu_groups_.find(id)) {
      if (isp == 1) {
        c1_[ku] += 1;
        c2_[ku] += n;
        // Only the first stress period's records are read back (for the
        // acreage file), so later ones are not kept.
        u_.write(scratch, kScratchStructure, id, n);
      }
      float pj = 0.0f;
      for (std::int32_t c = 1; c <= isir_; ++c) pj = pj + av_.subetsp(c, isp, j);
      const float ta = total_acres_(k, s);
      // A structure with no acres in any crop record has no share of the potential ET.
      const float pet = ta != 0.0f ? pj * acres / ta : 0.0f;
      pet_sum = pet_sum + pet;

      float rate = 0.0f;  // R, ft/day
      if (acres * kAcreFt > 0.001f) {
        rate = pet / (acres * kAcreFt);
        const float area = av_.subarsp(k, isp, j);
        if (area != 0.0f) rate = std::min(rate, pet / (area * kAcreFt));
      }
      const float phi = y1 <= 0.001f ? 0.0f : std::min(1.0f, rate / y1);

      if (npts_ >= 2) {
        u_.write(data, kSubRecord, rate, isp, s, 1, id);
        for (std::int32_t p = 2; p <= npts_ - 1; ++p) u_.write(data, kSubRecord, phi * et.ety(zone, p), isp, s, p);
      }
      for (std::int32_t c = 1; c <= n; ++c) {
        const auto lay = static_cast<std::int32_t>(cel(1, c, s));
        const auto row = static_cast<std::int32_t>(cel(2, c, s));
        const auto col = static_cast<std::int32_t>(cel(3, c, s));
        const float a = cel(4, c, s);
        if (isp == 1) u_.write(scratch, kScratchCell, lay, row, col, a);
        const std::int32_t ib = g.ibound(lay, row, col);
        if (ib < 1) {
          if (isp == 1) u_.write(unit::check, ib == 0 ? kCellInactive : kCellConstantHead, id, c, lay, row, col);
          continue;
        }
        if (npts_ < 2) continue;
        const float share = a * kAcreFt / (g.delc(row) * g.delr(col));  // phi of the cell
        const float e = share * rate;
        a_.etw(1, row, col) = a_.etw(1, row, col) + e;
        count += 1;
        const float q = g.delr(col) * g.delc(row) * e;
        total = total + q;
        u_.write(unit::irm_avg, kIrmRow, count, k, isp, row, col, id, rate * DAYSYR, pet * DAYSYR / kAcreFt, a, acres,
                 a / acres * 100.0f, share * 100.0f, q * DAYSYR / kAcreFt, total * DAYSYR / kAcreFt);
        a_.etpart(k + 1, row, col) = a_.etpart(k + 1, row, col) + e;
        a_.maxet(row, col) = a_.maxet(row, col) + e;
        if (rate != 0.0f)
          for (std::int32_t p = 2; p <= npts_ - 1; ++p)
            a_.etw(p, row, col) = a_.etw(p, row, col) + et.ety(zone, p) * share * phi;
      }
    }
  }
}

// The sub-irrigated acreage file of each crop, from the first stress
// period's scratch records: the counts, then each match and its cells.
void Etsub2::acreage_files() {
  for (std::int32_t k = 1; k <= isir_; ++k) {
    const auto ku = static_cast<std::size_t>(k - 1);
    const int scratch = unit::et_scratch[ku], acres = unit::sub_acres[ku];
    u_.rewind(scratch);
    u_.write(acres, kSubHeaderCounts, c1_[ku], c2_[ku]);
    for (std::int32_t m = 1; m <= c1_[ku]; ++m) {
      FString<12> id;
      std::int32_t n = 0;
      u_.read_checked(scratch, kScratchStructure, id, n);
      u_.write(acres, kScratchStructure, id, n);
      for (std::int32_t c = 1; c <= n; ++c) {
        std::int32_t lay = 0, row = 0, col = 0;
        float a = 0.0f;
        u_.read_checked(scratch, kScratchCell, lay, row, col, a);
        u_.write(acres, kScratchCell, lay, row, col, a);
      }
    }
  }
}

void clamp_small_rates(Array2<float>& maxet) {
  float* v = maxet.data();
  for (std::size_t n = 0; n < maxet.size(); ++n)
    if (v[n] <= kSmallRate) v[n] = 0.0f;
}

}  // namespace varnock
