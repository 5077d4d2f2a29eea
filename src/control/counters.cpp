#include "control/counters.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "textio/format.hpp"
#include "textio/stop.hpp"

namespace varnock {

namespace {

using textio::Format;
using textio::FString;
using textio::ReadStatus;
using textio::Units;

// Check-file section lines.
const Format kDivcntHead{"(/,' SUBROUTINE DIVCNT')"};
const Format kIrlcntHead{"(/,' SUBROUTINE IRLCNT')"};
const Format kRmacntHead{"(/,' SUBROUTINE RMACNT')"};
const Format kCucntHead{"(/,' SUBROUTINE CUCNT')"};
const Format kWelcntHead{"(/,' SUBROUTINE WELCNT')"};
const Format kEtvcntHead{"(/,' SUBROUTINE ETVCNT')"};
const Format kFlwcntHead{"(/,' SUBROUTINE FLWCNT')"};
const Format kPcpcntHead{"(/,' SUBROUTINE PCPCNT')"};
const Format kPptcntHead{"(/,' SUBROUTINE PPTCNT')"};

// Block headers: an ID, then the number of detail records that follow.
const Format kHeadA12{"(A12,I12)"};
const Format kHeadA20{"(A20,I4)"};
const Format kHeadA24{"(A24,I12)"};

// Consumptive-use file: the structure header and its year record.
const Format kCuHead{"(A7,A10)"};
const Format kCuYears{"(16X,F4.0,3X,F4.0)"};
// After the year record a block holds 33 records plus 21 for each year.
constexpr std::int64_t kCuSkipAfterHead = 6;
constexpr std::int64_t kCuSummaryRecords = 33;
constexpr std::int64_t kCuRecordsPerYear = 21;

// Well file and its trace.
const Format kWellGroup{"(A12,I12,A48)"};
constexpr std::size_t kWellRecordWidth = 72;  // a well record is read "(A72)"
const Format kTraceStructure{"('Structure Line: ',A12,I12,A48)"};
const Format kTraceParcel{"('Parcel ',I6,'  :',A12,I12,A48)"};
const Format kTraceWell{"('Well ',I8,'  :',A72)"};

const Format kFlowWellCount{"(I12)"};

// Sub-irrigated crop file that cannot be counted.
const Format kIrmBadFile{
    "('  Varnock (Irmcnt) Problem reading file ',I5,/,'          Be sure you have the correct number of',/,'  "
    "        subirrigated crops and files provided',/)"};
const Format kIrmStop{
    "(' Varnock (IRmcnt) Problem; abnormal termination ','in Varnock (Irmcnt)',/,'         See *.log')"};

// How a counter ends the run when its file lets it down: the run-time read
// error report, or the sub-irrigated crop counter's own messages.
enum class Faults { report, crop };

[[noreturn]] void fail(Units& u, int unit, ReadStatus s, Faults faults) {
  if (faults == Faults::crop) {
    u.write(unit::log, kIrmBadFile, unit);
    u.write_line(unit::log, u.record_note(unit));
    u.write(unit::log, kIrmStop);
    u.write(textio::kStdout, kIrmStop);
    stop_run();
  }
  u.read_failure(unit, s);
}

std::int32_t clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Passes over n records without converting them (none when n <= 0).
void skip_records(Units& u, int unit, std::int64_t n, Faults faults) {
  std::string_view rec;
  for (std::int64_t i = 0; i < n; ++i) {
    if (!u.next_record(unit, rec)) fail(u, unit, ReadStatus::end, faults);
  }
}

// Counts the records at the top of the file whose first character is '#'
// and leaves the file at the first record after them. A '#' further down is
// data. A file with nothing but comments meets its end here.
std::int32_t leading_comments(Units& u, int unit, Faults faults) {
  u.rewind(unit);
  std::int32_t n = 0;
  std::string_view rec;
  for (;;) {
    if (!u.next_record(unit, rec)) fail(u, unit, ReadStatus::end, faults);
    if (rec.empty() || rec[0] != '#') break;
    ++n;
  }
  u.rewind(unit);
  skip_records(u, unit, n, faults);
  return n;
}

struct Blocks {
  std::int32_t comments = 0;
  std::int32_t blocks = 0;
  std::int32_t largest = 0;  // largest record count of one block (0 if none is positive)
  std::int32_t total = 0;    // detail records of all blocks
};

// Counts the blocks of a file: after its leading comments, a header whose
// second field n is the number of detail records that follow, until the end
// of the file meets a header.
template <std::size_t IdLen>
Blocks count_blocks(Units& u, int unit, const Format& head, Faults faults) {
  Blocks b;
  b.comments = leading_comments(u, unit, faults);
  FString<IdLen> id;
  std::int64_t total = 0;
  for (;;) {
    std::int32_t n = 0;
    const ReadStatus s = u.read(unit, head, id, n);
    if (s == ReadStatus::end) break;
    if (s == ReadStatus::error) fail(u, unit, s, faults);
    ++b.blocks;
    b.largest = std::max(b.largest, n);
    if (n > 0) {
      skip_records(u, unit, n, faults);
      total += n;
    }
  }
  b.total = clamp32(total);
  return b;
}

// Whole years from a real year span, truncated toward zero like an integer
// assignment; spans beyond the integer range are held at its ends.
std::int32_t whole_years(float y) {
  if (!(y > -2147483648.0f)) return std::numeric_limits<std::int32_t>::min();
  if (y >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(y);
}

// The w well records of a parcel, each traced as "('Well ',I8,'  :',A72)"
// with the well total. The total is the same for all of them, so the part of
// the trace line before the record is laid out once; each record then goes
// in as its first 72 columns, blank-padded, which is what "(A72)" reads. The
// parcel's trace lines are handed to the unit together.
void trace_wells(Units& u, std::int32_t nwell, std::int32_t w, std::string& prefix, std::string& lines) {
  prefix.clear();
  textio::write_records(kTraceWell, textio::out_items(nwell), prefix);  // stops before A72
  if (!prefix.empty() && prefix.back() == '\n') prefix.pop_back();
  lines.clear();
  std::string_view rec;
  for (std::int32_t j = 0; j < w; ++j) {
    if (!u.next_record(unit::irr_wells, rec)) {
      if (!lines.empty()) u.write_line(unit::well_debug, lines);
      u.read_failure(unit::irr_wells, ReadStatus::end);
    }
    if (j > 0) lines += '\n';
    lines += prefix;
    const std::string_view field = rec.substr(0, kWellRecordWidth);
    lines += field;
    lines.append(kWellRecordWidth - field.size(), ' ');
  }
  u.write_line(unit::well_debug, lines);
}

}  // namespace

void divcnt(Units& u, Dims& d) {
  u.write(unit::check, kDivcntHead);
  const Blocks b = count_blocks<12>(u, unit::canals, kHeadA12, Faults::report);
  d.ndl = b.blocks;
  d.nccmax = b.largest;
  d.nhdcan = b.comments;
}

void irlcnt(Units& u, Dims& d) {
  u.write(unit::check, kIrlcntHead);
  const Blocks b = count_blocks<12>(u, unit::irrland, kHeadA12, Faults::report);
  d.nda = b.blocks;
  d.nacmax = b.largest;
  d.nhdirl = b.comments;
}

void rmacnt(Units& u, Dims& d) {
  u.write(unit::check, kRmacntHead);
  const Blocks b = count_blocks<20>(u, unit::rim_area, kHeadA20, Faults::report);
  d.nrz = b.blocks;
  d.nrzcel = b.total;
  d.nhdrma = b.comments;
}

void etvcnt(Units& u, Dims& d) {
  u.write(unit::check, kEtvcntHead);
  const Blocks b = count_blocks<24>(u, unit::native_veg, kHeadA24, Faults::report);
  d.net = b.blocks;
  d.netcel = b.total;
  d.nhdetv = b.comments;
}

void pcpcnt(Units& u, Dims& d) {
  u.write(unit::check, kPcpcntHead);
  const Blocks b = count_blocks<24>(u, unit::precip_zones, kHeadA24, Faults::report);
  d.nch = b.blocks;
  d.npcl = b.total;
  d.nhdpcp = b.comments;
  u.print(unit::log, " Pcpcnt; npcl = ", d.npcl);
}

// A structure block of the consumptive-use file is its header, six records,
// the year record holding the first and last year, then 33 + 21 records per
// year. There is no comment handling in this file.
void cucnt(Units& u, Dims& d) {
  u.write(unit::check, kCucntHead);
  d.ndc = 0;
  FString<7> a;
  FString<10> b;
  for (;;) {
    const ReadStatus s = u.read(unit::cu, kCuHead, a, b);
    if (s == ReadStatus::end) break;
    if (s == ReadStatus::error) u.read_failure(unit::cu, s);
    ++d.ndc;
    skip_records(u, unit::cu, kCuSkipAfterHead, Faults::report);
    float first = 0.0f, last = 0.0f;
    u.read_checked(unit::cu, kCuYears, first, last);
    const std::int32_t years = whole_years(last - first + 1.0f);
    d.nyrs = years;
    skip_records(u, unit::cu, kCuSummaryRecords + kCuRecordsPerYear * years, Faults::report);
  }
}

// The well file nests parcels in structures and wells in parcels. Each
// record read is traced to the debug file with the parcel and well totals
// as they stand, so a miscount can be found by eye.
void welcnt(Units& u, Dims& d) {
  (void)u.open_new(unit::well_debug, "zor_wel_debug.out");
  u.write(unit::check, kWelcntHead);
  d.nhdwel = leading_comments(u, unit::irr_wells, Faults::report);
  d.ndw = 0;
  std::int64_t parcels = 0, wells = 0;
  FString<12> id;
  FString<48> rest;
  std::string prefix, lines;  // reused by every parcel
  for (;;) {
    std::int32_t p = 0;
    const ReadStatus s = u.read(unit::irr_wells, kWellGroup, id, p, rest);
    if (s == ReadStatus::end) break;
    if (s == ReadStatus::error) u.read_failure(unit::irr_wells, s);
    if (p > 0) parcels += p;
    const std::int32_t ndpa = clamp32(parcels);
    u.write(unit::well_debug, kTraceStructure, id, p, rest);
    for (std::int32_t i = 0; i < p; ++i) {
      std::int32_t w = 0;
      u.read_checked(unit::irr_wells, kWellGroup, id, w, rest);
      u.write(unit::well_debug, kTraceParcel, ndpa, id, w, rest);
      if (w > 0) wells += w;
      if (w > 0) trace_wells(u, clamp32(wells), w, prefix, lines);
    }
    ++d.ndw;
  }
  d.ndpa = clamp32(parcels);
  d.nwell = clamp32(wells);
}

void flwcnt(Units& u, Dims& d) {
  u.write(unit::check, kFlwcntHead);
  d.nhdflw = leading_comments(u, unit::flowing_wells, Faults::report);
  std::int32_t nfw = 0;
  u.read_checked(unit::flowing_wells, kFlowWellCount, nfw);
  d.nfw = nfw;
}

// Every record after the leading comments is one county/HUC data record.
void pptcnt(Units& u, Dims& d) {
  u.write(unit::check, kPptcntHead);
  auto count = [&](int unit, std::int32_t& records, std::int32_t& comments) {
    comments = leading_comments(u, unit, Faults::report);
    std::int64_t n = 0;
    std::string_view rec;
    while (u.next_record(unit, rec)) ++n;
    records = clamp32(n);
  };
  count(unit::ppt_irrigated, d.npi, d.nhdpi);
  count(unit::ppt_nonirrigated, d.npn, d.nhdpn);
}

void irmcnt(Units& u, int crop, int unit, Dims& d) {
  if (crop < 1 || crop > static_cast<int>(unit::crop_inputs.size()))
    throw std::out_of_range("irmcnt: crop " + std::to_string(crop) + " is not 1..5");
  const Blocks b = count_blocks<12>(u, unit, kHeadA12, Faults::crop);
  const auto k = static_cast<std::size_t>(crop - 1);
  d.ndm2[k] = b.blocks;
  d.ndvm2[k] = b.largest;
  d.nhdirm[k] = b.comments;
}

void irmcnt_report(Units& u, int isir, Dims& d) {
  const auto n = static_cast<std::size_t>(std::clamp(isir, 0, static_cast<int>(unit::crop_inputs.size())));
  d.ndm = 0;
  d.ndvm = 0;
  for (std::size_t k = 0; k < n; ++k) {
    d.ndm = std::max(d.ndm, d.ndm2[k]);
    d.ndvm = std::max(d.ndvm, d.ndvm2[k]);
  }
  u.print(unit::log, "  Varnock; ndm,ndvm, ndm2, ndvm2", d.ndm, d.ndvm, std::span<const std::int32_t>(d.ndm2.data(), n),
          std::span<const std::int32_t>(d.ndvm2.data(), n));
}

}  // namespace varnock
