/*
 * Sizes the run's storage. alloc first reads the header counts that the M&I, ET and conductivity
 * files state about themselves, and checks each one against the file it describes. It then reports
 * the dimensions in the listing, reads the control-file counts and checks the grid size. Last, it
 * sizes every table and grid array through one shared PoolUsage tally and reports the totals
 * against fixed capacities. Any count that cannot be right ends the run through count_problem, so
 * no array is sized from a negative count or from one too large for its file.
 */
#include "control/alloc.hpp"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "control/control_file.hpp"
#include "control/driver.hpp"
#include "textio/routines.hpp"

namespace varnock {

using textio::Format;
using textio::kScreen;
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
// These two capacities, like kCapacityX, appear only in the usage report; nothing here checks a
// total against them.
constexpr std::int32_t kCapacityIX = 4200000;
constexpr std::int32_t kCapacityCH = 2400000;

// One line of the dimension report; `used` selects whether it is printed for the switches in
// force.
struct DimLine {
  const char* label;
  std::int32_t value;
  bool used;
};

// The dimension report: one line per dimension in use, between empty records.
void report_dimensions(Units& u, const RunState& st) {
  const Switches& s = st.sw;
  const Dims& d = st.dims;
  // A switch counts as on when it is positive, except that ET is on when ievt is exactly 1 or when
  // sub-irrigation is on.
  const bool rch = s.irch > 0, pmp = s.ipmp > 0, sir = s.isir > 0;
  const bool et = s.ievt == 1 || sir, flw = s.iflw > 0;
  const char* canal = "NO. OF STRUCTURES FROM CANAL FILE (NDL)               =";
  const char* irrland = "NO. OF STRUCTURES FROM IRRIGATED LAND FILE (NDA)      =";
  // The NDL and NDA labels depend on the input mode. With neither pumping nor sub-irrigation they
  // read "FOR"; with sub-irrigation NDA reads "FROM IRRIGATED LANDS FILE". Pumping alone keeps the
  // "FROM ... FILE" defaults set above.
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
  // When flowing wells are the only feature on, the whole report is the single NFW line with its
  // own blank records, e.g. iflw=1 and irch=ipmp=0 with ET off.
  if (flw && !rch && !pmp && !et) {
    u.write(lst, kOnlyNfw, d.nfw);
    return;
  }
  u.write_line(lst, "");
  for (const DimLine& l : lines)
    if (l.used) u.write(lst, kDimLine, std::string_view(l.label), l.value);
  u.write_line(lst, "");
}


// Gives the form "name (unit N)" used in every problem message, e.g. "ctl.dat (unit 15)".
std::string file_and_unit(const Units& u, int unit_no) {
  std::string s = u.name(unit_no);
  s.append(" (unit ").append(std::to_string(unit_no)).append(")");
  return s;
}

// The header counts: none may be negative, and none may ask for more
// records than its file holds. Each is checked right after its read, so the
// record named is the one that holds it.
void check_mi_header(Units& u, int unit_no, const char* wells, std::int32_t nwells, const char* years,
                     std::int32_t nyears) {
  // Both counts are measured against the same unit they were read from.
  check_count(u, unit_no, wells, nwells, unit_no, "a well record for every well");
  check_count(u, unit_no, years, nyears, unit_no, "a record for every year of a well");
}

void check_et_header(Units& u, const Dims& d) {
  const int et = unit::et_data;
  check_count(u, et, "NEZ", d.nez, et, "a name for every ET zone");
  check_count(u, et, "NPTS", d.npts, et, "a record for every point of the ET functions");
  // The product is taken in 64 bits, so e.g. 50000 zones x 50000 points gives 2.5e9 rather than
  // wrapping an int32.
  check_count(u, et, "NEZ x NPTS", static_cast<std::int64_t>(d.nez) * d.npts, et,
              "a record for every point of every zone's ET function");
}

// Grid size: no dimension is negative; NLAY layers each have an IBOUND
// header in the grid file, and files read row by row hold a record for
// every row. An array too large to address at all is refused too.
void check_grid_size(Units& u, const RunState& st) {
  const int grid = unit::grid;
  check_count(u, grid, "NLAY", st.nlay, grid, "an IBOUND header for every layer");
  // An empty `records` makes check_count test only the sign.
  check_count(u, grid, "NROW", st.nrow, grid, "");
  check_count(u, grid, "NCOL", st.ncol, grid, "");
  const Switches& s = st.sw;
  struct RowFile {
    int unit_no;
    bool read;
  };
  // These files are read row by row, but only when their switch asks for them. The loop below also
  // skips any that is not connected.
  const RowFile row_files[] = {
      {unit::recharge_zones, s.irchfac > 0},
      {unit::ground_02, surface_needed(s) && s.igr != 1},
      {unit::oro_ground, s.irch > 0 && s.ippt == 3},
  };
  for (const RowFile& f : row_files)
    if (f.read && u.connected(f.unit_no)) check_count(u, grid, "NROW", st.nrow, f.unit_no, "a record for every row");
  // The largest three-dimensional grid array (4-byte elements).
  const std::int32_t layers = std::max(st.nlay, s.iflw > 0 ? st.dims.nhk : 0);
  // The product is taken in long double so that it cannot overflow. For example, 3 layers x 1000
  // rows x 1000 columns gives 3e6 cells, or 12e6 bytes, far below the ptrdiff_t limit.
  const long double elements = static_cast<long double>(layers) * st.nrow * st.ncol;
  if (elements * 4 > static_cast<long double>(std::numeric_limits<std::ptrdiff_t>::max())) {
    std::string value = "NLAY = ";
    value.append(std::to_string(st.nlay)).append(", NROW = ").append(std::to_string(st.nrow));
    value.append(", NCOL = ").append(std::to_string(st.ncol));
    count_problem(u, grid, value, "a grid array of that many cells cannot be addressed");
  }
}

}  // namespace

