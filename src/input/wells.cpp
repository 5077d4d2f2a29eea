#include "input/wells.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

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

const Format kWellBanner{"(/,/,50('-'),/,' WELL DATA',/,' WELL CAPACITY IS IN GPM',/,50('-'))"};
const Format kSeeIrrwells{"(/,'     SEE IRRWELLS.OUT FILE')"};
const Format kWellCheck{
    "(/,' Read; READING IRRIGATION WELL GIS DATA',/,/,' THE FOLLOWING',' WELLS HAVE ZERO PUMPING CAPACITY',/,'    "
    "STRUCTURE','    PARCEL            WELL #')"};
const Format kStructureRec{"(A12,I12,2F12.0)"};
const Format kParcelRec{"(A12,I12,2F12.0,I12)"};
// Layer, row, column, capacity in GPM and year; the MNW form adds the well ID and three integers
// for top layer, bottom layer and the multi-parcel flag.
const Format kWellRec{"(3I12,F12.0,I12)"};
const Format kWellMnwRec{"(3I12,F12.0,I12,A20,3I10)"};
const Format kStructureHeading{"(/,'   DIV ID     NO. PAR.       TOT ACRES       ','WTED TOT ACS')"};
const Format kStructureEcho{"(A12,I5,6X,2F15.3)"};
const Format kParcelHeading{"(/,'  PARCEL ID   NO. WELLS      TOT ACRES       ','WTED ACRES  SPRINKLER (1)')"};
const Format kParcelEcho{"(A12,I5,7X,2F15.3,I8)"};
const Format kWellHeading{"('   LAY  ROW  COL  CAPACITY    YEAR')"};
const Format kWellMnwHeading{"('   LAY  ROW  COL  CAPACITY    YEAR   WELL_ID',/,'  TOPLAY     BOTLAY')"};
const Format kLayerChanged{"(' well information for 0 layer that was changed, parcel',A12,3I6,F9.3,I6)"};
const Format kMissingLocation{"(' well information for missing location ',A12,3I6,F9.3,I6)"};
const Format kZeroCapacity{"(5X,2A12,I10)"};
const Format kProblemLayer{"('  Read; Problem layer =',I3,' for Structure ',A12,' Parcel = ',A12,'. Setting to layer 1')"};
const Format kWellEcho{"(3I5,F11.1,I8)"};
const Format kWellMnwEcho{"(3I5,F11.1,I8,A12,2I10)"};
const Format kWellMnwProblem{
    "('   Read; Problem reading Irrigation Well file (40)',/,'         MNW flag is set - top layer, bottom layer, ',/,'"
    "         well ID and multi-parcel flag required in ',/,'         irrigation well input file.')"};

const Format kMiBanner{
    "(/,/,52('-'),/,' MUNICIPAL AND INDUSTRIAL PUMPING AND ','INJECTION DATA',/,' VALUES ARE IN ACRE-FEET PER "
    "MONTH',/,52('-'),/)"};
const Format kSeeMuin{"('     SEE MUIN.OUT FILE')"};
const Format kMiCheck{"(/,'  Read; READING MUNICIPAL AND INDUSTRIAL PUMPING AND',' RECHARGE DATA')"};
const Format kPumpingHeader{"('  *** PUMPING DATA ***','  NMIP=',I5)"};
const Format kInjectionHeader{"(/,/,'  *** INJECTION DATA ***')"};
const Format kMiWellEcho{"(' ID - ',A12,'  LAYER',I4,'  ROW',I4,'  COLUMN',I4)"};
const Format kMiWellMnwEcho{
    "(' ID - ',A12,'  LAYER',I4,'  ROW',I4,'  COLUMN',I4,' TOPLAYER ',I4,'  BOTLAYER',I4)"};
const Format kMiMonthHeading{
    "('  YEAR   JAN       FEB       MAR       APR       MAY','       JUN       JUL       AUG       SEP       OCT    "
    "','   NOV       DEC')"};
const Format kMiYearEcho{"(I6,2X,12E10.5)"};
const Format kMiMnwProblem{
    "('   Read; Problem reading M&I Well file (80 or 85)',/,'         MNW flag is set - top layer, bottom layer, ',/,'"
    "         required in M&I well input file.')"};

// M&I wells take part in the adjustments under this parcel ID.
const FString<12> kMiParcel{"99999"};

