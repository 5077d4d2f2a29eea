/*
 * Sizes and fills the evapotranspiration inputs: the sub-irrigated crop GIS files, the ET
 * vegetation zones with their XY functions and adjustment factors, the native-vegetation cell
 * distribution and the flowing-well locations. allocate_et_inputs sizes the tables from the
 * switches and dimensions, and each reader then takes its counts from those extents, so allocation
 * must come first. Each reader reports progress, echoes to the listing or an echo unit when Iprin
 * > 0, and stops the run through read_problem on a short or bad record. read_native_vegetation
 * renames types using the IDs that read_et_data stores.
 */
#include "input/et_inputs.hpp"

#include <algorithm>
#include <string_view>

#include "input/model.hpp"
#include "input/read_problem.hpp"

namespace varnock {

using textio::Format;
using textio::FString;
using textio::kScreen;
using textio::ReadStatus;
using textio::Units;

namespace {

// Sub-irrigated crops.
const Format kCropStructure{"(A12,I12,2F12.0)"};
const Format kCropBanner{"(/,/,50('-'),/,' SUB-IRRIGATED CROP DATA # ',I5,/,50('-'))"};
// The echo really goes to CROP.OUT, so the pointer names that file.
const Format kSeeCrop{"(/,'     SEE CROP.OUT')"};
const Format kCropCheck{"(/,'  Read; READING SUB-IRRIGATED CROP GIS DATA # ',I4)"};
const Format kCropHeading{"(/,' IRR. MEAD ID   SEQ NO.   NO. CELLS   ','TOT ACRES  TOT AC*FAC')"};
const Format kCropEcho{"(A12,I8,I12,3X,2F11.2)"};
const Format kCropCellHeading{"('  LAYER   ROW   COLUMN   ACRES    FACTOR')"};
const Format kCropCell{"(I5,2I8,2F9.2)"};

// ET file.
const Format kEtBanner{"(/,/,50('-'),/,' EVAPOTRANSPIRATION VEGETATION ZONE DATA',/,50('-'))"};
const Format kRenaming{"(/,' VEGETATION AREAS WITH ID ',A20,/,' WILL BE ASSIGNED ','VEGETATION TYPE',A20)"};
const Format kEtCheck{"(/,'  Read; READING USER INPUT EVAPOTRANSPIRATION DATA')"};
const Format kZoneHeading{"(/,/,' VEGETATION ZONE FOR ET FUNCTION')"};
const Format kZoneName{"(A20)"};
const Format kZoneTypesHeading{"(/,'     VEGETATION TYPES INCLUDED IN THIS ZONE')"};
const Format kZoneType{"(5X,A20)"};
const Format kFunctionsHeading{"(/,/,' ET FUNCTIONS - XY DATA POINTS')"};
const Format kFunctionZone{"(/,' VEGETATION ZONE - ',A20,/,'       X          Y')"};
const Format kFunctionPoint{"(F10.3,F12.6)"};
const Format kAdjustHeading{"(/,/,10X,'  STRESS PERIOD   ET ADJUSTMENT FACTOR')"};
const Format kAdjust{"(10X,I10,10X,E10.4)"};

// Native vegetation.
const Format kNativeBanner{"(/,/,50('-'),/,' EVAPOTRANSPIRATION VEGETATION TYPE DATA',/,50('-'))"};
const Format kSeeEtveg{"(/,'      SEE ETVEG.OUT')"};
const Format kNativeCheck{"(/,'  Read; READING NATIVE VEGETATION DISTRIBUTION GIS DATA')"};
const Format kNativeHeading{"(/,' VEGETATION TYPE   SEQ NO.   NO. CELLS   ','TOT ACRES  TOT AC*FC')"};
const Format kNativeEcho{"(A20,I4,I12,2F12.2)"};
const Format kNativeCellHeading{"('  LAYER   ROW   COLUMN   ACRES    FACTOR')"};
const Format kNativeCell{"(I5,2I8,4F9.2)"};
const Format kEtAreaTotals{
    "(/,' Read; Total ET area Active (1998)   = ',F14.4,' acres',F14.4,' sqmi',/,'       Total ET area * Fac "
    "(1998)    = ',F14.4,' acres',F14.4,' sqmi',/)"};

// Flowing wells.
const Format kFlowBanner{"(/,/,50('-'),/,' FLOWING WELL LOCATIONS',/,50('-'))"};
const Format kSeeFlwells{"(/,'     SEE FLWELLS.OUT')"};
const Format kFlowHeading{"(/,'       LAYER     ROW     COLUMN')"};
const Format kFlowWell{"(3I10)"};

// Converts the acre totals of the log to square miles: 6400 acres print as 10 sqmi.
constexpr float kAcresPerSqmi = 640.0f;
// The adjustment factors given for the first year of stress periods repeat after it.
constexpr std::int32_t kAdjustFactors = 12;

// Skips n records of `unit`; the file ending first is a read problem.
void skip_records(Units& u, int unit_no, std::int32_t n) {
  // When n is zero or negative, nothing is skipped.
  std::string_view rec;
  for (std::int32_t i = 0; i < n; ++i)
    if (!u.next_record(unit_no, rec)) read_problem(u, unit_no);
}

// A free-format read whose end of file or error is a read problem of the unit.
template <class... A>
void read_free_or_stop(Units& u, int unit_no, A&&... a) {
  // Anything but ok, whether end of file or a bad item, stops the run.
  if (u.read_free(unit_no, static_cast<A&&>(a)...) != ReadStatus::ok) read_problem(u, unit_no);
}

void progress(Units& u, std::string_view text) {
  for (const int to : {kScreen, unit::log}) u.write_line(to, text);
}

// Reads crop file k (1-based). For each structure j, sirtot(k, 1..4, j) holds the sequence number,
// the cell count, the total acres and the acres x factor. The two totals read from the structure
// line are overwritten by sums over its cells.
void read_crop(Units& u, const RunState& st, EtInputs& et, std::int32_t k) {
  const int in = unit::crop_inputs[static_cast<std::size_t>(k - 1)];
  const bool echo = st.sw.iprin > 0;
  // The file is read from its start and its NHDIRM(k) header records are skipped.
  u.rewind(in);
  u.write(unit::listing, kCropBanner, k);
  if (echo) {
    u.write(unit::crop_echo, kCropBanner, k);
    u.write(unit::listing, kSeeCrop);
  }
  for (const int to : {kScreen, unit::log}) u.print(to, "  Read; Reading Subirrigated Crop # ", k, " GIS Data (", in, ")");
  u.write(unit::check, kCropCheck, k);
  skip_records(u, in, st.dims.nhdirm[static_cast<std::size_t>(k - 1)]);

  Array3<float>& cel = et.sircel[static_cast<std::size_t>(k - 1)];
  // Caps the structures at the allocated second extent of SIRID, so a larger NDM2 cannot index
  // past the tables.
  const std::int32_t nstruct = std::min(st.dims.ndm2[static_cast<std::size_t>(k - 1)], et.sirid.extent(1));
  // SIRCEL(k) has room for NDVM2(k) cells per structure.
  const std::int32_t max_cells = cel.extent(1);
  for (std::int32_t j = 1; j <= nstruct; ++j) {
    et.sirtot(k, 1, j) = static_cast<float>(j);
    std::int32_t n = 0;
    if (u.read(in, kCropStructure, et.sirid(k, j), n, et.sirtot(k, 3, j), et.sirtot(k, 4, j)) != ReadStatus::ok)
      read_problem(u, in);
    et.sirtot(k, 2, j) = static_cast<float>(n);
    if (echo) {
      u.write(unit::crop_echo, kCropHeading);
      u.write(unit::crop_echo, kCropEcho, et.sirid(k, j), j, n, et.sirtot(k, 3, j), et.sirtot(k, 4, j));
      u.write(unit::crop_echo, kCropCellHeading);
    }
    // A structure with more cells than that room stops the run before any cell is stored.
    if (n > max_cells) read_problem(u, in);

    float acres = 0.0f, weighted = 0.0f;
    for (std::int32_t c = 1; c <= n; ++c) {
      std::int32_t lay = 0, row = 0, col = 0;
      float area = 0.0f, factor = 0.0f;
      read_free_or_stop(u, in, lay, row, col, area, factor);
      // The ET stage addresses IBOUND with the cell's own layer.
      check_cell(u, st, in, lay, row, col);
      cel(1, c, j) = static_cast<float>(lay);
      cel(2, c, j) = static_cast<float>(row);
      cel(3, c, j) = static_cast<float>(col);
      cel(4, c, j) = area;
      cel(5, c, j) = factor;
      if (echo) u.write(unit::crop_echo, kCropCell, lay, row, col, area, factor);
      acres = acres + area;
      weighted = weighted + area * factor;
    }
    // Totals are the sums of the cells just read. For example, cells of 10 acres at factor 0.5 and
    // 30 acres at factor 1.0 give 40 acres and 35 weighted acres.
    et.sirtot(k, 3, j) = acres;
    et.sirtot(k, 4, j) = weighted;
    // Crop 1 is also copied to SIR1ID and SIR1TOT.
    if (k == 1) {
      et.sir1id(j) = et.sirid(1, j);
      for (std::int32_t t = 1; t <= 4; ++t) et.sir1tot(t, j) = et.sirtot(1, t, j);
    }
  }
}

}  // namespace

// Tables whose switch is off keep their default size, but every table is still passed to usage.
// SIRCEL is sized only for the first min(ISIR, kMaxCrops) crops.
void allocate_et_inputs(EtInputs& et, const RunState& st, PoolUsage& usage) {
  const Dims& d = st.dims;
  const Switches& s = st.sw;
  if (s.isir > 0) {
    et.sirid.resize(kMaxCrops, d.ndm);
    et.sirtot.resize(kMaxCrops, 4, d.ndm);
    for (int k = 1; k <= std::min(s.isir, kMaxCrops); ++k) {
      const auto i = static_cast<std::size_t>(k - 1);
      et.sircel[i].resize(5, d.ndvm2[i], d.ndm2[i]);
    }
    et.sir1id.resize(d.ndm);
    et.sir1tot.resize(4, d.ndm);
  }
  if (s.ievt == 1 || s.isir > 0) {
    et.ezname.resize(d.nez);
    et.ezntyp.resize(d.nez);
    // Each zone's list of types starts empty; read_et_data sizes it to that zone's count. The
    // max() turns a negative NEZ into no zones.
    et.eztype.assign(static_cast<std::size_t>(std::max(d.nez, 0)), {});
    et.etx.resize(d.npts);
    et.ety.resize(d.nez, d.npts);
    et.etadj.resize(st.nsp);
    et.nvname.resize(d.net);
    et.nvtot.resize(4, d.net);
    et.nvcel.resize(5, d.netcel);
    et.nvfirst.resize(d.net);
    et.etarea.resize(st.nrow, st.ncol);
  }
  if (s.iflw > 0) et.fwloc.resize(3, d.nfw);

  usage.add(et.sirid);
  usage.add(et.sirtot);
  for (const auto& c : et.sircel) usage.add(c);
  usage.add(et.sir1id);
  usage.add(et.sir1tot);
  usage.add(et.ezname);
  usage.add(et.ezntyp);
  usage.add(et.etx);
  usage.add(et.ety);
  usage.add(et.etadj);
  usage.add(et.nvname);
  usage.add(et.nvtot);
  usage.add(et.nvcel);
  usage.add(et.nvfirst);
  usage.add(et.etarea);
  usage.add(et.fwloc);
}

void read_subirrigated_crops(Units& u, const RunState& st, EtInputs& et) {
  for (std::int32_t k = 1; k <= std::min(st.sw.isir, kMaxCrops); ++k) read_crop(u, st, et, k);
}

void read_et_data(Units& u, const RunState& /*st*/, EtInputs& et) {
  constexpr int in = unit::et_data;
  // The counts come from the allocated extents, so allocate_et_inputs decides how many zones,
  // points and adjustment factors are read.
  const std::int32_t nez = et.ezname.extent(0), npts = et.etx.extent(0), nsp = et.etadj.extent(0);
  u.write(unit::listing, kEtBanner);
  progress(u, "  Read; Reading ET Vegetation Zone Data (60)");

  read_free_or_stop(u, in, et.etrnid);
  read_free_or_stop(u, in, et.etrntyp);
  u.write(unit::listing, kRenaming, et.etrnid, et.etrntyp);
  u.write(unit::check, kEtCheck);

  for (std::int32_t z = 1; z <= nez; ++z) {
    u.write(unit::listing, kZoneHeading);
    read_free_or_stop(u, in, et.ezname(z), et.ezntyp(z));
    u.write(unit::listing, kZoneName, et.ezname(z));
    u.write(unit::listing, kZoneTypesHeading);
    auto& types = et.eztype[static_cast<std::size_t>(z - 1)];
    // A negative type count gives an empty list.
    types.assign(static_cast<std::size_t>(std::max(et.ezntyp(z), 0)), FString<20>{});
    for (auto& t : types) {
      read_free_or_stop(u, in, t);
      u.write(unit::listing, kZoneType, t);
    }
  }

  // One set of X values is shared by all zones, while each zone reads its own Y values.
  for (std::int32_t i = 1; i <= npts; ++i) read_free_or_stop(u, in, et.etx(i));
  u.write(unit::listing, kFunctionsHeading);
  for (std::int32_t z = 1; z <= nez; ++z) {
    u.write(unit::listing, kFunctionZone, et.ezname(z));
    for (std::int32_t i = 1; i <= npts; ++i) {
      read_free_or_stop(u, in, et.ety(z, i));
      u.write(unit::listing, kFunctionPoint, et.etx(i), et.ety(z, i));
    }
  }

  u.write(unit::listing, kAdjustHeading);
  // At most 12 factors are read, even when there are more stress periods.
  const std::int32_t given = std::min(nsp, kAdjustFactors);
  for (std::int32_t p = 1; p <= given; ++p) {
    read_free_or_stop(u, in, et.etadj(p));
    u.write(unit::listing, kAdjust, p, et.etadj(p));
  }
  // Later periods repeat the first 12 in turn: p = 13 takes factor 1, p = 14 takes 2, and p = 25
  // takes 1 again.
  for (std::int32_t p = kAdjustFactors + 1; p <= nsp; ++p)
    et.etadj(p) = et.etadj(((p - 13) % kAdjustFactors) + 1);
}

void read_native_vegetation(Units& u, const RunState& st, const Grid& grid, EtInputs& et) {
  constexpr int in = unit::native_veg;
  const bool echo = st.sw.iprin > 0;
  u.rewind(in);
  if (echo) {
    u.write(unit::listing, kNativeBanner);
    u.write(unit::native_veg_echo, kNativeBanner);
    u.write(unit::listing, kSeeEtveg);
  }
  u.write(unit::check, kNativeCheck);
  progress(u, "  Read; Reading Native Vegetation GIS Data (55)");
  skip_records(u, in, st.dims.nhdetv);
  // ETAREA is cleared here because the cells below add their acres to it.
  et.etarea.fill(0.0f);

  float active = 0.0f, weighted = 0.0f;
  const std::int32_t ntypes = et.nvname.extent(0), max_cells = et.nvcel.extent(1);
  // The cells of all types share NVCEL one after another, and NVFIRST(v) holds the index of type
  // v's first cell.
  std::int32_t used = 0;  // cells stored so far
  for (std::int32_t v = 1; v <= ntypes; ++v) {
    et.nvtot(1, v) = static_cast<float>(v);
    std::int32_t n = 0;
    read_free_or_stop(u, in, et.nvname(v), n, et.nvtot(3, v), et.nvtot(4, v));
    et.nvtot(2, v) = static_cast<float>(n);
    // A type named ETRNID is stored under ETRNTYP instead.
    if (et.nvname(v) == et.etrnid) et.nvname(v) = et.etrntyp;
    et.nvfirst(v) = used + 1;
    if (echo) {
      u.write(unit::native_veg_echo, kNativeHeading);
      u.write(unit::native_veg_echo, kNativeEcho, et.nvname(v), v, n, et.nvtot(3, v), et.nvtot(4, v));
      u.write(unit::native_veg_echo, kNativeCellHeading);
    }
    // Checks the room left in the shared NVCEL. Writing the test as a subtraction avoids adding n
    // to used.
    if (n > max_cells - used) read_problem(u, in);

    for (std::int32_t c = 1; c <= n; ++c) {
      std::int32_t lay = 0, row = 0, col = 0;
      float acres = 0.0f, factor = 0.0f;
      read_free_or_stop(u, in, lay, row, col, acres, factor);
      // ETAREA and IBOUND(1) are indexed with the cell's row and column (its
      // layer is not used): they must lie in the grid.
      if (!et.etarea.contains(row, col) || !grid.ibound.contains(1, row, col)) check_cell(u, st, in, lay, row, col);
      // A factor of 0 counts as 1, so a cell of 5 acres adds 5, not 0, to the weighted total.
      if (factor == 0.0f) factor = 1.0f;
      const std::int32_t at = ++used;
      et.nvcel(1, at) = static_cast<float>(lay);
      et.nvcel(2, at) = static_cast<float>(row);
      et.nvcel(3, at) = static_cast<float>(col);
      et.nvcel(4, at) = acres;
      et.nvcel(5, at) = factor;
      // ETAREA collects the acres of every cell, active or not, summed by row and column.
      et.etarea(row, col) = et.etarea(row, col) + acres;
      // Only cells active in layer 1 add to the logged totals and to et_area_active and
      // et_area_fac.
      if (grid.ibound(1, row, col) > 0) {
        active = active + acres;
        weighted = weighted + acres * factor;
      }
      if (echo) u.write(unit::native_veg_echo, kNativeCell, lay, row, col, acres, factor);
    }
  }
  et.et_area_active = active;
  et.et_area_fac = weighted;
  u.write(unit::log, kEtAreaTotals, active, active / kAcresPerSqmi, weighted, weighted / kAcresPerSqmi);
}

void read_flowing_wells(Units& u, const RunState& st, EtInputs& et) {
  constexpr int in = unit::flowing_wells;
  const bool echo = st.sw.iprin > 0;
  if (echo) {
    u.write(unit::flowing_wells_echo, kFlowBanner);
    u.write(unit::listing, kFlowBanner);
    u.write(unit::listing, kSeeFlwells);
  }
  u.rewind(in);
  // Skips the NHDFLW header records and one more record before the well lines.
  skip_records(u, in, st.dims.nhdflw + 1);
  if (echo) u.write(unit::flowing_wells_echo, kFlowHeading);
  progress(u, "  Read; Reading Well Location Data (95)");
  // NFW wells are read, taken from the second extent of FWLOC.
  const std::int32_t nfw = et.fwloc.extent(1);
  for (std::int32_t w = 1; w <= nfw; ++w) {
    read_free_or_stop(u, in, et.fwloc(1, w), et.fwloc(2, w), et.fwloc(3, w));
    // The drain stage addresses IBOUND and the conductivities with the cell.
    check_cell(u, st, in, et.fwloc(1, w), et.fwloc(2, w), et.fwloc(3, w));
    if (echo) u.write(unit::flowing_wells_echo, kFlowWell, et.fwloc(1, w), et.fwloc(2, w), et.fwloc(3, w));
  }
}

}  // namespace varnock
