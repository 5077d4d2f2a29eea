/*
 * Reads the control file in three sections. read_switches reads the feature switches, echoes them
 * to the log and reads the optional kriged-precipitation factors and constant boundary flux.
 * read_counts reads the table sizes and checks each one against the bytes left in the file.
 * read_tables fills the tables that allocate_tables sized from those counts. The sections must run
 * in that order on the one control unit, since each read continues where the last one stopped. A
 * failure in the switch section returns false to the caller. A failure in the count or table
 * section ends the run.
 */
#include "control/control_file.hpp"

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "control/alloc.hpp"
#include "control/driver.hpp"
#include "textio/routines.hpp"
#include "textio/stop.hpp"

namespace varnock {

using textio::Format;
using textio::FString;
using textio::kScreen;
using textio::ReadStatus;
using textio::Units;

namespace {

constexpr int kCtl = unit::control;
constexpr int kLog = unit::log;
constexpr int kLst = unit::listing;

// --- switch section ---

struct SwitchEcho {
  // Printed before the switch's I3 value on one log record; each of `lines` is then written as its
  // own record.
  const char* label;
  std::initializer_list<const char*> lines;
};

// Label and description records of each switch, in file order.
const SwitchEcho kSwitchEcho[22] = {
    {"    Ievt = ", {"             0=off and 1=on"}},
    {"    Iflw = ",
     {"             0=off and 1= on (standard) drains,",
      "             2= do not include ag drains (they are in the stream file)"}},
    {"    Irch = ", {"             0=off and 1=on"}},
    {"    Ipmp = ", {"             0=off and 1= on (standard) wells (2) sprinkler"}},
    {"    Isir = ", {"             0=off and 1= one subirrigated crop", "             2-n=number of subirrigated crops"}},
    {"    Iprin= ", {"             0=off and 1= on (standard) detailed printout"}},
    {"    Iwegc= ",
     {"             0=Phase 3 with error in canal weights and", "             1=Include Phase 4 correction"}},
    {"    Ibflx= ", {"             0=off and ", "             1-4= number of areas with constant boundary flux data"}},
    {"    Igr  = ",
     {"             1=Phase 3 ground data via KMX and ", "             2=Phase 4 ground data via Tramesk"}},
    {"    ISwGw= ",
     {"             0=Do not split SW and GW returns by formula", "             1=Do split SW and GW returns by formula"}},
    {"    ISand= ", {"             0=Do not includ Sand Dune factors", "             1=Do include Sand Dune factors"}},
    {"    Ippt = ",
     {"             1=County Huc approach to PPt", "             2=Krigged Ppt", "             3=Orthographic function to PPt"}},
    {"    Im2K = ", {"             0=Modflow 1998", "             1=Modflow 2000"}},
    {"    Iwadj= ", {"             0=Do not adjust well locations", "             1=Do adjust well locations"}},
    {"    Isw2gw=", {"             0=No SW returns to GW", "             1=Read recharge from SW retuns to GW"}},
    {"    IrchFac",
     {"             0=No global recharge factors read", "             1=Yes global recharge factors read"}},
    {"   MNWflag=",
     {"             0=Multi-Node Well file not written", "             1=Multi-Node Well file written (*.mnw)",
      "           **Irrigation well input file must provide top and bottom layer",
      "           **data, well ID and multi-parcel flag if MNWflag is set to 1.",
      "           **M&I well input files must include top and bottom layer data if MNWflag is set to 1."}},
    {" MNW_iunw1=",
     {"             MNW_iunw1 > 0 is the unit number for the WEL1 file option as output in the MODFLOW run.",
      "             See USGS MNW documentation item 3a", "             MNW_iunw1 <= 0, optional output file not written"}},
    {" MNW_iunby=",
     {"             MNW_iunby > 0 is the unit number for the BYNODE file option as output in the MODFLOW run.",
      "             See USGS MNW documentation item 3b", "             MNW_iunby <= 0, optional output file not written"}},
    {" MNW_iunqs=",
     {"             MNW_iunqs > 0 is the unit number for the QSUM file option as output in the MODFLOW run.",
      "             See USGS MNW documentation item 3c", "             MNW_iunqs <= 0, optional output file not written"}},
    {" no_alloc_rech=",
     {"             0 if original reallocation of recharge to active areas id done",
      "             1 if no reallocation of recharge occurs"}},
    {" alloc_pump_max=",
     {"             0 if original behavior - pumping over decree allowed",
      "             1 if wells limited to decreed amount"}},
};

const Format kSwitchValue{"(I3)"};
const Format kSirDimension{
    "('  Varnock; Problem subirrigation dimension exceeded',/,'           # of subirrigated crops = ',I4,' dimension "
    "= ',I4)"};
const Format kSwitchProblem{
    "('  Varnock; Problem reading control data from file: ',/,11X,A72,/,'           Be sure the:',/,'           Ver "
    "2.1 switch for canal weight (iwegC) = ',I5,/,'           Ver 2.2 switch for # of sub crops (isir)= ',I5,/,'    "
    "       Ver 2.4 switch for krigged ppt (irch)   = ',I5,/,'           Ver 2.5 switch for const. flux (ibflux) = "
    "',I5,/,'           Ver 2.10 switch for ground via RUX (igr)= ',I5,/,'           are set properly and "
    "appropriate data are provided')"};
const Format kFluxHeading{
    "(/,' Varnock; Constant Flux data (af/yr) by Layer and Direction',/,'   # Direction    Layer-1  Layer-2  "
    "Layer-3','  Layer-4  Layer-5')"};
const Format kFluxRecord{"(I4,1X,A10,5F10.0)"};
const Format kFluxEcho{"(10X,I5,1X,A10,20F10.0)"};

// The most boundary-flux regions the flux tables take.
constexpr int kMaxFluxRegions = 4;

// Maps switch index 0..21 to its field, in the same order as kSwitchEcho and the control file.
// Index 16 (MNWflag) onward is the part the older 16-switch form lacks.
std::int32_t* switch_slot(Switches& s, int i) {
  std::int32_t* slots[22] = {&s.ievt,      &s.iflw,      &s.irch,      &s.ipmp,          &s.isir,
                             &s.iprin,     &s.iwegc,     &s.ibflx,     &s.igr,           &s.iswgw,
                             &s.isand,     &s.ippt,      &s.im2k,      &s.iwadj,         &s.isw2gw,
                             &s.irchfac,   &s.mnwflag,   &s.mnw_iunw1, &s.mnw_iunby,     &s.mnw_iunqs,
                             &s.no_alloc_rech, &s.alloc_pump_max};
  return slots[i];
}

ReadStatus read_switch_values(Units& u, Switches& s, int n) {
  std::int32_t v[22];
  // Current values are copied in first, so a 16-value read writes back only the first 16 and
  // leaves the slot data above them untouched.
  for (int i = 0; i < 22; ++i) v[i] = *switch_slot(s, i);
  const ReadStatus st = u.read_free(kCtl, std::span<std::int32_t>(v, static_cast<std::size_t>(n)));
  for (int i = 0; i < n; ++i) *switch_slot(s, i) = v[i];
  return st;
}

void echo_switches(Units& u, Switches& s) {
  u.write_line(kLog, "");
  u.write_line(kLog, "  Varnock; control data");
  for (int i = 0; i < 22; ++i) {
    std::string rec = kSwitchEcho[i].label;
    const Format& value = kSwitchValue;
    std::string v;
    // The switch is formatted with the I3 layout into a string, which ends in the layout's record
    // terminator.
    textio::write_records(value, textio::out_items(*switch_slot(s, i)), v);
    v.pop_back();  // the layout's own record end
    rec += v;
    // The last switch label gets no space before "where:"; all others do.
    rec += i == 21 ? "where:" : " where:";
    u.write_line(kLog, rec);
    for (const char* line : kSwitchEcho[i].lines) u.write_line(kLog, line);
  }
  u.write_line(kLog, "");
}

// Only reports the problem, listing the control file name and five version switches to the screen
// and the log. The caller decides to stop by returning false.
void switch_problem(Units& u, const RunState& st) {
  const Switches& s = st.sw;
  for (const int to : {kScreen, kLog})
    u.write(to, kSwitchProblem, st.control_name, s.iwegc, s.isir, s.irch, s.ibflx, s.igr);
}

// --- count section ---

const Format k2I10{"(2I10)"};
// Holds the same "(I10)" layout as kI10 in alloc.cpp, but each lives in its own anonymous
// namespace.
const Format kI10{"(I10)"};
const Format kNspListing{"(5X,'NUMBER OF STRESS PERIODS',29X,' =',I4,/)"};
const Format kNccListing{"(5X,'NUMBER OF COUNTY CODES (NCC)',26X,'=',I4)"};
const Format kNivListing{"(5X,'NUMBER OF IRRIGATED VEGETATION TYPES (NIV)',12X,'=',I4)"};
const Format kNchpListing{"(5X,'NUMBER OF COUNTY/HUC COMIBNATIONS (NCHP)',14X,'=',I4)"};
// Printed to the screen and log ahead of the record note whenever a count record fails to read.
const Format kCountProblem{
    "('  Varnock; Problem reading control data',/,'           Be sure the:',/,'           Ver 2.1 switch for canal "
    "weight (iwegC),',/,'           Ver 2.4 switch for krigged ppt (irch), & ',/,'           Ver 2.5 switch for "
    "const. flux (ibflux)',' are set properly')"};

// --- table section ---

const Format kReadHeading{"(/,' SUBROUTINE READ')"};
const Format kGeneralListing{"(/,50('-'),/,' DATA READ FROM VARNOCK GENERAL INPUT FILE',/,50('-'))"};
const Format kGeneralCheck{"(/,'  Read; READING DATA GENERAL INPUT FILE (15)')"};
const Format k4I10{"(4I10)"};
const Format kSpHeading{"(/,4X,'STRESS PERIOD    BEG. YR.   END YR.','    BEG. MONTH    END MONTH')"};
const Format kSpLine{"(6X,I5,11X,I5,5X,I5,7X,I5,9X,I5)"};
const Format kF10{"(F10.0)"};
const Format kRchmax{"(/,/,'     MAXIMUM RECHARGE FLAG IN IN/YR = ',E12.4,/)"};
const Format kFactorHeading{
    "(/,'     RECHARGE FACTORS FOR ADJUSTING RECHARGE AMOUNT',/,'    STRUCTURE           CANAL       EXCESS      "
    "EXCESS     ','CAN LEAK',/,'       ID              LEAKAGE    SURF. WATER  GR. WATER   ','W/NO GIS')"};
const Format kFactorRecord{"(A12,4F10.0)"};
const Format kFactorEcho{"(5X,A12,4X,4E12.4)"};
const Format kRimCounts{
    "(/,'     NUMBER OF RIM INFLOW AREAS         = ',I3,/,'     NUMBER OF YEARS OF RIM INFLOW DATA = ',I3)"};
const Format kRimHeading{"(/,'   RIM INFLOW ID          RECHARGE FACTOR')"};
const Format kRimRecord{"(A20,F10.0)"};
const Format kRimEcho{"(6X,A20,F10.3)"};
const Format kFwparRecord{"(6F10.0)"};
const Format kFwparEcho{
    "(/,'     FLOWING WELL RECHARGE FACTOR            = ',E12.6,/,'     FLOWING WELL CONDUCTANCE FACTOR         = "
    "',E12.6,/,'     FLOWING WELL DIAMETER (FT)              = ',E12.6,/,'     FLOWING WELL LENGTH OF PERFORATION "
    "(FT) = ',E12.6,/,'     MINIMUM DRAIN ELEVATION BELOW LAND(FT)  = ',E12.6,/,'     MAXIMUM DRAIN ELEVATION "
    "BELOW LAND(FT)  = ',E12.6)"};
const Format kDrainNote{
    "(/,' IF A DRAIN ELEVATION IN THE DRAIN.DAT FILE IS ABOVE',' LAND ELEVATION',/,' THE ELEVATION IS SET TO "
    "LAND',' ELEVATION MINUS THE MINIMUM DRAIN ELEV',/,/,' IF A DRAIN ELEVATION IS MORE THAN',F6.2,' FEET "
    "BELOW',' LAND ELEVATION',/,' THE ELEVATION IS SET TO',' LAND ELEVATION MINUS THE MAXIMUM DRAIN ELEV')"};
const Format kCountyHeading{"(/,'   COUNTY ABBREV.   COUNTY')"};
const Format kCountyRecord{"(2A12)"};
const Format kCountyEcho{"(8X,2A12)"};
const Format kVegHeading{"(/,/,'  IRRIGATED VEGETATION TYPES',/,/,'       CODE','         VEGETATION TYPE')"};
const Format kVegRecord{"(A12,A20)"};
const Format kVegEcho{"(7X,A8,5X,A20)"};

const Format kReturnShareProblem{
    "('  Read; Problem: flowing-well return-flow share (first flowing-well parameter) =',F12.4,/,"
    "'        it must lie between 0 and 1 for the MODFLOW 2000 drain file (*.drt)')"};

// A stress period covers the months begin..end of each year begin..end
// (the months do not wrap inside a year), so it must name real months and
// cover at least one of them. Months 11 to 2 over two years keep their
// meaning: the kriged-precipitation method reads them as four months in a
// row.
std::string period_fault(std::int32_t by, std::int32_t ey, std::int32_t bm, std::int32_t em) {
  // Only the first fault found is reported, and an empty result means the period is valid. For
  // example, 2000..2000 with months 5..3 fails, while 2000..2001 with months 11..2 passes because
  // the end year is later.
  std::string why;
  if (bm < 1 || bm > 12) {
    why.append("begins in month ").append(std::to_string(bm)).append("; a month is 1 to 12");
  } else if (em < 1 || em > 12) {
    why.append("ends in month ").append(std::to_string(em)).append("; a month is 1 to 12");
  } else if (ey < by) {
    why.append("ends in year ").append(std::to_string(ey)).append(", before it begins in year ");
    why.append(std::to_string(by));
  } else if (ey == by && bm > em) {
    why.append("runs from month ").append(std::to_string(bm)).append(" to month ").append(std::to_string(em));
    why.append(" of one year: it covers no month");
  }
  return why;
}

// A record of the table section that cannot be read ends the run: the
// problem line, the record and its text, the stop line.
[[noreturn]] void table_problem(Units& u) {
  // The note for the current control record is taken before anything is written.
  const std::string where = u.record_note(kCtl);
  for (const int to : {kLog, textio::kStderr}) {
    u.print(to, "  Read; Problem reading file ", kCtl);
    u.write_line(to, where);
    u.print(to, "  Stopped in Read, see *.log");
  }
  stop_run();
}

template <class... A>
void table_read(Units& u, const Format& fmt, A&&... a) {
  // Any status other than ok, including end of file, ends the run; there is no retry.
  if (u.read(kCtl, fmt, static_cast<A&&>(a)...) != ReadStatus::ok) table_problem(u);
}

}  // namespace

bool read_switches(Units& u, RunState& st) {
  Switches& s = st.sw;
  // The full 22-switch form, or the older 16-switch form when the
  // 22-value read meets something that is not a number.
  textio::skipn(u, kCtl);
  // Every section begins with textio::skipn on the control unit before its values are read.
  ReadStatus rs = read_switch_values(u, s, 22);
  // Only a read error triggers the fallback. The file is rewound and re-skipped so the 16-value
  // read starts again at the same record.
  if (rs == ReadStatus::error) {
    u.rewind(kCtl);
    textio::skipn(u, kCtl);
    rs = read_switch_values(u, s, 16);
    // The older form has no MNW or allocation switches, so those six are set to zero.
    for (int i = 16; i < 22; ++i) *switch_slot(s, i) = 0;
  }
  if (rs != ReadStatus::ok) {
    switch_problem(u, st);
    return false;
  }
  echo_switches(u, s);

  // At most 5 sub-irrigated crops are supported; isir=6 reports "6 ... dimension = 5" and stops
  // the read.
  if (s.isir > 5) {
    for (const int to : {kScreen, kLog}) u.write(to, kSirDimension, s.isir, 5);
    return false;
  }

  if (s.irch > 0) {
    u.print(kScreen, " Varnock; Reading Krigged ppt monthly factors");
    for (auto* pf : {&st.ctl.pfirr, &st.ctl.pfnon, &st.ctl.pfsand}) {
      textio::skipn(u, kCtl);
      // Each of the three factor arrays is read whole, with one skipn before each array.
      if (u.read_free(kCtl, std::span<float>(*pf)) != ReadStatus::ok) {
        switch_problem(u, st);
        return false;
      }
      // The factors are read as percentages and stored as fractions, so 85 becomes 0.85.
      for (float& f : *pf) f /= 100.0f;
    }
  }

  if (s.ibflx != 0) {
    u.print(kScreen, " Varnock; Reading Constant Boundary Flux");
    // The sign of ibflx only chooses whether flux is applied. Its magnitude is the region count,
    // e.g. -3 reads three regions.
    const std::int32_t regions = std::abs(s.ibflx);
    if (regions > kMaxFluxRegions) {
      switch_problem(u, st);
      return false;
    }
    // regions was fixed before the switch is zeroed, so the loop below still reads and echoes
    // every region.
    if (s.ibflx < 0) s.ibflx = 0;  // regions read and echoed, no flux applied
    textio::skipn(u, kCtl);
    if (u.read_free(kCtl, st.ibfdist) != ReadStatus::ok) {
      switch_problem(u, st);
      return false;
    }
    u.write(kLog, kFluxHeading);
    textio::skipn(u, kCtl);
    st.ctl.nbfreg = regions;
    // bfdir and bfrate are sized here to exactly `regions` entries, with zero rates, before the
    // records fill them.
    st.ctl.bfdir.assign(static_cast<std::size_t>(regions), FString<10>());
    st.ctl.bfrate.assign(static_cast<std::size_t>(regions), std::array<float, 5>{});
    for (std::int32_t r = 1; r <= regions; ++r) {
      u.print(kScreen, " Reading Constant Boundary Flux for region", r);
      std::int32_t number = 0;
      FString<10>& name = st.ctl.bfdir[static_cast<std::size_t>(r - 1)];
      auto& rate = st.ctl.bfrate[static_cast<std::size_t>(r - 1)];
      // Each region record holds a number, a 10-character direction and five layer rates; the
      // number is read but not stored.
      if (u.read(kCtl, kFluxRecord, number, name, std::span<float>(rate)) != ReadStatus::ok) {
        switch_problem(u, st);
        return false;
      }
      textio::cutdbl(10, name.data(), 10);
      u.write(kLog, kFluxEcho, r, name, std::span<const float>(rate));
    }
  }
  return true;
}

void read_counts(Units& u, RunState& st) {
  Dims& d = st.dims;
  const bool rch = st.sw.irch > 0;
  // Reports the failed count record and ends the run through driver_stop; it does not return.
  auto problem = [&] {
    const std::string where = u.record_note(kCtl);
    for (const int to : {kScreen, kLog}) {
      u.write(to, kCountProblem);
      u.write_line(to, where);
    }
    driver_stop(u);
  };
  // Each count sits on its own record group, with a skipn before it.
  auto read = [&](const Format& fmt, auto&... v) {
    textio::skipn(u, kCtl);
    if (u.read(kCtl, fmt, v...) != ReadStatus::ok) problem();
  };
  // Each count is checked on its own record: none is negative, and the
  // tables of the next section must fit in what is left of the file.
  const auto table = [&](const char* field, std::int32_t n, const char* records) {
    check_count(u, kCtl, field, n, kCtl, records);
  };
  read(k2I10, st.nsp, d.nrfac);
  // NSP below 1 ends the run before the byte test, so 0 is refused even though it would fit any
  // file.
  if (st.nsp < 1) {
    std::string value = "NSP = ";
    value.append(std::to_string(st.nsp));
    count_problem(u, kCtl, value, "a run needs at least one stress period");
  }
  // With NSP=400 and a 300-byte control file, this stops the run.
  table("NSP", st.nsp, "a record for every stress period");
  table("NRFAC", d.nrfac, "a record for every structure with recharge factors");
  u.write(kLst, kNspListing, st.nsp);
  read(k2I10, d.nrima, d.nrimy);
  table("NRIMA", d.nrima, "a record for every rim inflow area");
  // NRIMY has no records of its own in the control file, so only its sign is checked here.
  check_count(u, kCtl, "NRIMY", d.nrimy, kCtl, "");
  // The rim inflow file, when it is read, has a record for every year of every area.
  if (rch && u.connected(unit::rim_inflow))
    check_count(u, kCtl, "NRIMA x NRIMY", static_cast<std::int64_t>(d.nrima) * d.nrimy, unit::rim_inflow,
                "a record for every year of every rim inflow area");
  read(kI10, d.ncc);
  table("NCC", d.ncc, "a record for every county");
  if (rch) u.write(kLst, kNccListing, d.ncc);
  read(kI10, d.niv);
  table("NIV", d.niv, "a record for every irrigated vegetation type");
  if (rch) u.write(kLst, kNivListing, d.niv);
  read(kI10, d.nchp);
  // NCHP sizes nothing in this file, so only its sign is checked.
  check_count(u, kCtl, "NCHP", d.nchp, kCtl, "");
  if (rch) u.write(kLst, kNchpListing, d.nchp);
}

void allocate_tables(RunState& st, PoolUsage& usage) {
  ControlTables& c = st.ctl;
  const Dims& d = st.dims;
  // Negative counts become empty tables instead of wrapping to huge sizes.
  auto n = [](std::int32_t v) { return static_cast<std::size_t>(v > 0 ? v : 0); };
  // One column per stress period, with four rows: begin year, end year, begin month and end month,
  // as read_tables fills them.
  c.sptab.resize(4, n(st.nsp));
  c.rfacs.resize(4, n(d.nrfac));
  c.rimfac.resize(n(d.nrima));
  c.rfacid.assign(n(d.nrfac), FString<12>());
  c.rfrimid.assign(n(d.nrima), FString<20>());
  c.cntyab.assign(n(d.ncc), FString<12>());
  c.cntynm.assign(n(d.ncc), FString<12>());
  c.ivcode.assign(n(d.niv), FString<12>());
  usage.add(c.sptab);
  usage.add(c.rfacs);
  usage.add(c.rimfac);
  // Identifiers are tallied by string count, not by character count. For example, nrfac=3,
  // nrima=2, ncc=5 and niv=4 give 3+2+5+5+4=19, because county names and abbreviations both take
  // ncc.
  usage.identifiers += static_cast<std::int64_t>(c.rfacid.size() + c.rfrimid.size() + c.cntyab.size() +
                                                 c.cntynm.size() + c.ivcode.size());
}

// Needs allocate_tables first: every loop writes into tables sized from the counts. Records are
// read whatever the switches are; the switches only decide what is echoed to the listing.
void read_tables(Units& u, RunState& st) {
  const Switches& s = st.sw;
  ControlTables& c = st.ctl;
  const Dims& d = st.dims;
  const bool rch = s.irch > 0;

  u.write(unit::check, kReadHeading);
  u.write(kLog, kReadHeading);
  u.print(kLog, "  Read; Canal weight adjustment (0=No, 1=yes) = ", s.iwegc);
  u.write(kLst, kGeneralListing);
  u.write(unit::check, kGeneralCheck);
  u.print(textio::kStderr, "  Read; Reading General Input Data (15)");
  u.print(kLog, "  Read; Reading General Input Data (15)");

  // Stress periods and the period of record.
  textio::skipn(u, kCtl);
  // These starting values make the first period set both ends of the record; periods 1990-1995 and
  // 1985-2000 give 1985 to 2000.
  c.iyrbeg = 9999;
  c.iyrend = 0;
  // read_counts has already required at least one period, so iyrbeg and iyrend always get real
  // years.
  for (std::int32_t p = 1; p <= st.nsp; ++p) {
    table_read(u, k4I10, c.sptab(1, p), c.sptab(2, p), c.sptab(3, p), c.sptab(4, p));
    const std::string fault = period_fault(c.sptab(1, p), c.sptab(2, p), c.sptab(3, p), c.sptab(4, p));
    if (!fault.empty()) {
      std::string msg = "  Read; Problem in file ";
      msg.append(u.name(kCtl)).append(" (unit ").append(std::to_string(kCtl)).append("), record ");
      msg.append(std::to_string(u.record_number(kCtl))).append(": stress period ").append(std::to_string(p));
      for (std::int32_t k = 1; k <= 4; ++k) msg.append(k == 1 ? " (" : " ").append(std::to_string(c.sptab(k, p)));
      msg.append(")");
      std::string why = "           ";
      why.append(fault);
      for (const int to : {kLog, textio::kStderr}) {
        u.write_line(to, msg);
        u.write_line(to, why);
      }
      // The period message is written first, then table_problem adds the record note and stops.
      table_problem(u);
    }
    if (c.sptab(1, p) < c.iyrbeg) c.iyrbeg = c.sptab(1, p);
    if (c.sptab(2, p) > c.iyrend) c.iyrend = c.sptab(2, p);
  }
  u.write(kLst, kSpHeading);
  for (std::int32_t p = 1; p <= st.nsp; ++p)
    u.write(kLst, kSpLine, p, c.sptab(1, p), c.sptab(2, p), c.sptab(3, p), c.sptab(4, p));

  textio::skipn(u, kCtl);
  // RCHMAX is read even when recharge is off, which keeps the records that follow in step.
  table_read(u, kF10, c.rchmax);
  if (rch) {
    u.write(kLst, kRchmax, c.rchmax);
    u.write(kLst, kFactorHeading);
  }

  textio::skipn(u, kCtl);
  for (std::int32_t k = 1; k <= d.nrfac; ++k) {
    FString<12>& id = c.rfacid[static_cast<std::size_t>(k - 1)];
    table_read(u, kFactorRecord, id, c.rfacs(1, k), c.rfacs(2, k), c.rfacs(3, k), c.rfacs(4, k));
    // Factor records are echoed only with detailed printout level 2.
    if (rch && s.iprin == 2) u.write(kLst, kFactorEcho, id, c.rfacs(1, k), c.rfacs(2, k), c.rfacs(3, k), c.rfacs(4, k));
  }

  if (rch) {
    u.write(kLst, kRimCounts, d.nrima, d.nrimy);
    u.write(kLst, kRimHeading);
  }
  textio::skipn(u, kCtl);
  for (std::int32_t k = 1; k <= d.nrima; ++k) {
    FString<20>& id = c.rfrimid[static_cast<std::size_t>(k - 1)];
    table_read(u, kRimRecord, id, c.rimfac(k));
    if (rch) u.write(kLst, kRimEcho, id, c.rimfac(k));
  }

  // A negative iflw still reads the six parameters, so the file keeps its layout, but they are not
  // echoed.
  if (s.iflw != 0) {
    textio::skipn(u, kCtl);
    table_read(u, kFwparRecord, std::span<float>(c.fwpar));
    if (s.iflw > 0) {
      u.write(kLst, kFwparEcho, std::span<const float>(c.fwpar));
      // The sixth parameter, the maximum drain depth, fills the note's F6.2 field.
      u.write(kLst, kDrainNote, c.fwpar[5]);
    }
    // The drain-with-return-flow file carries the first value as the share of
    // each flowing well's flow returned to layer 1; MODFLOW stops outside 0..1.
    if (s.iflw > 0 && s.im2k == 1 && !(c.fwpar[0] >= 0.0f && c.fwpar[0] <= 1.0f)) {
      for (const int to : {kLog, textio::kStderr}) u.write(to, kReturnShareProblem, c.fwpar[0]);
      table_problem(u);
    }
  }

  if (rch) u.write(kLst, kCountyHeading);
  textio::skipn(u, kCtl);
  // cntyab was sized to NCC with negatives clamped, so the loop runs exactly over the county
  // records.
  for (std::size_t k = 0; k < c.cntyab.size(); ++k) {
    table_read(u, kCountyRecord, c.cntyab[k], c.cntynm[k]);
    if (rch) u.write(kLst, kCountyEcho, c.cntyab[k], c.cntynm[k]);
  }

  if (rch) u.write(kLst, kVegHeading);
  textio::skipn(u, kCtl);
  for (std::size_t k = 0; k < c.ivcode.size(); ++k) {
    // The type name is read only to keep the record aligned and for the listing echo.
    FString<20> type_name;  // echoed only
    table_read(u, kVegRecord, c.ivcode[k], type_name);
    if (rch) u.write(kLst, kVegEcho, c.ivcode[k], type_name);
  }
}

}  // namespace varnock