// The adjustment key of an old location: both IDs and the three indices.
std::string adjust_key(const FString<12>& s, const FString<12>& p, std::int32_t l, std::int32_t r, std::int32_t c) {
  std::string k;
  k.reserve(24 + 3 * sizeof(std::int32_t));
  k.append(s.view());
  k.append(p.view());
  // The three indices are appended as their raw bytes, so the key is a byte string, not text;
  // equal IDs and indices always give equal keys, which is all the lookup needs.
  for (const std::int32_t v : {l, r, c}) k.append(reinterpret_cast<const char*>(&v), sizeof v);
  return k;
}

// The multi-node layout was asked for and a well record does not hold it:
// the message, then the file, the record and its text.
[[noreturn]] void mnw_problem(Units& u, const Format& message, int in) {
  // Unlike read_problem, this stops through stop_run directly, so no "Stopped in Read" line
  // follows the record note.
  const std::string where = u.record_note(in);
  for (const int to : {unit::log, kScreen}) {
    u.write(to, message);
    u.write_line(to, where);
  }
  stop_run();
}

struct MiKind {
  int in;
  const char* reading;    // progress line
  const char* absent;     // line when no file is connected
  const char* file_type;  // ChkTime's file type
};

void read_mi(Units& u, const RunState& st, WellInputs& d, MiWells& m, const MiKind& k) {
  const bool echo = st.sw.iprin > 0;
  const bool mnw = st.sw.mnwflag != 0;
  const int in = k.in;
  if (!u.connected(in)) {
    for (const int to : {unit::listing, unit::mi_echo, kScreen}) u.write_line(to, k.absent);
    return;
  }
  for (const int to : {kScreen, unit::log}) u.write_line(to, k.reading);
  if (echo) {
    if (in == unit::mi_pumping) u.write(unit::mi_echo, kPumpingHeader, m.nwells);
    else u.write(unit::mi_echo, kInjectionHeader);
  }

  std::int32_t first = 9999, last = 0;
  for (std::int32_t i = 1; i <= m.nwells; ++i) {
    std::int32_t n = 0, lay = 0, row = 0, col = 0, fifth = 0;
    ReadStatus rs;
    if (mnw) {
      MiMnw& w = m.mnw(i);
      rs = u.read_free(in, m.id(i), n, lay, row, col, fifth, w.top, w.bottom);
      // Under MNW an error status means the extra layers were not there; any other status that is
      // not ok falls to read_problem below.
      if (rs == ReadStatus::error) mnw_problem(u, kMiMnwProblem, in);
      w.zero = 0;
      w.id.assign(m.id(i).view());
    } else {
      rs = u.read_free(in, m.id(i), n, lay, row, col, fifth);
    }
    if (rs != ReadStatus::ok) read_problem(u, in);
    // A well with more yearly records than the header allows would not fit its table.
    if (n > m.nyears) read_problem(u, in);
    // The adjustment comes before check_cell, so the location checked and stored is the adjusted
    // one.
    if (st.sw.iwadj == 1) adjust_well(d.adj, m.id(i), kMiParcel, lay, row, col);
    check_cell(u, st, in, lay, row, col);
    // REC column 1 is the year count that bounds the year records read below.
    m.rec(1, i) = n;
    m.rec(2, i) = lay;
    m.rec(3, i) = row;
    m.rec(4, i) = col;
    m.rec(5, i) = fifth;
    if (echo) {
      if (mnw) u.write(unit::mi_echo, kMiWellMnwEcho, m.id(i), lay, row, col, m.mnw(i).top, m.mnw(i).bottom);
      else u.write(unit::mi_echo, kMiWellEcho, m.id(i), lay, row, col);
      u.write(unit::mi_echo, kMiMonthHeading);
    }
    for (std::int32_t r = 1; r <= n; ++r) {
      // Each year record is the year, stored as a float in DAT slot 1, then twelve months into
      // slots 2 to 13 through a strided view.
      auto months = textio::strided(&m.dat(i, r, 2), 12, m.dat.stride(3));
      if (u.read_free(in, m.dat(i, r, 1), months) != ReadStatus::ok) read_problem(u, in);
      const auto year = static_cast<std::int32_t>(m.dat(i, r, 1));
      first = std::min(first, year);
      last = std::max(last, year);
      if (echo)
        u.write(unit::mi_echo, kMiYearEcho, year, textio::Strided<const float>{months.ptr, 12, months.stride});
    }
  }
  textio::chktime(u, unit::log, st.ctl.iyrbeg, st.ctl.iyrend, first, last, k.file_type);
}

}  // namespace

