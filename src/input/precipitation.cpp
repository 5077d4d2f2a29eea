/*
 * Reads the precipitation inputs of the method that Ippt selects: zones with their cells,
 * county/HUC monthly tables, kriged monthly grids, sand-dune cells, the orographic ground, land,
 * weight and station files, and the period check of the adjusted kriged grids.
 * allocate_precipitation sizes the fixed tables first. The readers then fill them, skipping each
 * file's header records and echoing to the listing and, when Iprin > 0, to the echo units. Year
 * bounds start at 9999 and 0, are narrowed by each record read, and go to chktime. readppt3 must
 * run before finish_orographic, which checks the period and sets the cell area.
 */
#include "input/precipitation.hpp"

#include <algorithm>
#include <span>
#include <string>

#include "input/read_problem.hpp"
#include "input/value_problem.hpp"
#include "textio/routines.hpp"
#include "textio/stop.hpp"

namespace varnock {

using textio::Format;
using textio::FString;
using textio::kScreen;
using textio::ReadStatus;
using textio::Units;

namespace {

// Zones, unit 16.
const Format kZoneBanner{
    "(/,/,50('-'),/,' COUNTY/HUC/VEG CODE GIS DATA FOR',' PRECIPITATION RECHARGE',/,' AREA IS IN ACRES',/,50('-'))"};
const Format kSeeGisprch{"(/,'     SEE GISPRCH.OUT')"};
const Format kZoneCheck{"(/,'  Read; READING GIS PRECIPITATION DATA')"};
// A zone header fills huc, county and veg in that order, then the cell count, the acres and the
// weighted acres.
const Format kZoneHeader{"(A8,A3,A12,1X,I12,2F12.0)"};
// The 12X skips twelve columns between the layer and the row of each cell record.
const Format kZoneCell{"(I12,12X,2I12,2F12.0)"};
const Format kZoneHeading{"(/,'   HUC    CNTY ABBR. VEG. CODE  ','   NO. CELLS   TOTAL AREA   AREA*FACTOR')"};
const Format kZoneEcho{"(3A12,I4,4X,F10.2,4X,F10.2)"};
const Format kCellHeading{"(7X,'LAYER',5X,'ROW',6X,'COLUMN',4X,'AREA',5X,'FACTOR')"};
const Format kCellEcho{"(3I10,2F10.2)"};

// County/HUC records, units 17 and 18.
const Format kPptBanner{
    "(/,/,50('-'),/,' PRECIPITATION RECHARGE Via County Huc',/,' PRECIPITATION RECHARGE IS IN IN/MON',/,50('-'))"};
const Format kSeePrcprch{"(/,'     SEE PRCPRCH.OUT')"};
const Format kIrrTitle{"('  PRECIPITATION RECHARGE ON IRRIGATED LANDS')"};
const Format kIrrCheck{"(/,'  Read; READING PRECIPITATION FOR IRRIGATED LANDS ')"};
const Format kNonTitle{"(/,'  PRECIPITATION RECHARGE ON NON-IRRIGATED LANDS')"};
const Format kNonCheck{"(/,'  Read; READING PRECIPITATION DATA FOR ','NON-IRRIGATED LANDS')"};
// The year is followed by six skipped columns, the county name, the HUC and twelve monthly depths.
const Format kPptRecord{"(I4,6X,A10,A8,12F10.0)"};
const Format kIrrHeading{
    "(/,'  YEAR  COUNTY             HUC','    JAN    FEB    MAR    APR    MAY    JUN','    JUL    AUG    SEP    OCT  "
    "  NOV    DEC')"};
const Format kNonHeading{
    "(/,'  YEAR  COUNTY        HUC','    JAN    FEB    MAR    APR','    MAY    JUN    JUL    AUG    SEP    OCT    "
    "NOV    DEC')"};
const Format kPptEcho{"(2X,I4,2X,A10,2X,A8,12F7.4)"};

// Sand dunes, orographic method, adjusted kriged grids.
const Format kSandProblem{
    "('  ReadSand; problem reading file ',I5,' no special precipitation cell (Sand Dunes) data provided')"};
const Format kGroundProblem{
    "('  ReadPpt3; problem reading file ',I5,' no ground elevation for Orographic ppt data provided')"};
const Format kStationNames{"(7X,20A10)"};
// The year sits in columns 5 to 8; the station values follow in six-column fields.
const Format kStationRecord{"(4X,I4,999F6.2)"};
const Format kPluvix{"('/Pluvix used for precipitation-based recharge.',' Reading in POR data')"};
const Format kPluvixBegins{
    "('## Error in ReadPpt4 - Krigged precipitation data',' begins in: ',I4,/,'##                   - Simulation POR "
    "begins in:','            ',I4)"};
const Format kPluvixEnds{
    "('## Error in ReadPpt4 - Krigged precipitation data',' ends in:   ',I4,/,'##                   - Varnock POR "
    "ends in:','                  ',I4)"};

// Year bounds before any record is seen: any real year replaces them.
constexpr std::int32_t kNoFirstYear = 9999;
constexpr std::int32_t kNoLastYear = 0;

// Clamps zero or negative counts to 0, so a negative dimension gives an empty size rather than a
// huge unsigned one.
std::size_t sz(std::int32_t n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

// Skips n records of `unit`; a file that ends first is a read problem.
void skip_records(Units& u, int unit_no, std::int32_t n) {
  std::string_view rec;
  for (std::int32_t k = 0; k < n; ++k)
    if (!u.next_record(unit_no, rec)) read_problem(u, unit_no);
}

// a(i, 1..n2): one row of a two-dimensional array.
textio::Strided<float> row_of(Array2<float>& a, std::int32_t i) {
  // An empty array gives a zero-length view, so no offset is taken from its data pointer.
  if (a.size() == 0) return {a.data(), 0, 1};
  // With the first index fastest, row i starts i-1 elements in, has one element per column (the
  // second extent), and steps by stride(2) from column to column.
  return {a.data() + (i - 1), static_cast<std::size_t>(a.extent(1)), a.stride(2)};
}

// a(i, 1..n2, p): one row of plane p of a three-dimensional array.
textio::Strided<float> row_of(Array3<float>& a, std::int32_t i, std::int32_t p) {
  if (a.size() == 0) return {a.data(), 0, 1};
  // Plane p starts (p-1) third-dimension strides in; within it, row i is laid out as in the
  // two-dimensional case.
  return {a.data() + (i - 1) + (p - 1) * a.stride(3), static_cast<std::size_t>(a.extent(1)), a.stride(2)};
}

// Writes to both the log and the screen before stopping; being noreturn, it lets callers go on as
// if the read had succeeded.
[[noreturn]] void stopped_in_readppt3(Units& u) {
  for (const int to : {unit::log, kScreen}) u.print(to, "  Stopped in ReadPpt3, see *.log");
  stop_run();
}

// The records of one county/HUC file: ids (2, n) and data (13, n).
struct PptFile {
  // Besides naming the unit, unit_no picks the branch: only the irrigated file writes the banner
  // and its own screen line.
  int unit_no;
  std::int32_t nrec, nhd;
  const Format& title;
  const Format& check;
  const Format& heading;
  const char* what;       // "Irr. Land (17)" / "Non-Irrigated (18)"
  const char* file_type;  // for ChkTime
};

// Fills column n of id with the county name and HUC, and column n of dat with the year followed by
// January to December.
void read_ppt_file(Units& u, const RunState& st, const PptFile& f, Array2<FString<12>>& id, Array2<float>& dat) {
  const bool echo = st.sw.iprin > 0;
  // The banner is written once, with the irrigated file, because read_county_huc_ppt reads that
  // file before the non-irrigated one.
  const bool irrigated = f.unit_no == unit::ppt_irrigated;
  if (irrigated) {
    u.write(unit::listing, kPptBanner);
    if (echo) {
      u.write(unit::ppt_echo, kPptBanner);
      u.write(unit::listing, kSeePrcprch);
    }
  }
  if (echo) u.write(unit::ppt_echo, f.title);
  u.write(unit::check, f.check);
  if (irrigated) {
    u.write_line(kScreen, "  Read; Reading PPt GIS Data for Irr. Land (17)");
  } else {
    u.print(kScreen, " Reading PPt GIS Data for ", f.what);
  }
  u.print(unit::log, "  Read; Reading PPt GIS Data for ", f.what);

  // Rewinding before the header skip means each call starts from the file's first record, however
  // far the unit was read before.
  u.rewind(f.unit_no);
  skip_records(u, f.unit_no, f.nhd);
  std::int32_t first = kNoFirstYear, last = kNoLastYear;
  std::array<float, 12> v{};
  for (std::int32_t n = 1; n <= f.nrec; ++n) {
    std::int32_t year = 0;
    if (u.read(f.unit_no, kPptRecord, year, id(1, n), id(2, n), std::span<float>(v)) != ReadStatus::ok)
      read_problem(u, f.unit_no);
    // The year is stored as a float in row 1 and the months in rows 2 to 13; for a 1990 record
    // with January 0.5, dat(1,n) = 1990 and dat(2,n) = 0.5.
    dat(1, n) = static_cast<float>(year);
    for (std::int32_t m = 1; m <= 12; ++m) dat(m + 1, n) = v[static_cast<std::size_t>(m - 1)];
    // With nrec = 0 the bounds stay at 9999 and 0 when they reach chktime.
    first = std::min(first, year);
    last = std::max(last, year);
  }
  if (echo) {
    u.write(unit::ppt_echo, f.heading);
    for (std::int32_t n = 1; n <= f.nrec; ++n) {
      const auto year = static_cast<std::int32_t>(dat(1, n));
      // The twelve monthly values of a record are contiguous from dat(2,n), so a step-1 view of
      // length 12 covers them.
      u.write(unit::ppt_echo, kPptEcho, year, id(1, n), id(2, n), textio::strided(&dat(2, n), 12, 1));
    }
  }
  textio::chktime(u, unit::log, st.ctl.iyrbeg, st.ctl.iyrend, first, last, f.file_type);
}

// The elevation function of the orographic weights.
float elevation_factor(const std::array<float, 3>& c, float z) { return (c[2] * z + c[1]) * z + c[0]; }

}  // namespace

bool precip_zones_wanted(const Switches& s) { return s.irch > 0 && (s.ippt == 1 || s.ippt == 2); }

void allocate_precipitation(PrecipInputs& d, const RunState& st, PoolUsage& usage) {
  const Switches& s = st.sw;
  // Without recharge nothing is sized. The kriged grids and the sand cells are sized by their
  // readers, not here.
  if (s.irch <= 0) return;
  if (precip_zones_wanted(s)) {
    PrecipZones& z = d.zones;
    z.nch = st.dims.nch;
    z.npcl = st.dims.npcl;
    z.pzname.resize(3, z.nch);
    z.pztot.resize(3, z.nch);
    z.pzirr.resize(z.nch);
    z.pzcel.resize(5, z.npcl);
    usage.add(z.pzname);
    usage.add(z.pztot);
    usage.add(z.pzirr);
    usage.add(z.pzcel);
  }
  if (s.ippt == 1) {
    CountyHucPpt& p = d.countyhuc;
    p.ppiid.resize(2, st.dims.npi);
    p.ppnid.resize(2, st.dims.npn);
    p.ppidat.resize(13, st.dims.npi);
    p.ppndat.resize(13, st.dims.npn);
    usage.add(p.ppiid);
    usage.add(p.ppnid);
    usage.add(p.ppidat);
    usage.add(p.ppndat);
  }
  if (s.ippt == 3) {
    OrographicPpt& o = d.oro;
    o.orgse.resize(st.nrow, st.ncol);
    // Three planes: irrigated, non-irrigated and the blend that readppt3 computes.
    o.orland.resize(st.nrow, st.ncol, 3);
    usage.add(o.orgse);
    usage.add(o.orland);
  }
}

void read_precip_zones(Units& u, const RunState& st, PrecipZones& z) {
  const bool echo = st.sw.iprin > 0;
  constexpr int in = unit::precip_zones;
  u.write(unit::listing, kZoneBanner);
  if (echo) {
    u.write(unit::precip_zones_echo, kZoneBanner);
    u.write(unit::listing, kSeeGisprch);
  }
  u.write(unit::check, kZoneCheck);
  u.rewind(in);
  for (const int to : {kScreen, unit::log}) u.print(to, "  Read; Reading Precipitation GIS Data ", "by County Huc (16)");
  // The skip follows the rewind, so the nhdpcp headers are counted from the file's start.
  skip_records(u, in, st.dims.nhdpcp);

  const ControlTables& c = st.ctl;
  if (echo) u.write(unit::precip_zones_echo, kZoneHeading);
  // Cells of all zones go into one pzcel table, zone after zone. Zone e's cells are found only by
  // summing the counts in pztot(1, ...) of the zones before it.
  std::int32_t next = 0;  // cells stored so far
  for (std::int32_t e = 1; e <= z.nch; ++e) {
    FString<12> huc, county, veg;
    std::int32_t ncell = 0;
    float area = 0.0f, weighted = 0.0f;
    if (u.read(in, kZoneHeader, huc, county, veg, ncell, area, weighted) != ReadStatus::ok) read_problem(u, in);
    // The county abbreviation becomes the county's name; the last match wins.
    FString<12> name = county;
    // The loop is bounded by both tables, so abbreviation and name lists of unequal length are
    // never read past their ends.
    for (std::size_t k = 0; k < c.cntyab.size() && k < c.cntynm.size(); ++k)
      if (c.cntyab[k] == county) name = c.cntynm[k];
    z.pzname(1, e) = huc;
    z.pzname(2, e) = name;
    z.pzname(3, e) = veg;
    z.pztot(1, e) = static_cast<float>(ncell);
    z.pztot(2, e) = area;
    z.pztot(3, e) = weighted;
    // pzirr is 1 when the zone's vegetation code appears anywhere in ivcode.
    z.pzirr(e) = std::any_of(c.ivcode.begin(), c.ivcode.end(), [&](const FString<12>& v) { return v == veg; }) ? 1 : 0;
    if (echo) {
      u.write(unit::precip_zones_echo, kZoneEcho, huc, name, veg, ncell, area, weighted);
      u.write(unit::precip_zones_echo, kCellHeading);
    }
    // The counted cell total bounds the cell list: a zone claiming more
    // cells than the file holds cannot be read.
    if (ncell > z.npcl - next) read_problem(u, in);
    for (std::int32_t k = 0; k < ncell; ++k) {
      std::int32_t lay = 0, row = 0, col = 0;
      float acres = 0.0f, fac = 0.0f;
      if (u.read(in, kZoneCell, lay, row, col, acres, fac) != ReadStatus::ok) read_problem(u, in);
      check_cell(u, st, in, lay, row, col);
      // next is raised before the store because pzcel's cell index is 1-based.
      ++next;
      z.pzcel(1, next) = static_cast<float>(lay);
      z.pzcel(2, next) = static_cast<float>(row);
      z.pzcel(3, next) = static_cast<float>(col);
      z.pzcel(4, next) = acres;
      z.pzcel(5, next) = fac;
      if (echo) u.write(unit::precip_zones_echo, kCellEcho, lay, row, col, acres, fac);
    }
  }
}

// Irrigated first, then non-irrigated. read_ppt_file writes the banner only with the irrigated
// file, so this order puts it at the head of the echo.
void read_county_huc_ppt(Units& u, const RunState& st, CountyHucPpt& p) {
  const Dims& d = st.dims;
  read_ppt_file(u, st,
                {unit::ppt_irrigated, d.npi, d.nhdpi, kIrrTitle, kIrrCheck, kIrrHeading, "Irr. Land (17)",
                 "CountyHucPpt_Irr"},
                p.ppiid, p.ppidat);
  read_ppt_file(u, st,
                {unit::ppt_nonirrigated, d.npn, d.nhdpn, kNonTitle, kNonCheck, kNonHeading, "Non-Irrigated (18)",
                 "CountyHucPpt_Non"},
                p.ppnid, p.ppndat);
}

void readppt1(Units& u, const RunState& st, KrigedPpt& k) {
  constexpr int in = unit::kriged_ppt;
  u.write_line(unit::log, " ReadPpt1; Reading Krigged Ppt Data");
  for (const int to : {kScreen, unit::log}) u.write_line(to, " Reading Krigged PPt Data (103)");
  textio::skipn(u, in);
  k.nrow = st.nrow;
  k.ncol = st.ncol;
  // The counts and lists are reset, so a second call does not add to the records of a first.
  k.nrec = 0;
  k.grids.clear();
  k.krgyrs.clear();
  const std::size_t cells = sz(st.nrow) * sz(st.ncol);
  std::int32_t first = kNoFirstYear, last = kNoLastYear, prev = 0;
  for (;;) {
    std::int32_t month = 0, year = 0;
    // Reading ends at the first month/year header that cannot be read, whether at end of file or
    // on bad data.
    if (u.read_free(in, month, year) != ReadStatus::ok) break;
    // A record counts only once its whole grid has been read.
    std::vector<float> grid(cells);
    float* g = grid.data();
    bool complete = true;
    for (std::int32_t i = 1; i <= st.nrow && complete; ++i)
      complete = u.read_free(in, textio::strided(g + (i - 1), sz(st.ncol), st.nrow)) == ReadStatus::ok;
    // A grid cut short is dropped and not counted.
    if (!complete) break;
    k.grids.push_back(std::move(grid));
    ++k.nrec;
    // A year is appended whenever it differs from the record before. Records 1990, 1990, 1991 give
    // {1990, 1991}, but a year that returns after another is appended again.
    if (k.nrec == 1 || year != prev) k.krgyrs.push_back(year);
    prev = year;
    first = std::min(first, year);
    last = std::max(last, year);
  }
  textio::chktime(u, unit::log, st.ctl.iyrbeg, st.ctl.iyrend, first, last, "pptKrigged_Data");
}

void readsand(Units& u, const RunState& st, SandCells& s) {
  constexpr int in = unit::sand_dunes;
  textio::skipn(u, in);
  s.sandrow.clear();
  s.sandcol.clear();
  s.sandac.clear();
  for (;;) {
    std::int32_t row = 0, col = 0;
    float acres = 0.0f;
    // A row of 0 ends the list, as does end of file or an unreadable record.
    if (u.read_free(in, row, col, acres) != ReadStatus::ok || row == 0) break;
    if (row < 1 || row > st.nrow || col < 1 || col > st.ncol) {
      std::string what = "sand-dune cell at row ";
      what.append(std::to_string(row)).append(", column ").append(std::to_string(col));
      what.append(" is outside the grid of ").append(std::to_string(st.nrow)).append(" rows and ");
      what.append(std::to_string(st.ncol)).append(" columns");
      value_problem(u, in, what);
    }
    s.sandrow.push_back(row);
    s.sandcol.push_back(col);
    s.sandac.push_back(acres);
  }
  s.nsand = static_cast<std::int32_t>(s.sandrow.size());
  // An empty list stops the run after logging the unit and a note on the record reached.
  if (s.nsand == 0) {
    u.write(unit::log, kSandProblem, in);
    u.write_line(unit::log, u.record_note(in));
    stop_run();
  }
  u.print(unit::log, " Read; Special ppt cells read = ", s.nsand);
}

void readppt3(Units& u, const RunState& st, OrographicPpt& o) {
  const std::int32_t nrow = st.nrow, ncol = st.ncol;
  // Resizing only when the dimensions differ keeps the grids sized by allocate_precipitation.
  if (o.orgse.extent(0) != nrow || o.orgse.extent(1) != ncol) o.orgse.resize(nrow, ncol);
  if (o.orland.extent(0) != nrow || o.orland.extent(1) != ncol) o.orland.resize(nrow, ncol, 3);

  // Ground elevation.
  u.print(unit::log, " ReadPpt3; Reading ground surface for Orographic ppt", " from file ", unit::oro_ground);
  textio::skipn(u, unit::oro_ground);
  for (std::int32_t i = 1; i <= nrow; ++i) {
    if (u.read_free(unit::oro_ground, row_of(o.orgse, i)) != ReadStatus::ok) {
      u.write(unit::log, kGroundProblem, unit::oro_ground);
      u.write_line(unit::log, u.record_note(unit::oro_ground));
      stopped_in_readppt3(u);
    }
  }
  u.close(unit::oro_ground);

  // Irrigated and non-irrigated land grids, and the year-round blend.
  for (const int p : {1, 2}) {
    const int in = p == 1 ? unit::oro_irrigated : unit::oro_nonirrigated;
    textio::skipn(u, in);
    for (std::int32_t i = 1; i <= nrow; ++i) u.read_free_checked(in, row_of(o.orland, i, p));
    u.close(in);
  }
  // For example, an irrigated value of 12 and a non-irrigated value of 24 blend to 5 + 14 = 19.
  for (std::int32_t j = 1; j <= ncol; ++j)
    for (std::int32_t i = 1; i <= nrow; ++i)
      o.orland(i, j, 3) = 5.0f / 12.0f * o.orland(i, j, 1) + 7.0f / 12.0f * o.orland(i, j, 2);

  // Station weights, scaled by the elevation function of the cell over that
  // of the station.
  constexpr int wt = unit::oro_weights;
  textio::skipn(u, wt);
  u.read_free_checked(wt, o.orcoef[0], o.orcoef[1], o.orcoef[2]);
  textio::skipn(u, wt);
  // The names are blanked before the read, so unread slots count as blank. nsta counts the
  // non-blank names among all 20 slots, wherever they fall.
  for (auto& n : o.orstnam) n = FString<10>();
  u.read_checked(wt, kStationNames, std::span<FString<10>>(o.orstnam));
  o.nsta = static_cast<std::int32_t>(
      std::count_if(o.orstnam.begin(), o.orstnam.end(), [](const FString<10>& n) { return !n.blank(); }));
  o.orstel.resize(o.nsta);
  textio::skipn(u, wt);
  // One elevation is read per counted station.
  u.read_free_checked(wt, std::span<float>(o.orstel.data(), o.orstel.size()));
  textio::skipn(u, wt);
  std::vector<float> fsta(sz(o.nsta));
  for (std::int32_t s = 1; s <= o.nsta; ++s) {
    fsta[sz(s - 1)] = elevation_factor(o.orcoef, o.orstel(s));
    // A zero factor at a station would be the divisor of every cell's scaling below.
    if (fsta[sz(s - 1)] == 0.0f) {
      // Names of the stations in order, the blank ones skipped.
      std::int32_t seen = 0;
      std::string name;
      for (const auto& n : o.orstnam)
        if (!n.blank() && ++seen == s) name = std::string(n.trimmed());
      u.print(unit::log, " ReadPpt3; Problem the elevation function is 0 at station ", name, " elevation ",
              o.orstel(s));
      u.print(unit::log, "           its weights cannot be scaled; check c0, c1, c2 and the station elevations");
      stopped_in_readppt3(u);
    }
  }
  o.orwgt.resize(nrow, ncol, o.nsta);
  std::vector<float> w(sz(o.nsta));
  // One weight record per cell, row by row, with each row's columns in order; each record must
  // hold nsta weights.
  for (std::int32_t i = 1; i <= nrow; ++i) {
    for (std::int32_t j = 1; j <= ncol; ++j) {
      const float fc = elevation_factor(o.orcoef, o.orgse(i, j));
      std::int32_t irow = 0, icol = 0;
      u.read_free_checked(wt, irow, icol, std::span<float>(w));
      // Each weight is scaled by the cell's factor over the station's; a weight of 0.4 with fc = 6
      // and fsta = 3 becomes 0.8.
      for (std::int32_t s = 1; s <= o.nsta; ++s) o.orwgt(i, j, s) = w[sz(s - 1)] * (fc / fsta[sz(s - 1)]);
    }
  }
  u.close(wt);

  // Station records of the period of record, January first.
  constexpr int pd = unit::oro_data;
  textio::skipn(u, pd);
  std::string_view rec;
  // Between the two header skips, one more record is passed over.
  u.next_record(pd, rec);
  textio::skipn(u, pd);
  o.nrec = 0;
  o.orppt.clear();
  o.orsum.assign(sz(o.nsta), 0.0f);
  o.first_year = kNoFirstYear;
  o.last_year = kNoLastYear;
  for (;;) {
    std::int32_t year = 0;
    if (u.read(pd, kStationRecord, year, std::span<float>(w)) != ReadStatus::ok) break;
    // Years before iyrbeg are passed over, and reading stops at the first year after iyrend.
    if (year < st.ctl.iyrbeg) continue;
    if (year > st.ctl.iyrend) break;
    // Each kept record adds nsta values to the end of orppt, the layout that ppt(n, s) indexes.
    o.orppt.insert(o.orppt.end(), w.begin(), w.end());
    ++o.nrec;
    o.first_year = std::min(o.first_year, year);
    o.last_year = std::max(o.last_year, year);
    for (std::size_t s = 0; s < w.size(); ++s) o.orsum[s] += w[s];
  }
  u.close(pd);
}

void finish_orographic(Units& u, const RunState& st, const SpacingHeaders& h, OrographicPpt& o) {
  textio::chktime(u, unit::log, st.ctl.iyrbeg, st.ctl.iyrend, o.first_year, o.last_year, "Ppt_Orographic");
  // The area is taken from the constants, e.g. 500 ft by 500 ft gives 250000 square feet. A
  // nonzero flag then stops the run.
  o.cellarea = h.delr_const * h.delc_const;
  if (h.delr_flag != 0 || h.delc_flag != 0) {
    u.write_line(unit::log, " Read; Problem Orographic Ppt is on and");
    u.write_line(unit::log, "       expects a constant row and column width");
    stopped_in_read(u);
  }
}

int readppt4(Units& u, const RunState& st) {
  constexpr int in = unit::kriged_ppt;
  for (const int to : {unit::log, kScreen}) u.write(to, kPluvix);
  textio::skipn(u, in);
  std::int32_t m0 = 0, y0 = 0, m1 = 0, y1 = 0;
  // First month and year, then last month and year; only the years are compared below.
  u.read_free_checked(in, m0, y0, m1, y1);
  bool error = false;
  // Both ends are checked before stopping, so a file short at both ends reports both messages.
  if (y0 > st.ctl.iyrbeg) {
    for (const int to : {unit::log, kScreen}) u.write(to, kPluvixBegins, y0, st.ctl.iyrbeg);
    error = true;
  }
  if (y1 < st.ctl.iyrend) {
    for (const int to : {unit::log, kScreen}) u.write(to, kPluvixEnds, y1, st.ctl.iyrend);
    error = true;
  }
  if (error) stopped_in_read(u);
  // The returned scratch unit is what read_precipitation stores in pluvix_unit.
  u.open_new(unit::pluvix_scratch, "fort.163");
  return unit::pluvix_scratch;
}

}  // namespace varnock