// The record number is the unit's current one, so callers must check a count right after reading
// it and before reading further.
void count_problem(Units& u, int unit_no, std::string_view value, std::string_view why) {
  std::string where = "  Varnock; Problem in file ";
  where.append(file_and_unit(u, unit_no)).append(", record ").append(std::to_string(u.record_number(unit_no)));
  where.append(": ").append(value);
  std::string because = "           ";
  because.append(why);
  for (const int to : {kScreen, unit::log}) {
    u.write_line(to, where);
    u.write_line(to, because);
  }
  driver_stop(u);
}

std::uint64_t input_bytes(const Units& u, int unit_no) {
  std::error_code ec;
  const std::uintmax_t n = std::filesystem::file_size(u.name(unit_no), ec);
  // A failed size lookup returns the largest value, so the byte test in check_count always passes
  // for that file.
  return ec ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(n);
}

// Each record takes at least one byte, so the size of file `in` in bytes bounds the number of
// records it can hold. For example, n=500 against a 300-byte file fails.
void check_count(Units& u, int unit_no, std::string_view field, std::int64_t n, int in, std::string_view records) {
  std::string value(field);
  value.append(" = ").append(std::to_string(n));
  if (n < 0) count_problem(u, unit_no, value, "a count cannot be negative");
  // Only the sign is checked when no record description is given.
  if (records.empty()) return;
  const std::uint64_t bytes = input_bytes(u, in);
  // n is never negative here because count_problem does not return, so the unsigned cast keeps its
  // value.
  if (static_cast<std::uint64_t>(n) <= bytes) return;
  std::string why = "the file";
  // The message names the other file only when the records are counted in a file other than the
  // one the count was read from.
  if (in != unit_no) why = std::string("file ").append(file_and_unit(u, in));
  why.append(" has ").append(records).append(", and its ").append(std::to_string(bytes));
  why.append(" bytes cannot hold that many");
  count_problem(u, unit_no, value, why);
}

void alloc(Units& u, RunState& st, InputModel& model) {
  const Switches& s = st.sw;
  Dims& d = st.dims;
  u.write(unit::check, kAllocHeading);

  // Header counts of the files that state them.
  // The M&I tables are held only when pumping is on.
  textio::skipn(u, 80);
  // NMIP and NMIPYR are always read from unit 80, but they are checked only when pumping is on.
  u.read_free_checked(80, d.nmip, d.nmipyr);
  if (s.ipmp > 0) check_mi_header(u, unit::mi_pumping, "NMIP", d.nmip, "the years of M&I pumping", d.nmipyr);
  // The injection file is optional; its counts are read only when unit 85 is connected.
  if (u.connected(85)) {
    textio::skipn(u, 85);
    u.read_free_checked(85, d.nmii, d.nmiiyr);
    if (s.ipmp > 0) check_mi_header(u, unit::mi_injection, "NMII", d.nmii, "the years of M&I injection", d.nmiiyr);
  }
  if (s.ievt == 1 || s.isir > 0) {
    textio::skipn(u, 60);
    u.read_free_checked(60, d.nez, d.nezval2, d.npts);
    check_et_header(u, d);
  }
  if (s.iflw > 0) {
    // NHK is read with the fixed I10 layout; unit 98 and unit::conductivity are passed separately
    // to the read and to the check.
    u.read_checked(98, kI10, d.nhk);
    check_count(u, unit::conductivity, "NHK", d.nhk, unit::conductivity, "a header for every conductivity layer");
    // The count record of the flowing-well file was the last one read there.
    check_count(u, unit::flowing_wells, "NFW", d.nfw, unit::flowing_wells, "a record for every flowing well");
  }

  if (s.irch > 0 || s.ipmp > 0) u.write(unit::listing, kNyrs, d.nyrs);
  // The report runs before read_counts, so it shows the dimensions already held in st.dims, not
  // the control-file counts read next.
  report_dimensions(u, st);

  // read_counts fills NSP and the table counts that allocate_tables needs, so it must run before
  // the allocation calls below.
  read_counts(u, st);
  check_grid_size(u, st);

  // Each allocate_* call adds its arrays to this one tally, split into reals, integers and
  // identifiers, which feeds the three usage lines.
  PoolUsage usage;
  allocate_tables(st, usage);
  allocate_grid(model.grid, st, usage);
  allocate_et_inputs(model.et, st, usage);
  allocate_cu(model.cu, st, usage);
  allocate_precipitation(model.precip, st, usage);
  allocate_overlays(model.overlays, st, usage);
  allocate_rim_flux(model.rimflux, st, usage);
  allocate_wells(model.wells, st, usage);
  // The I15 fields take an int32, so totals are clamped to 2147483647; a tally of 3e9 prints as
  // 2147483647.
  auto shown = [](std::int64_t n) { return static_cast<std::int32_t>(std::min<std::int64_t>(n, 2147483647)); };
  u.write(unit::listing, kUsageX, shown(usage.reals), kCapacityX);
  u.write(unit::listing, kUsageIX, shown(usage.integers), kCapacityIX);
  u.write(unit::listing, kUsageCH, shown(usage.identifiers), kCapacityCH);
}

}  // namespace varnock
