/*
 * Reads the consumptive use (CU) file into CuData, one block per structure, keeping only the years
 * of the run. For each year and month it stores the CU slots and the per-crop requirement and
 * area. It can also split the unused water into return flows, runoff and spray through retflow.
 * CuReader::run does the work in a fixed order: size the tables, read every block in file order,
 * check the period, echo, log the irrigated area totals, then write the surface water return (SWR)
 * file. allocate_cu and read_cu do nothing with the file when cu_needed is false, except that
 * read_cu still writes the SWR header.
 */
#include "input/cu_data.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "textio/routines.hpp"
#include "input/read_problem.hpp"
#include "textio/stop.hpp"

namespace varnock {

using textio::Format;
using textio::FString;
using textio::ItemKind;
using textio::ItemRef;
using textio::kScreen;
using textio::ReadStatus;
using textio::Units;

namespace {

const Format kCuBanner{"(/,/,50('-'),/,' CONSUMPTIVE USE DATA',/,' VALUES ARE IN ','ACRE-FEET PER MONTH',/,50('-'),/)"};
const Format kSeeCudata{"('     SEE CUDATA.OUT FILE')"};
const Format kCuCheck{"(/,'  Read; READING CONSUMPTIVE USE MODEL DATA')"};
const Format kProgress{"('+','   Read; Reading CU Data (30) for Structure ',I5,' of ',I5,1X,F5.0,'%')"};

// The records of a structure block that are read.
const Format kIdLine{"(11X,A12,A24)"};
const Format kYearSpan{"(16X,I4,3X,I4)"};
const Format kYear{"(I4)"};
const Format kPercent{"(32X,F8.0)"};
const Format kAreaLabel{"(14X,A7)"};
const Format kAreas{"(7X,20F11.0)"};
// The fields are taken in the order of the item list built in read_year: nine CU values, then a
// requirement and area pair per crop, then one value that is dropped. Changing either side means
// changing both.
const Format kMonth{"(38X,F11.0,23X,F11.0,6X,F8.0,46X,F9.0,11X,F12.0,18X,F9.0,53X,20F9.0)"};

const Format kSplitProblem{
    "('  RetFlow; Problem ',/,'    NoUseSW = ',F8.2,'NoUseGW = ',F8.2,' Total = ',F8.2,/,'    NoUseF  = ',F8.2,"
    "'NoUseSp = ',F8.2,' Total = ',F8.2)"};
const Format kBalanceProblem{
    "('  RetFlow;Problem with balance on unused water in ',2I4,' sm2 = ',F10.2,' Delta = ',F10.2,/,'    NoUse SW "
    "= ',F10.2,' NoUse GW = ',F10.2,' Tot      = ',F10.2,/,'    SW to GW = ',F10.2,' GW to GW = ',F10.2,' SW to "
    "SW = ',F10.2,' Gw to SW = ',F10.2,' Loss = ',F10.2,' Tot = ',F10.2)"};
const Format kBalanceDetail{"(A12,3I5,4F8.0,2F8.2,20F8.0)"};

const Format kEchoStructure{"(/,'  STRUCTURE ID - ',A12,'    NO. OF YRS OF DATA=',I5)"};
const Format kEchoHeading{
    "(/,'  YEAR    MON   CU REQ    DIV      LOSS','     SWRF     GWDV     GWRF     GWSP     GWNS','     DEFS   "
    "Iwr(1)  area(1)   Iwr(2)  area(2)')"};
const Format kEchoMonth{"(2I6,20F9.2)"};

const Format kTotal1998{"(/,' Read; Total Irrig area Total (1998)        = ',F14.4,' acres',F14.4,' sqmi',/)"};
const Format kActive1998{
    "(/,' Read; Total Irrigaged area Active (1998)   = ',F14.4,' acres',F14.4,' sqmi',/,'       Total Irrig area "
    "* Fac Active (1998) = ',F14.4,' acres',F14.4,' sqmi',/)"};

const Format kSwrHeader{
    "('#',/,'# VarnockXx.swr; Surface Water Return Flow Data',' Produced by Varnock',/,'#',/,'#                   "
    "Surface Water Runoff (af/mo)',74X,' Applied Water via Flood Irrig. (af/mo)',/,'# Yr ID           ','     Jan  "
    "   Feb     Mar     Apr     May     Jun     Jul','     Aug     Sep     Oct     Nov     Dec    Total','     Jan  "
    "   Feb     Mar     Apr     May     Jun     Jul','     Aug     Sep     Oct     Nov     Dec Acres-Fl',' Structure "
    "Name',/,'#--e-b----------e','b------eb------eb------eb------eb------eb------e','b------eb------eb------eb------e"
    "b------eb------eb--------e','b------eb------eb------eb------eb------eb------e','b------eb------eb------eb------e"
    "b------eb------eb--------e','xb----------------------e',/,I5,'/',I4,'  -  ',I5,'/',I4,' ACFT  CYR')"};
const Format kSwrLine{"(I4,1X,A12,12F8.0,F10.0,12F8.0,F10.0,1X,A24)"};

// A structure block: the ID record, 6 title records, the year span, n + 31
// summary records, 20 records per year, and 2 closing records (21 n + 41).
constexpr std::int64_t kTitleRecords = 6;
constexpr std::int64_t kSummaryRecords = 31;  // plus one per year
// read_year consumes exactly this many records in both branches of the split switch, so the skip
// counts in read_block stay right.
constexpr std::int64_t kRecordsPerYear = 20;  // year, 6 area records, 12 months, 1 trailing
constexpr std::int64_t kClosingRecords = 2;
// The first progress line and then every 25th structure.
constexpr std::int32_t kProgressEvery = 25;
constexpr float kAcresPerSqmi = 640.0f;
// Area values up to this are no area: the irrigated area is the last value before one.
constexpr float kNoArea = 0.001f;
constexpr std::int32_t kAreaYear = 1998;  // the year whose irrigated area the log totals
constexpr std::size_t kAreaValues = 10;
constexpr int kMaxCrops = 5;

// Binds the CU unit so callers can stop the run with a read problem in one call; it never returns.
[[noreturn]] void read_problem(Units& u) { varnock::read_problem(u, unit::cu); }

// Values so large that the arithmetic on them overflows: the run ends rather
// than write an infinity or NaN to any file.
[[noreturn]] void out_of_range(Units& u, const std::string& what) {
  // The message goes to both the log and the screen before the run stops, so the stop is reported
  // wherever the run is watched.
  const std::string msg = "  Read; Problem CU values out of range (" + what + ")";
  for (const int to : {unit::log, kScreen}) u.write_line(to, msg);
  stopped_in_read(u);
}

// Drops trailing blanks only, so that fixed-width IDs read in messages without their padding.
std::string trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// Describes n consecutive floats starting at p for a read or write. integer keeps the address of
// v, so v must outlive the call that uses the item.
ItemRef reals(const float* p, std::size_t n = 1) { return {ItemKind::f32, p, n, 0, 1}; }
ItemRef integer(const std::int32_t& v) { return {ItemKind::i32, &v, 1, 0, 1}; }

bool all_finite(std::initializer_list<float> v) {
  return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
}

// Empties a table (giving its storage back) before it is sized again, so two
// sizes of it are never held at once.
template <class A, class... N>
void refit(A& a, N... n) {
  a = A{};
  a.resize(n...);
}

// Fills the header's closing line as "1/first - 12/last", from month 1 of the first year to month
// 12 of the last.
void write_swr_header(Units& u, std::int32_t first, std::int32_t last) {
  u.write(unit::swr, kSwrHeader, 1, first, 12, last);
}

// Holds references to the units, the run state and the tables it fills, and copies the run's first
// and last years. run is its only entry point.
class CuReader {
 public:
  CuReader(Units& u, const RunState& st, CuData& cu)
      : u_(u), st_(st), cu_(cu), iyrbeg_(st.ctl.iyrbeg), iyrend_(st.ctl.iyrend) {}