void allocate_wells(WellInputs& d, const RunState& st, PoolUsage& usage) {
  const Dims& n = st.dims;
  const auto nonneg = [](std::int32_t v) { return std::max(v, 0); };
  IrrigationWells& w = d.irr;
  w.wdivid.resize(nonneg(n.ndw));
  w.wdivrec.resize(6, nonneg(n.ndw));
  w.parid.resize(nonneg(n.ndpa));
  w.parrec.resize(6, nonneg(n.ndpa));
  w.wellrec.resize(6, nonneg(n.nwell));
  w.wellmnw.resize(nonneg(n.nwell));

  const auto size_mi = [&](MiWells& m, std::int32_t wells, std::int32_t years) {
    m.nwells = nonneg(wells);
    m.nyears = nonneg(years);
    m.id.resize(m.nwells);
    m.rec.resize(5, m.nwells);
    m.dat.resize(m.nwells, m.nyears, 13);
    m.mnw.resize(m.nwells);
    usage.add(m.id);
    usage.add(m.rec);
    usage.add(m.dat);
    // Three integers and one ID per well cover the MNW entries.
    usage.integers += 3 * static_cast<std::int64_t>(m.nwells);
    usage.identifiers += m.nwells;
  };
  // The M&I headers are read in every run, but their tables are read (and
  // held) only when pumping is on.
  const bool pumping = st.sw.ipmp > 0;
  size_mi(d.mip, pumping ? n.nmip : 0, pumping ? n.nmipyr : 0);
  size_mi(d.mii, pumping ? n.nmii : 0, pumping ? n.nmiiyr : 0);

  usage.add(w.wdivid);
  usage.add(w.wdivrec);
  usage.add(w.parid);
  usage.add(w.parrec);
  usage.add(w.wellrec);
  // WELLMNW: an ID and five integers per well.
  usage.identifiers += static_cast<std::int64_t>(w.wellmnw.size());
  usage.integers += 5 * static_cast<std::int64_t>(w.wellmnw.size());
}

// Old location in c[0..2], new in c[3..5]; records are read until a status other than ok. A
// duplicate of an earlier old location is stored and counted, but try_emplace keeps the first
// index, so only the first one ever applies. The return counts all records kept, duplicates
// included.
std::int32_t read_well_adjustments(Units& u, const RunState& st, WellAdjustments& a) {
  constexpr int in = unit::well_adjust;
  a = {};
  textio::skipn(u, in);
  for (;;) {
    FString<12> s, p;
    std::array<std::int32_t, 6> c{};
    if (u.read_free(in, s, p, c[0], c[1], c[2], c[3], c[4], c[5]) != ReadStatus::ok) break;
    // The new place must be in the grid. A 0 keeps the meaning it has in the
    // well files (layer 0 is taken as layer 1, row or column 0 is a well
    // without a location), so only places beyond the grid are refused.
    if (c[3] < 0 || c[3] > st.nlay || c[4] < 0 || c[4] > st.nrow || c[5] < 0 || c[5] > st.ncol) {
      std::string what = "well ";
      what.append(s.trimmed()).append(" of parcel ").append(p.trimmed()).append(" moves to layer ");
      what.append(std::to_string(c[3])).append(", row ").append(std::to_string(c[4])).append(", column ");
      what.append(std::to_string(c[5])).append(", outside the grid");
      value_problem(u, in, what);
    }
    a.first.try_emplace(adjust_key(s, p, c[0], c[1], c[2]), static_cast<std::int32_t>(a.cells.size()));
    a.strid.push_back(s);
    a.parid.push_back(p);
    a.cells.push_back(c);
  }
  a.nwadj = static_cast<std::int32_t>(a.cells.size());
  return a.nwadj;
}

