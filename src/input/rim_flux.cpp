/*
 * Reads four optional inputs into RimFluxInputs after allocate_rim_flux has sized its fixed
 * tables: monthly rim inflow per zone, the cells of each rim area, the boundary-flux cells whose
 * direction the control file names, and surface-water returns summed per station and simulation
 * month. The *_wanted predicates decide which readers run. Unreadable or out-of-grid input stops
 * the run through the read_problem family. The year-based readers end with chktime over the
 * smallest and largest years seen.
 */
#include "input/rim_flux.hpp"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "textio/routines.hpp"
#include "input/read_problem.hpp"
#include "input/value_problem.hpp"
#include "textio/stop.hpp"

namespace varnock {

using textio::Format;
using textio::FString;
using textio::kScreen;
using textio::ReadStatus;
using textio::Units;

namespace {

const Format kRimBanner{"(/,/,50('-'),/,' RIM INFLOW DATA',/,' VALUES ARE IN ACRE-FEET',/,50('-'))"};
const Format kSeeRimflow{"(/,'     SEE RIMFLOW.OUT FILE')"};
const Format kRimCheck{"(/,'  Read; READING RIM INFLOW RECHARGE DATA')"};
const Format kRimZoneId{"(40X,A20)"};
const Format kRimZoneHeading{
    "(/,5X,'RIM INFLOW ZONE',3X,A20,/,1X,' YEAR       JAN','      FEB','      MAR      APR      MAY      JUN      "
    "JUL','      AUG      SEP      OCT      NOV      DEC')"};
const Format kRimText{"(A72)"};
// A year in the first ten columns, then twelve monthly values; the year goes to RIMDAT slot 1 and
// the months to slots 2 to 13.
const Format kRimYear{"(I10,12F10.0)"};
const Format kRimYearEcho{"(I6,2X,12F9.2)"};

const Format kAreaBanner{"(/,/,50('-'),/,' RIM INFLOW AREA DATA',/,50('-'),/)"};
const Format kSeeRimarea{"('     SEE RIMAREA.OUT')"};
const Format kAreaCheck{"(/,'  Read; READING RIM INFLOW AREA GIS DATA')"};
const Format kAreaHeader{"(A20,I4,2F12.0)"};
const Format kAreaCell{"(3I12,2F12.0)"};
const Format kAreaHeading{"(/,'    RIM AREA ID',8X,'SEQ NO.  NO. CELLS  TOT ACRES    ','TOTAC*FAC')"};
const Format kAreaEcho{"(2X,A20,I5,I11,2X,2F12.2,/)"};
const Format kAreaCellHeading{"(2X,' LAYER  ROW  COLUMN    AREA     FACTOR')"};
const Format kAreaCellEcho{"(3I6,1X,2F10.2)"};

const Format kBoundaryRecord{"(3I10,2F10.0,A10)"};
const Format kBoundaryNote{
    "(' Note some cells may not be used because a ',/,'    generic input file is provided that has data',/,'    "
    "for general heads (e.g. South Boundary).',/,'    Varnock only uses data for directions described',/,'    in "
    "the boundary (*.ghb) file that match',/,'    directions in the control (*.ctl) file')"};

const Format kReturnRecord{"(I4,1X,A12,12F8.0,F13.0)"};
const Format kReturnSummary{
    "('    GetStateM; Successfuly read ',I5,' unique stations',/,'    GetStateM; Average flow = ',F10.0)"};

constexpr std::int32_t kRimHeaderRecords = 8;
// Boundary records with this direction are dropped without a log warning.
const FString<10> kNotApplicable{"N/A"};
// Surface-water returns are scaled by this factor (applied only when it is
// meaningfully positive).
constexpr float kReturnScale = 1.0f;
constexpr float kReturnScaleMin = 0.00001f;

// A rim inflow file too short for NRIMY years is the usual cause.
[[noreturn]] void rim_inflow_problem(Units& u) {
  // The log line names the Rim Inflow file, the screen line only the unit; stopped_in_read then
  // adds the last input note and the closing lines.
  static constexpr std::string_view kRemember = "  Remember *.ctl reads the number of years";
  u.print(unit::log, "  Read; Problem reading Rim Inflow file ", unit::rim_inflow, kRemember);
  u.print(kScreen, "  Read; Problem reading file ", unit::rim_inflow, kRemember);
  stopped_in_read(u);
}

// A view of the twelve months of zone z, year y: it starts at slot 2 and steps by the array's
// third-index stride, so reads and echoes work on RIMDAT in place.
template <class T>
textio::Strided<T> months_of(Array3<T>& a, std::int32_t z, std::int32_t y) {
  return {&a(z, y, 2), 12, a.stride(3)};
}

}  // namespace

// RACEL gets depth 0 here and its real depth in read_rim_areas, so its share is tallied as five
// reals per NRZCEL cell, a negative NRZCEL counting as 0. Boundary cells and returns are reset to
// empty, since their sizes come from their files.
void allocate_rim_flux(RimFluxInputs& d, const RunState& st, PoolUsage& usage) {
  const Dims& n = st.dims;
  d.rim.rimid.resize(n.nrima);
  d.rim.rimdat.resize(n.nrima, n.nrimy, 13);
  d.areas.nrz = n.nrz;
  d.areas.raid.resize(n.nrz);
  d.areas.ratot.resize(4, n.nrz);
  d.areas.racel.resize(5, 0, n.nrz);
  d.boundary = {};
  d.returns = {};

  usage.add(d.rim.rimid);
  usage.add(d.rim.rimdat);
  usage.add(d.areas.raid);
  usage.add(d.areas.ratot);
  usage.reals += 5 * static_cast<std::int64_t>(std::max(n.nrzcel, 0));
}

bool rim_inflow_wanted(const RunState& st, const Units& u) { return st.sw.irch > 0 && u.connected(unit::rim_inflow); }

bool rim_areas_wanted(const RunState& st, const Units& u) { return st.sw.irch > 0 && u.connected(unit::rim_area); }

bool boundary_flux_wanted(const Switches& s) { return s.ibflx > 0; }

bool sw_returns_wanted(const Switches& s) { return s.ippt == 3 && s.isw2gw == 1; }

// The shift covers at most min(n, len) characters, a negative n counting as 0. Example with n 10:
// "  NORTH   " has two leading blanks, is shifted to "NORTH   " and its last two places blanked,
// giving "NORTH" and five blanks; textio::cutdbl then finishes the name.
void trimname(int n, char* text, std::size_t len) {
  const std::size_t limit = std::min(static_cast<std::size_t>(std::max(n, 0)), len);
  std::size_t lead = 0;
  while (lead < limit && text[lead] == ' ') ++lead;
  if (lead > 0) {
    std::copy(text + lead, text + limit, text);
    std::fill(text + (limit - lead), text + limit, ' ');
  }
  textio::cutdbl(n, text, len);
}

// Rewinds unit 50 and applies textio::skipn before the zone blocks. first and last start at 9999
// and 0 so the first year record sets both; with no zones or no years, chktime receives those
// starting values.
void read_rim_inflow(Units& u, const RunState& st, RimInflowData& d) {
  const bool echo = st.sw.iprin > 0;
  u.write(unit::listing, kRimBanner);
  if (echo) {
    u.write(unit::rim_inflow_echo, kRimBanner);
    u.write(unit::listing, kSeeRimflow);
  }
  u.write(unit::check, kRimCheck);
  for (const int to : {kScreen, unit::log}) u.write_line(to, "  Read; Reading Rim Inflow Data (50)");
  u.rewind(unit::rim_inflow);
  textio::skipn(u, unit::rim_inflow);

  const std::int32_t nrima = d.rimdat.extent(0), nrimy = d.rimdat.extent(1);
  std::int32_t first = 9999, last = 0;
  FString<72> text;
  for (std::int32_t z = 1; z <= nrima; ++z) {
    u.read_checked(unit::rim_inflow, kRimZoneId, d.rimid(z));
    if (echo) u.write(unit::rim_inflow_echo, kRimZoneHeading, d.rimid(z));
    for (std::int32_t k = 0; k < kRimHeaderRecords; ++k) u.read_checked(unit::rim_inflow, kRimText, text);
    for (std::int32_t y = 1; y <= nrimy; ++y) {
      std::int32_t year = 0;
      auto months = months_of(d.rimdat, z, y);
      // Any status other than ok stops the run with the reminder about the year count.
      if (u.read(unit::rim_inflow, kRimYear, year, months) != ReadStatus::ok) rim_inflow_problem(u);
      d.rimdat(z, y, 1) = static_cast<float>(year);
      first = std::min(first, year);
      last = std::max(last, year);
      if (echo)
        u.write(unit::rim_inflow_echo, kRimYearEcho, year, textio::Strided<const float>{months.ptr, 12, months.stride});
    }
  }
  textio::chktime(u, unit::log, st.ctl.iyrbeg, st.ctl.iyrend, first, last, "Rim_Inflow");
}

// Rewinds unit 45 and passes over nhdrma records, stopping the run if the file ends first.
void read_rim_areas(Units& u, const RunState& st, RimAreaData& d) {
  const bool echo = st.sw.iprin > 0;
  u.write(unit::listing, kAreaBanner);
  if (echo) {
    u.write(unit::rim_area_echo, kAreaBanner);
    u.write(unit::listing, kSeeRimarea);
  }
  u.write(unit::check, kAreaCheck);
  for (const int to : {kScreen, unit::log}) u.write_line(to, "  Read; Reading Rim Inflow GIS Data (45)");
  u.rewind(unit::rim_area);
  std::string_view rec;
  for (std::int32_t k = 0; k < st.dims.nhdrma; ++k)
    if (!u.next_record(unit::rim_area, rec)) read_problem(u, unit::rim_area);

  // The cells are gathered first: RACEL is as deep as the largest area.
  struct CellRecord {
    std::int32_t lay, row, col;
    float area, factor;
  };
  std::vector<CellRecord> cells;
  // Offsets into cells: area r owns cells[start[r-1], start[r]). Areas of 3, 0 and 2 cells give
  // start 0, 3, 3, 5 and a deepest of 3.
  std::vector<std::size_t> start(static_cast<std::size_t>(d.nrz) + 1, 0);
  std::int32_t deepest = 0;
  for (std::int32_t r = 1; r <= d.nrz; ++r) {
    std::int32_t n = 0;
    float acres = 0.0f, weighted = 0.0f;
    if (u.read(unit::rim_area, kAreaHeader, d.raid(r), n, acres, weighted) != ReadStatus::ok)
      read_problem(u, unit::rim_area);
    // Slot 1 holds the sequence number r, not a value from the file; slots 2 to 4 keep the file's
    // count and totals unchecked against the cells.
    d.ratot(1, r) = static_cast<float>(r);
    d.ratot(2, r) = static_cast<float>(n);
    d.ratot(3, r) = acres;
    d.ratot(4, r) = weighted;
    if (echo) {
      u.write(unit::rim_area_echo, kAreaHeading);
      u.write(unit::rim_area_echo, kAreaEcho, d.raid(r), r, n, acres, weighted);
      u.write(unit::rim_area_echo, kAreaCellHeading);
    }
    // A count of 0 or less reads no cell records and leaves the area empty.
    for (std::int32_t c = 1; c <= n; ++c) {
      CellRecord cr{};
      if (u.read(unit::rim_area, kAreaCell, cr.lay, cr.row, cr.col, cr.area, cr.factor) != ReadStatus::ok)
        read_problem(u, unit::rim_area);
      check_cell(u, st, unit::rim_area, cr.lay, cr.row, cr.col);
      if (echo) u.write(unit::rim_area_echo, kAreaCellEcho, cr.lay, cr.row, cr.col, cr.area, cr.factor);
      cells.push_back(cr);
    }
    deepest = std::max(deepest, n);
    start[static_cast<std::size_t>(r)] = cells.size();
  }

  // Areas with fewer cells than the deepest fill only their leading columns of RACEL.
  d.racel.resize(5, deepest, d.nrz);
  for (std::int32_t r = 1; r <= d.nrz; ++r) {
    const std::size_t from = start[static_cast<std::size_t>(r - 1)], to = start[static_cast<std::size_t>(r)];
    for (std::size_t k = from; k < to; ++k) {
      const CellRecord& cr = cells[k];
      const auto c = static_cast<std::int32_t>(k - from) + 1;
      d.racel(1, c, r) = static_cast<float>(cr.lay);
      d.racel(2, c, r) = static_cast<float>(cr.row);
      d.racel(3, c, r) = static_cast<float>(cr.col);
      d.racel(4, c, r) = cr.area;
      d.racel(5, c, r) = cr.factor;
    }
  }
}

// Passes over a header with skipn and reads the record count, then passes over a second header and
// reads one more value before the records. A negative count, or one above kMaxBoundaryRecords,
// stops the run before any record is read.
void read_boundary_flux(Units& u, const RunState& st, BoundaryCells& d) {
  constexpr int in = unit::boundary_flux;
  const auto fail = [&] { read_problem(u, in); };
  u.write_line(unit::log, "  Read; Reading Boundary Flux Data");
  textio::skipn(u, in);
  std::int32_t records = 0, second = 0;
  if (u.read_free(in, records, second) != ReadStatus::ok) fail();
  if (records < 0) {
    std::string what = "boundary records ";
    what.append(std::to_string(records)).append("; a count cannot be negative");
    value_problem(u, in, what);
  }
  if (records > kMaxBoundaryRecords) {
    u.print(unit::log, "  Read; Problem with boundary flux dimension, need ", records);
    stopped_in_read(u);
  }
  textio::skipn(u, in);
  std::int32_t itmp = 0;
  if (u.read_free(in, itmp) != ReadStatus::ok) fail();

  // The control file's direction names; blank ones name no region.
  std::vector<FString<10>> dirs;
  // Bounded by both NBFREG (negative counts as 0) and the length of BFDIR, so a larger NBFREG
  // cannot index past the names.
  const auto nreg = std::min<std::size_t>(static_cast<std::size_t>(std::max(st.ctl.nbfreg, 0)), st.ctl.bfdir.size());
  for (std::size_t r = 0; r < nreg; ++r)
    if (!st.ctl.bfdir[r].blank()) dirs.push_back(st.ctl.bfdir[r]);

  const std::int32_t n = std::max(records, 0);
  std::vector<std::int32_t> lay(static_cast<std::size_t>(n)), row(lay.size()), col(lay.size());
  std::vector<float> val(lay.size()), cond(lay.size());
  std::vector<FString<10>> dir(lay.size());
  std::size_t kept = 0;
  for (std::int32_t k = 1; k <= n; ++k) {
    std::int32_t l = 0, i = 0, j = 0;
    float v = 0.0f, c = 0.0f;
    FString<10> name;
    if (u.read(in, kBoundaryRecord, l, i, j, v, c, name) != ReadStatus::ok) fail();
    trimname(10, name.data(), name.size());
    if (std::find(dirs.begin(), dirs.end(), name) != dirs.end()) {
      // A layer of 0 or less is kept (the cell is not counted); any other
      // place must be a cell of the grid.
      if (l > st.nlay || i < 1 || i > st.nrow || j < 1 || j > st.ncol) check_cell(u, st, in, l, i, j);
      lay[kept] = l;
      row[kept] = i;
      col[kept] = j;
      val[kept] = v;
      cond[kept] = c;
      dir[kept] = name;
      ++kept;
    } else if (!(name == kNotApplicable)) {
      u.print(unit::log, "  Read; Warning flux not found for ", name);
    }
  }

  const auto nkept = static_cast<std::int32_t>(kept);
  u.print(unit::log, "   Read; # of Boundary cells used = ", nkept, " of ", records);
  if (nkept != records) u.write(unit::log, kBoundaryNote);
  // The tables are sized to the kept count and filled in file order from the buffers.
  d.mxbnd = nkept;
  d.bflay.resize(nkept);
  d.bfrow.resize(nkept);
  d.bfcol.resize(nkept);
  d.bfval.resize(nkept);
  d.bfcond.resize(nkept);
  d.bfcdir.resize(nkept);
  for (std::int32_t k = 1; k <= nkept; ++k) {
    const auto s = static_cast<std::size_t>(k - 1);
    d.bflay(k) = lay[s];
    d.bfrow(k) = row[s];
    d.bfcol(k) = col[s];
    d.bfval(k) = val[s];
    d.bfcond(k) = cond[s];
    d.bfcdir(k) = dir[s];
  }
}

// GetStateM: the station records of the run's years, summed per station and
// simulation month. GetIdSub's table (append when absent) is a hash map here;
// the table never holds an ID twice, so first and last match are the same.
void read_sw_returns(Units& u, const RunState& st, SwReturns& d) {
  constexpr int in = unit::sw_returns;
  const std::int32_t iyrbeg = st.ctl.iyrbeg, iyrend = st.ctl.iyrend;
  // Reversed years give 0: IYRBEG 2000 and IYREND 2002 give 3 years and 36 months, IYRBEG 2003
  // with IYREND 2002 gives 0.
  const std::int32_t nyears = std::max(iyrend - iyrbeg + 1, 0);
  const std::size_t nmonths = static_cast<std::size_t>(nyears) * 12;

  u.print(unit::log, " Read; Reading SW return to GW isw2gw = ", st.sw.isw2gw);
  textio::skipn(u, in);
  std::string_view rec;
  // The loop runs only when a record follows the skipped header; with none, no station is kept and
  // the summary reports 0.
  const bool any = u.next_record(in, rec);

  std::vector<FString<12>> ids;
  std::unordered_map<std::string, std::int32_t> index;
  std::vector<float> months;  // station-major while the stations grow
  std::int32_t first = 9999, last = 0;
  std::int32_t iy = 0, kept_year = 0;  // simulation year and calendar year of the last kept record
  float total = 0.0f;
  while (any) {
    std::int32_t year = 0;
    FString<12> id;
    float v[12] = {};
    float annual = 0.0f;
    // Any status other than ok ends the loop without a message.
    if (u.read(in, kReturnRecord, year, id, std::span<float>(v), annual) != ReadStatus::ok) break;
    // first and last cover every record read, including years before the run and the first year
    // after it, so chktime sees the file's span.
    first = std::min(first, year);
    last = std::max(last, year);
    if (year < iyrbeg) continue;
    if (year > iyrend) break;
    if (year != kept_year) {
      // Each new year takes the next twelve months, so a year that goes back
      // would land in the wrong months (or past the run's last month).
      if (iy > 0 && year < kept_year) {
        const std::string msg = "  GetStateM; Problem years not in ascending order in file " + std::to_string(in) +
                                ", record " + std::to_string(u.record_number(in)) + ": year " + std::to_string(year) +
                                " after " + std::to_string(kept_year);
        for (const int to : {unit::log, kScreen}) u.write_line(to, msg);
        stopped_in_read(u);
      }
      // iy counts the distinct years kept, in order; since they rise and stay within the run, iy
      // never exceeds nyears.
      ++iy;
      kept_year = year;
    }
    if (kReturnScale > kReturnScaleMin)
      for (float& x : v) x = x * kReturnScale;

    // A new ID takes the next index and adds nmonths zeroed months to the station-major buffer; a
    // repeated ID in the same year adds onto its months.
    const auto [it, added] = index.try_emplace(std::string(id.view()), static_cast<std::int32_t>(ids.size()));
    if (added) {
      ids.push_back(id);
      months.resize(months.size() + nmonths, 0.0f);
    }
    // Station index times nmonths plus (iy-1)*12: the second station in the second year of a
    // three-year run starts at 36 + 12 = 48.
    float* m = months.data() + static_cast<std::size_t>(it->second) * nmonths + static_cast<std::size_t>(iy - 1) * 12;
    float sum = 0.0f;
    for (int k = 0; k < 12; ++k) {
      m[k] = m[k] + v[k];
      sum = sum + v[k];
    }
    total = total + sum;
  }

  d.nswst = static_cast<std::int32_t>(ids.size());
  d.swstid.resize(d.nswst);
  d.sw2gwm.resize(d.nswst, static_cast<std::int32_t>(nmonths));
  for (std::int32_t s = 1; s <= d.nswst; ++s) {
    d.swstid(s) = ids[static_cast<std::size_t>(s - 1)];
    const float* m = months.data() + static_cast<std::size_t>(s - 1) * nmonths;
    for (std::size_t k = 0; k < nmonths; ++k) d.sw2gwm(s, static_cast<std::int32_t>(k) + 1) = m[k];
  }
  // The summary's average is the yearly total over all stations together; a run of 0 years reports
  // 0.
  const float average = nyears > 0 ? total / static_cast<float>(nyears) : 0.0f;
  u.write(unit::log, kReturnSummary, d.nswst, average);
  textio::chktime(u, unit::log, iyrbeg, iyrend, first, last, "SwReturn to GW");
}

}  // namespace varnock