  void run(const CuAreaTotals& areas);

 private:
  void size_tables();
  void read_block(std::int32_t k);
  void read_year(std::int32_t k, std::int32_t y);
  void split_unused_water(std::int32_t k, std::int32_t y, std::int32_t m, std::int32_t year, float at, float af,
                          float as);
  void echo();
  void write_swr();

  [[noreturn]] void problem() { read_problem(u_); }
  // Every skipped record must exist: running out of records stops the run as a read problem.
  void skip(std::int64_t n) {
    std::string_view rec;
    for (std::int64_t i = 0; i < n; ++i)
      if (!u_.next_record(unit::cu, rec)) problem();
  }
  template <class... A>
  void read(const Format& fmt, A&&... a) {
    if (u_.read(unit::cu, fmt, static_cast<A&&>(a)...) != ReadStatus::ok) problem();
  }

  Units& u_;
  const RunState& st_;
  CuData& cu_;
  const std::int32_t iyrbeg_, iyrend_;
};

void CuReader::size_tables() {
  CuData& c = cu_;
  c.ndc = std::max(0, st_.dims.ndc);
  // The run's years, inclusive: 1990 to 1999 gives 10. A reversed span gives 0 years and no year
  // tables.
  c.nyrs = std::max(0, iyrend_ - iyrbeg_ + 1);
  // Crop tables get one row per sub-irrigated crop, at most five.
  c.isir = std::clamp(st_.sw.isir, 0, kMaxCrops);
  c.irrigated_1998 = 0.0f;
  refit(c.cuid, c.ndc);
  refit(c.cuname, c.ndc);
  refit(c.cuyrs, 2, c.ndc);
  refit(c.cudat, 11, c.ndc, c.nyrs, 12);
  refit(c.siriwr, c.isir, c.ndc, c.nyrs, 12);
  refit(c.sirarea, c.isir, c.ndc, c.nyrs, 12);
  refit(c.swtosw, c.ndc, c.nyrs, 12);
  refit(c.spray, c.ndc, c.nyrs, 12);
  refit(c.floodaw, c.ndc, c.nyrs, 12);
  refit(c.floodac, c.ndc, c.nyrs);
}

void CuReader::run(const CuAreaTotals& areas) {
  const Switches& s = st_.sw;
  u_.write_line(unit::log, "  Read; Reading recharge data from CU file ;");
  u_.print(unit::log, " irch, ipmp, isir", s.irch, s.ipmp, s.isir);
  u_.rewind(unit::cu);
  u_.write(unit::listing, kCuBanner);
  if (s.iprin > 0) {
    u_.write(unit::cu_echo, kCuBanner);
    u_.write(unit::listing, kSeeCudata);
  }
  u_.write(unit::check, kCuCheck);
  for (const int to : {kScreen, unit::log}) u_.write_line(to, "  Read; Reading CU Data (30)");

  size_tables();
  for (std::int32_t k = 1; k <= cu_.ndc; ++k) {
    // The progress line appears for structures 1, 26, 51 and so on.
    if ((k - 1) % kProgressEvery == 0)
      u_.write(kScreen, kProgress, k, cu_.ndc, 100.0f * static_cast<float>(k) / static_cast<float>(cu_.ndc));
    read_block(k);
  }

  // Every block stored is taken to cover the period of record; without any
  // block the check is given the period itself.
  std::int32_t first = iyrbeg_, last = iyrend_;
  if (cu_.ndc > 0) {
    first = cu_.cuyrs(1, 1);
    last = cu_.cuyrs(2, 1);
    for (std::int32_t k = 2; k <= cu_.ndc; ++k) {
      first = std::min(first, cu_.cuyrs(1, k));
      last = std::max(last, cu_.cuyrs(2, k));
    }
  }
  textio::chktime(u_, unit::log, iyrbeg_, iyrend_, first, last, "Cu_Data");

  if (s.iprin > 0) echo();

  const float irr = cu_.irrigated_1998;
  u_.write(unit::log, kTotal1998, irr, irr / kAcresPerSqmi);
  // Irrigated acres of the active area, less the ET acres (or less their factored acres), with
  // square miles at 640 acres each.
  const float active = areas.active_acres - areas.et_acres;
  const float active_fac = areas.active_acres - areas.et_fac_acres;
  u_.write(unit::log, kActive1998, active, active / kAcresPerSqmi, active_fac, active_fac / kAcresPerSqmi);

  write_swr_header(u_, first, last);
  write_swr();
  u_.close(unit::swr);
}

void CuReader::read_block(std::int32_t k) {
  FString<12> id;
  FString<24> name;
  read(kIdLine, id, name);
  cu_.cuid(k) = id;
  cu_.cuname(k) = name;
  skip(kTitleRecords);
  std::int32_t first = 0, last = 0;
  read(kYearSpan, first, last);

  // The block must hold a year for every year index, counted from IYRBEG or
  // from its own first year when that is later (logged below); anything else
  // would take records of the next block as data.
  const std::int64_t n = static_cast<std::int64_t>(last) - first + 1;
  const std::int64_t nsim = cu_.nyrs;
  const std::int64_t start = std::max(first, iyrbeg_);
  if (n < 1 || (nsim > 0 && last < start + nsim - 1)) {
    u_.write_line(unit::log, "  Read; Problem CU structure " + trimmed(id.view()) + " holds the years " +
                                 std::to_string(first) + " - " + std::to_string(last) + ", the run needs " +
                                 std::to_string(start) + " - " + std::to_string(start + nsim - 1));
    problem();
  }

  // Years before the run, then the summary records, are passed over unread.
  const std::int64_t before = std::min<std::int64_t>(n, std::max<std::int64_t>(0, iyrbeg_ - first));
  skip(kRecordsPerYear * before + n + kSummaryRecords);
  // The stored span is the run's span whatever the block held, so the period check in run sees
  // IYRBEG to IYREND.
  cu_.cuyrs(1, k) = iyrbeg_;
  cu_.cuyrs(2, k) = iyrend_;
  for (std::int32_t y = 1; y <= cu_.nyrs; ++y) read_year(k, y);
  // The years after the run and the two closing records. For a block that
  // starts by IYRBEG this is the 2 records after IYREND's trailing record and
  // 20 per later year.
  skip(kRecordsPerYear * (n - before - nsim) + kClosingRecords);
}

void CuReader::read_year(std::int32_t k, std::int32_t y) {
  std::int32_t year = 0;
  read(kYear, year);
  // A first year other than IYRBEG is only logged. The data are still stored under year index 1.
  if (y == 1 && year != iyrbeg_) u_.print(unit::log, "  Read; Problem skipping CU years", year, iyrbeg_);

  // Percentages and crop areas: read (and so checked) whenever the split
  // switch is on, used by RetFlow only when it is 1.
  const std::int32_t iswgw = st_.sw.iswgw;
  float at = 0.0f, as = 0.0f, af = 0.0f;
  if (iswgw != 0) {
    float p1 = 0.0f, p2 = 0.0f;
    FString<7> label;
    std::array<float, kAreaValues> a{};
    read(kPercent, p1);
    read(kPercent, p2);
    skip(1);
    read(kAreaLabel, label);
    skip(1);
    read(kAreas, std::span<float>(a));
    at = a[0];
    // The first value is always taken. Later values replace it until one is 0.001 or less: {120,
    // 80, 0, 95, ...} gives 80.
    for (std::size_t i = 1; i < a.size() && a[i] > kNoArea; ++i) at = a[i];
    as = at * p1 / 100.0f * p2 / 100.0f;
    af = std::max(0.0f, at - as);
    // Summed over every structure whose block holds the year, for the log's total.
    if (year == kAreaYear) cu_.irrigated_1998 = cu_.irrigated_1998 + at;
    if (!all_finite({as, af, cu_.irrigated_1998}))
      out_of_range(u_, "areas of structure " + trimmed(cu_.cuid(k).view()) + " in " + std::to_string(year));
  } else {
    // Six records, the same count the branch above reads, so the month records line up either way.
    skip(6);
  }

  const std::int32_t isir = cu_.isir;
  for (std::int32_t m = 1; m <= 12; ++m) {
    // Slot s of the month is c[s - 1], with the slots numbered from 1 as in cu_slot.
    float* c = &cu_.cudat(1, k, y, m);
    float ignored = 0.0f;
    // Slots 2-4, 6-8, then GWSP, GWNS and DEFS, the crop pairs and one value more.
    std::array<ItemRef, 5 + 2 * kMaxCrops> items;
    std::size_t n = 0;
    items[n++] = reals(c + 1, 3);
    items[n++] = reals(c + 5, 3);
    items[n++] = reals(c + 8, 2);
    items[n++] = reals(c + 4);
    for (std::int32_t j = 1; j <= isir; ++j) {
      items[n++] = reals(&cu_.siriwr(j, k, y, m));
      items[n++] = reals(&cu_.sirarea(j, k, y, m));
    }
    // The record's final value is read only so the field is consumed; it is not stored.
    items[n++] = reals(&ignored);
    if (u_.read(unit::cu, kMonth, std::span<const ItemRef>(items.data(), n)) != ReadStatus::ok) problem();
    // The year goes into the table as a float in its slot. IWR1 copies crop 1's requirement, or 0
    // without crops.
    c[cu_slot::year - 1] = static_cast<float>(year);
    c[cu_slot::iwr1 - 1] = isir > 0 ? cu_.siriwr(1, k, y, m) : 0.0f;
    // Only switch value 1 splits; other non-zero values read and check the areas but leave the
    // file's return flows as read.
    if (iswgw == 1) split_unused_water(k, y, m, year, at, af, as);
  }
  skip(1);
}

void CuReader::split_unused_water(std::int32_t k, std::int32_t y, std::int32_t m, std::int32_t year, float at, float af,
                                  float as) {
  float* c = &cu_.cudat(1, k, y, m);
  RetFlowIn in;
  in.div = c[cu_slot::div - 1];
  in.loss = c[cu_slot::loss - 1];
  in.swrf = c[cu_slot::swrf - 1];
  in.gwrf = c[cu_slot::gwrf - 1];
  in.gwsp = c[cu_slot::gwsp - 1];
  in.gwns = c[cu_slot::gwns - 1];
  in.at = at;
  in.af = af;
  in.as = as;
  const RetFlowOut o = retflow(in);
  if (!o.finite())
    out_of_range(u_, "structure " + trimmed(cu_.cuid(k).view()) + " in " + std::to_string(year) + ", month " +
                         std::to_string(m));
  if (o.split_problem) u_.write(unit::log, kSplitProblem, in.swrf, in.gwrf, o.u, o.uf, o.us, o.uf + o.us);
  if (o.balance_problem) {
    u_.write(unit::log, kBalanceProblem, year, m, 1.0f, o.delta, in.swrf, in.gwrf, o.u, o.swrf, o.gwrf, o.swsw, o.gwsw,
             o.spray, o.t0 + o.swrf + o.gwrf);
    u_.write(unit::log, kBalanceDetail, cu_.cuid(k), year, m, k, at, af, as, o.fl, o.d, 100.0f * o.f, o.r, o.swsw,
             o.gwsw, o.swgwf, o.gwgwf, o.swgws, o.gwgws, o.u, o.swrf, o.gwrf, o.r, o.spray);
  }
  // From here the table holds the split return flows, not the values read from the file.
  c[cu_slot::swrf - 1] = o.swrf;
  c[cu_slot::gwrf - 1] = o.gwrf;
  cu_.swtosw(k, y, m) = o.r;
  cu_.spray(k, y, m) = o.spray;
  cu_.floodaw(k, y, m) = o.floodaw;
  // Written every month with the same year's flood acres.
  cu_.floodac(k, y) = af;
}

void CuReader::echo() {
  const int to = unit::cu_echo;
  for (std::int32_t k = 1; k <= cu_.ndc; ++k) {
    // Printed only when IPRIN is positive, after every block has been read, so the echo shows the
    // values after any split.
    u_.write(to, kEchoStructure, cu_.cuid(k), cu_.nyrs);
    for (std::int32_t y = 1; y <= cu_.nyrs; ++y) {
      u_.write(to, kEchoHeading);
      for (std::int32_t m = 1; m <= 12; ++m) {
        const float* c = &cu_.cudat(1, k, y, m);
        const std::int32_t year = static_cast<std::int32_t>(c[cu_slot::year - 1]);
        std::array<ItemRef, 6 + 2 * kMaxCrops> items;
        std::size_t n = 0;
        items[n++] = integer(year);
        items[n++] = integer(m);
        items[n++] = reals(c + 1, 3);  // CU REQ, DIV, LOSS
        items[n++] = reals(c + 5, 5);  // SWRF, GWDV, GWRF, GWSP, GWNS
        items[n++] = reals(c + 4);     // DEFS
        for (std::int32_t j = 1; j <= cu_.isir; ++j) {
          items[n++] = reals(&cu_.siriwr(j, k, y, m));
          items[n++] = reals(&cu_.sirarea(j, k, y, m));
        }
        u_.write(to, kEchoMonth, std::span<const ItemRef>(items.data(), n));
      }
    }
  }
}

void CuReader::write_swr() {
  // The step between consecutive months of one structure and year, so the strided views give that
  // row's 12 months.
  const std::ptrdiff_t month_stride = cu_.swtosw.stride(3);
  for (std::int32_t y = 1; y <= cu_.nyrs; ++y) {
    float year_total = 0.0f;
    for (std::int32_t k = 1; k <= cu_.ndc; ++k) {
      float total = 0.0f;
      for (std::int32_t m = 1; m <= 12; ++m) total = total + cu_.swtosw(k, y, m);
      if (!std::isfinite(total))
        out_of_range(u_, "runoff of structure " + trimmed(cu_.cuid(k).view()) + " in year index " + std::to_string(y));
      year_total = year_total + total;
      // The row's year is taken from month 1's year slot, as read from the block.
      const auto year = static_cast<std::int32_t>(cu_.cudat(cu_slot::year, k, y, 1));
      u_.write(unit::swr, kSwrLine, year, cu_.cuid(k), textio::strided(&cu_.swtosw(k, y, 1), 12, month_stride), total,
               textio::strided(&cu_.floodaw(k, y, 1), 12, month_stride), cu_.floodac(k, y), cu_.cuname(k));
    }
    // The log's year comes from the run's span, not from the file.
    const std::int32_t year = iyrbeg_ + y - 1;
    if (!std::isfinite(year_total)) out_of_range(u_, "runoff total of " + std::to_string(year));
    u_.print(unit::log, "  Read; Total SW Returns in year ", year, " = ", year_total);
  }
}

}  // namespace

void allocate_cu(CuData& cu, const RunState& st, PoolUsage& usage) {
  // Starts from empty tables, so a run that does not need CU data keeps none.
  cu = CuData{};
  if (!cu_needed(st.sw)) return;
  cu.ndc = std::max(0, st.dims.ndc);
  cu.nyrs = std::max(0, st.dims.nyrs);
  cu.isir = std::clamp(st.sw.isir, 0, kMaxCrops);
  cu.cuid.resize(cu.ndc);
  cu.cuname.resize(cu.ndc);
  cu.cuyrs.resize(2, cu.ndc);
  cu.cudat.resize(11, cu.ndc, cu.nyrs, 12);
  cu.siriwr.resize(cu.isir, cu.ndc, cu.nyrs, 12);
  cu.sirarea.resize(cu.isir, cu.ndc, cu.nyrs, 12);
  cu.swtosw.resize(cu.ndc, cu.nyrs, 12);
  cu.spray.resize(cu.ndc, cu.nyrs, 12);
  cu.floodaw.resize(cu.ndc, cu.nyrs, 12);
  cu.floodac.resize(cu.ndc, cu.nyrs);

  usage.add(cu.cuid);
  usage.add(cu.cuname);
  usage.add(cu.cuyrs);
  // The three largest tables are counted as plain reals.
  usage.reals += static_cast<std::int64_t>(cu.cudat.size() + cu.siriwr.size() + cu.sirarea.size());
  usage.add(cu.swtosw);
  usage.add(cu.spray);
  usage.add(cu.floodaw);
  usage.add(cu.floodac);
}

void read_cu(Units& u, const RunState& st, CuData& cu, const CuAreaTotals& areas) {
  if (cu_needed(st.sw)) {
    CuReader(u, st, cu).run(areas);
    return;
  }
  // Not read: the return file still gets its header, over the run's years.
  write_swr_header(u, st.ctl.iyrbeg, st.ctl.iyrend);
  u.close(unit::swr);
}

// Also checks the sums and the percentage that are printed, such as uf + us and 100 f, since they
// can overflow even when their parts do not.
bool RetFlowOut::finite() const {
  return all_finite(
      {wsw,  swfl, fl,    swsp,  u,   uf,    us,    uf + us, floodaw, d,    f,    100.0f * f,       r,    share,
       swsw, gwsw, swgwf, gwgwf, wsp, spray, swgws, gwgws,   t0,      swrf, gwrf, t0 + swrf + gwrf, delta});
}

RetFlowOut retflow(const RetFlowIn& in) {
  RetFlowOut o;
  // Surface water delivered, and its part applied by flood (in proportion to the flood area).
  o.wsw = in.div - in.loss;
  // The part of delivered surface water applied by flood, in proportion to flood area: 90
  // delivered, 30 of 50 acres flooded gives 54.
  o.swfl = in.at != 0.0f ? in.af * o.wsw / in.at : 0.0f;
  o.fl = in.gwns + o.swfl;
  o.swsp = std::max(0.0f, o.wsw - o.swfl);
  o.u = in.swrf + in.gwrf;

  // Unused water of flood and of sprinkler irrigation.
  if (o.fl > 0.001f) {
    // Twenty percent of the sprinkler water is charged to the sprinkler side before the rest of
    // the returns count as flood unused water.
    o.uf = std::max(0.0f, in.swrf - 0.2f * (o.swsp + in.gwsp) + in.gwrf);
    o.us = o.u - o.uf;
  } else {
    o.us = o.u;
    o.uf = 0.0f;
  }
  o.split_problem = std::abs(o.u - (o.uf + o.us)) > 0.1f;

  // Flood: runoff grows with the applied depth D (inches), 10 % up to 12 inches.
  if (in.af > 0.001f) {
    o.floodaw = o.fl;
    if (o.fl > 0.001f) {
      o.d = o.fl / in.af * 12.0f;
      // The runoff depth f x D is continuous at 12 inches (1.2 inches there); beyond that, half of
      // each extra inch runs off. Example: 60 af on 30 acres gives D = 24, f = (6 + 1.2) / 24 =
      // 0.3 and runoff 0.3 x 24 x 30 / 12 = 18 af, capped by uf.
      o.f = o.d <= 12.0f ? 0.1f * o.d / 12.0f : ((o.d - 12.0f) * 0.5f + 1.2f) / o.d;
      o.r = std::min(o.uf, o.f * o.d * in.af / 12.0f);
      // The surface water fraction of flood water divides both the runoff and the water left after
      // runoff.
      o.share = o.swfl / o.fl;
      o.swsw = o.r * o.share;
      o.gwsw = std::max(0.0f, o.r - o.swsw);
      o.swgwf = std::max(0.0f, (o.uf - o.swsw - o.gwsw) * o.share);
      o.gwgwf = std::max(0.0f, o.uf - o.swsw - o.swgwf - o.gwsw);
    }
  }

  // Sprinkler: 3 % of the water is lost as spray.
  if (in.as > 0.001f) {
    o.wsp = o.swsp + in.gwsp;
    o.spray = 0.03f * o.wsp;
    // Guarded so that no sprinkler water gives a zero surface part instead of a division by zero.
    const float sw_part = o.wsp != 0.0f ? (o.us - o.spray) * o.swsp / o.wsp : 0.0f;
    o.swgws = std::max(0.0f, sw_part);
    o.gwgws = std::max(0.0f, o.us - o.swgws - o.spray);
  }

  o.t0 = o.swsw + o.gwsw + o.spray;
  o.swrf = o.swgwf + o.swgws;
  // The remainder goes to groundwater return. delta is non-zero only when a clamp to zero has
  // removed water, and beyond 1 af it is logged.
  o.gwrf = std::max(0.0f, o.u - o.t0 - o.swrf);
  o.delta = o.u - (o.t0 + o.swrf + o.gwrf);
  o.balance_problem = std::abs(o.delta) > 1.0f;
  return o;
}

}  // namespace varnock