// The lookup uses the location as the caller holds it at that moment: for an irrigation well whose
// layer 0 was already changed to 1, the old layer in the adjustment file must be 1. On a match the
// location is overwritten and adjusted is incremented; otherwise nothing changes.
bool adjust_well(WellAdjustments& a, const FString<12>& structure, const FString<12>& parcel, std::int32_t& lay,
                 std::int32_t& row, std::int32_t& col) {
  const auto it = a.first.find(adjust_key(structure, parcel, lay, row, col));
  if (it == a.first.end()) return false;
  const auto& c = a.cells[static_cast<std::size_t>(it->second)];
  lay = c[3];
  row = c[4];
  col = c[5];
  ++a.adjusted;
  return true;
}

// Rewinds unit 40, writes the banners and passes over nhdwel header records. parcel and well are
// running indices over the whole file, so each structure's parcels and each parcel's wells take
// the next free columns of PARREC and WELLREC.
void read_irrigation_wells(Units& u, const RunState& st, WellInputs& d) {
  constexpr int in = unit::irr_wells;
  const bool echo = st.sw.iprin > 0;
  const std::int32_t mnwflag = st.sw.mnwflag;
  IrrigationWells& w = d.irr;
  const auto fail = [&] { read_problem(u, in); };

  u.rewind(in);
  u.write(unit::listing, kWellBanner);
  if (echo) {
    u.write(unit::irr_wells_echo, kWellBanner);
    u.write(unit::listing, kSeeIrrwells);
  }
  u.write(unit::check, kWellCheck);
  for (const int to : {kScreen, unit::log}) u.write_line(to, "  Read; Reading Irrigation Well Data (40)");
  std::string_view rec;
  for (std::int32_t k = 0; k < st.dims.nhdwel; ++k)
    if (!u.next_record(in, rec)) fail();

  const std::int32_t ndw = w.wdivid.extent(0), ndpa = w.parid.extent(0), nwell = w.wellmnw.extent(0);
  std::int32_t parcel = 0, well = 0;  // global indices of the last parcel and well read
  for (std::int32_t dv = 1; dv <= ndw; ++dv) {
    std::int32_t np = 0;
    float acres = 0.0f, weighted = 0.0f;
    // Slot 1 is the structure's sequence number; slot 4 first takes the file's weighted acres and
    // is replaced at the end of the structure by the sum of its parcels' weighted acres.
    w.wdivrec(1, dv) = static_cast<float>(dv);
    u.read_checked(in, kStructureRec, w.wdivid(dv), np, acres, weighted);
    w.wdivrec(2, dv) = static_cast<float>(np);
    w.wdivrec(3, dv) = acres;
    w.wdivrec(4, dv) = weighted;
    if (echo) {
      u.write(unit::irr_wells_echo, kStructureHeading);
      u.write(unit::irr_wells_echo, kStructureEcho, w.wdivid(dv), np, acres, weighted);
      u.write(unit::irr_wells_echo, kParcelHeading);
    }
    // More parcels than the file was counted with.
    if (np > ndpa - parcel) fail();

    float sum = 0.0f;
    for (std::int32_t ip = 1; ip <= np; ++ip) {
      // The guard above keeps P within NDPA: with NDPA 10 and 8 parcels used, a structure of 3
      // parcels stops the run.
      const std::int32_t P = ++parcel;
      std::int32_t nw = 0, sprinkler = 0;
      float pacres = 0.0f, pweighted = 0.0f;
      // PARREC slot 1 is the parcel's position within its structure, not its global index P.
      w.parrec(1, P) = static_cast<float>(ip);
      if (u.read(in, kParcelRec, w.parid(P), nw, pacres, pweighted, sprinkler) != ReadStatus::ok) fail();
      w.parrec(2, P) = static_cast<float>(nw);
      w.parrec(3, P) = pacres;
      w.parrec(4, P) = pweighted;
      w.parrec(6, P) = static_cast<float>(sprinkler);
      sum = sum + pweighted;
      if (echo) {
        u.write(unit::irr_wells_echo, kParcelEcho, w.parid(P), nw, pacres, pweighted, sprinkler);
        if (mnwflag == 0) u.write(unit::irr_wells_echo, kWellHeading);
        else if (mnwflag == 1) u.write(unit::irr_wells_echo, kWellMnwHeading);
      }
      // The same guard for wells: W never passes the NWELL wells allocated.
      if (nw > nwell - well) fail();

      for (std::int32_t iw = 1; iw <= nw; ++iw) {
        const std::int32_t W = ++well;
        std::int32_t lay = 0, row = 0, col = 0, year = 0;
        float cap = 0.0f;
        if (mnwflag != 0) {
          WellMnw& m = w.wellmnw(W);
          const ReadStatus rs = u.read(in, kWellMnwRec, lay, row, col, cap, year, m.id, m.top, m.bottom, m.multi);
          // An error status under MNW gets the MNW message; any other status that is not ok gets
          // read_problem.
          if (rs == ReadStatus::error) mnw_problem(u, kWellMnwProblem, in);
          if (rs != ReadStatus::ok) fail();
          m.zero = 0;
        } else if (u.read(in, kWellRec, lay, row, col, cap, year) != ReadStatus::ok) {
          fail();
        }

        // A layer-0 well with a row is logged and moved to layer 1 before the adjustment lookup.
        if (lay == 0 && row != 0) {
          u.write(unit::log, kLayerChanged, w.parid(P), lay, row, col, cap, year);
          lay = 1;
        }
        if (row == 0 || col == 0) u.write(unit::log, kMissingLocation, w.parid(P), lay, row, col, cap, year);
        if (st.sw.iwadj == 1) adjust_well(d.adj, w.wdivid(dv), w.parid(P), lay, row, col);
        if (cap <= 0.0f) u.write(unit::check, kZeroCapacity, w.wdivid(dv), w.parid(P), iw);
        // Layer 0 can still arrive here when row was 0 or an adjustment set layer 0; it too
        // becomes layer 1, with the problem line logged.
        if (lay == 0) {
          u.write(unit::log, kProblemLayer, lay, w.wdivid(dv), w.parid(P));
          lay = 1;
        }
        // A well without a row or a column is kept as the log reports it (the
        // pumping stage gives it no cell); any other place must be a cell of the grid.
        const bool missing = (row == 0 || col == 0) && lay >= 1 && lay <= st.nlay && row >= 0 && row <= st.nrow &&
                             col >= 0 && col <= st.ncol;
        // Example in a 10 by 10 by 3 grid: layer 1, row 0, column 0 is kept unchecked; layer 1,
        // row 0, column 11 goes to check_cell and stops the run; layer 1, row 5, column 5 goes to
        // check_cell and passes.
        if (!missing) check_cell(u, st, in, lay, row, col);

        w.wellrec(1, W) = static_cast<float>(lay);
        w.wellrec(2, W) = static_cast<float>(row);
        w.wellrec(3, W) = static_cast<float>(col);
        // The capacity is stored times kGpmToCfd; the echo and screen lines show the GPM value as
        // read.
        w.wellrec(4, W) = cap * kGpmToCfd;
        // A year of 0 is stored as kWellYearUnknown.
        w.wellrec(5, W) = year == 0 ? kWellYearUnknown : static_cast<float>(year);
        u.print(kScreen, lay, row, col, cap, year);
        if (echo) {
          if (mnwflag != 0) {
            const WellMnw& m = w.wellmnw(W);
            u.write(unit::irr_wells_echo, kWellMnwEcho, lay, row, col, cap, year, FString<12>(m.id.view()), m.top,
                    m.bottom);
          } else {
            u.write(unit::irr_wells_echo, kWellEcho, lay, row, col, cap, year);
          }
        }
      }
    }
    w.wdivrec(4, dv) = sum;
  }
}

// The banner and echo banner are written whether or not unit 80 is connected; the check line only
// when it is.
void read_mi_pumping(Units& u, const RunState& st, WellInputs& d) {
  // The section banner comes first, whether or not there is a file.
  u.write(unit::listing, kMiBanner);
  if (st.sw.iprin > 0) {
    u.write(unit::mi_echo, kMiBanner);
    u.write(unit::listing, kSeeMuin);
  }
  if (u.connected(unit::mi_pumping)) u.write(unit::check, kMiCheck);
  read_mi(u, st, d, d.mip,
          {unit::mi_pumping, "  Read; Reading M&I Pumping Data (80)", "No M&I pumping data in this simulation",
           "M&I_Pumping"});
}

// Injection writes no banner of its own and shares read_mi, including its absent-file lines.
void read_mi_injection(Units& u, const RunState& st, WellInputs& d) {
  read_mi(u, st, d, d.mii,
          {unit::mi_injection, "  Read; Reading M&I Recharge Data (85)", "No M&I recharge data in this simulation",
           "M&I_Recharge"});
}

}  // namespace varnock
