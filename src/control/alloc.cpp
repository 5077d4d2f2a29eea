#include "control/alloc.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "control/control_file.hpp"
#include "textio/routines.hpp"

namespace varnock {

using textio::Format;
using textio::Units;

namespace {

const Format kAllocHeading{"(/,' SUBROUTINE ALLOC')"};
const Format kI10{"(I10)"};
const Format kNyrs{"(/,5X,'NUMBER OF YEARS OF CU DATA (NYRS)                     =',I4)"};
const Format kDimLine{"(5X,A,I5)"};
const Format kOnlyNfw{"(/,5X,'NO. OF FLOWING WELLS (NFW)                            =',I4,/)"};
const Format kUsageX{"(/,1X,I15,' ELEMENTS IN  X ARRAY ARE USED OUT OF ',I15)"};
const Format kUsageIX{"(1X,I15,' ELEMENTS IN IX ARRAY ARE USED OUT OF ',I15)"};
const Format kUsageCH{"(1X,I15,' ELEMENTS IN CH ARRAY ARE USED OUT OF ',I15,/)"};

// The capacities the storage report names.
constexpr std::int32_t kCapacityX = 160000000;
constexpr std::int32_t kCapacityIX = 4200000;
constexpr std::int32_t kCapacityCH = 2400000;

struct DimLine {
  const char* label;
  std::int32_t value;
  bool used;
};

// The dimension report: one line per dimension in use, between empty records.
void report_dimensions(Units& u, const RunState& st) {
  const Switches& s = st.sw;
  const Dims& d = st.dims;
  const bool rch = s.irch > 0, pmp = s.ipmp > 0, sir = s.isir > 0;
  const bool et = s.ievt == 1 || sir, flw = s.iflw > 0;
  const char* canal = "NO. OF STRUCTURES FROM CANAL FILE (NDL)               =";
  const char* irrland = "NO. OF STRUCTURES FROM IRRIGATED LAND FILE (NDA)      =";
  if (s.ipmp <= 0 && s.isir <= 0) {
    canal = "NO. OF STRUCTURES FOR CANALS (NDL)                    =";
    irrland = "NO. OF STRUCTURES FOR IRRIGATED LANDS (NDA)           =";
  } else if (sir) {
    irrland = "NO. OF STRUCTURES FROM IRRIGATED LANDS FILE (NDA)     =";
  }
  const DimLine lines[] = {
      {canal, d.ndl, rch},
      {irrland, d.nda, rch},
      {"NO. OF STRUCTURES FROM CU DATA (NDC)                  =", d.ndc, rch || pmp || sir},
      {"NO. OF STRUCTURES FROM WELL FILE (NDW)                =", d.ndw, pmp},
      {"NO. OF PARCELS FROM WELL FILE (NDPA)                  =", d.ndpa, pmp},
      {"NO. OF MUNICIPAL AND INDUSTRIAL PUMP WELLS (NMIP)     =", d.nmip, pmp},
      {"NO. OF MUNICIPAL AND INDUSTRIAL INJ. WELLS (NMII)     =", d.nmii, pmp},
      {"NO. OF RIM INFLOW ZONES FROM RIMFLOW AREA FILE (NRZ)  =", d.nrz, rch},
      {"NO. OF STRUCTURES FROM SUB-IRRIGATED CROP FILE (NDM)  =", d.ndm, sir},
      {"NO. OF ET VEGETATION TYPES FROM ET AREA FILE (NET)    =", d.net, et},
      {"NO. OF ET ZONES FROM ET ZONE FILE (NEZ)               =", d.nez, et},
      {"NO. OF POINTS FOR ET FUNCTIONS (NPTS)                 =", d.npts, et},
      {"NO. OF FLOWING WELLS (NFW)                            =", d.nfw, flw},
      {"NO. OF COUNTY/HUC COMBINATIONS (NCH)                  =", d.nch, rch},
      {"NO. OF RECORDS FOR PRECIP RCH ON IRR LANDS (NPI)      =", d.npi, rch},
      {"NO. OF RECORDS FOR PRCP RCH ON NON-IRR LANDS (NPN)    =", d.npn, rch},
  };
  const int lst = unit::listing;
  if (flw && !rch && !pmp && !et) {
    u.write(lst, kOnlyNfw, d.nfw);
    return;
  }
  u.write_line(lst, "");
  for (const DimLine& l : lines)
    if (l.used) u.write(lst, kDimLine, std::string_view(l.label), l.value);
  u.write_line(lst, "");
}

}  // namespace

void alloc(Units& u, RunState& st, InputModel& model) {
  const Switches& s = st.sw;
  Dims& d = st.dims;
  u.write(unit::check, kAllocHeading);

  // Header counts of the files that state them.
  textio::skipn(u, 80);
  u.read_free_checked(80, d.nmip, d.nmipyr);
  if (u.connected(85)) {
    textio::skipn(u, 85);
    u.read_free_checked(85, d.nmii, d.nmiiyr);
  }
  if (s.ievt == 1 || s.isir > 0) {
    textio::skipn(u, 60);
    u.read_free_checked(60, d.nez, d.nezval2, d.npts);
  }
  if (s.iflw > 0) u.read_checked(98, kI10, d.nhk);

  if (s.irch > 0 || s.ipmp > 0) u.write(unit::listing, kNyrs, d.nyrs);
  report_dimensions(u, st);

  read_counts(u, st);

  PoolUsage usage;
  allocate_tables(st, usage);
  allocate_grid(model.grid, st, usage);
  allocate_et_inputs(model.et, st, usage);
  allocate_cu(model.cu, st, usage);
  allocate_precipitation(model.precip, st, usage);
  allocate_overlays(model.overlays, st, usage);
  allocate_rim_flux(model.rimflux, st, usage);
  allocate_wells(model.wells, st, usage);
  auto shown = [](std::int64_t n) { return static_cast<std::int32_t>(std::min<std::int64_t>(n, 2147483647)); };
  u.write(unit::listing, kUsageX, shown(usage.reals), kCapacityX);
  u.write(unit::listing, kUsageIX, shown(usage.integers), kCapacityIX);
  u.write(unit::listing, kUsageCH, shown(usage.identifiers), kCapacityCH);
}

}  // namespace varnock
