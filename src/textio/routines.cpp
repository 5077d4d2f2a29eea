#include "textio/routines.hpp"

#include <ctime>

#include "textio/fields.hpp"
#include "textio/stop.hpp"

namespace varnock::textio {

namespace {

const Format kA1{"(A1)"};
const Format kA256{"(A256)"};
const Format kSkipEof{
    "('  Skipn; End of file # ',I4,' encountered',/,'    File name: ',A256,/,'    May be OK if a dummy file read')"};
const Format kSkipBad{
    "(' Skipn; Problem reading file # ',I4,/,'   File name: ',A256,/,'   Problem record (next line):')"};
const Format kSkipStop6{"('  Stopped in Skipn, see the log file (*.log)')"};
const Format kSkipStop99{"('  Stopped in Skipn')"};

const Format kChkOk{
    "(/,'  ChkTime; ',A16,/,'    Data provided is OK with the POR selected',/,'    POR Begin: ',I5,' Min Year "
    "Provided: ',I5,/,'    POR End:   ',I5,' Max Year Provided: ',I5,/)"};
const Format kChkBad{
    "(/,'  ChkTime; Problem for FILE TYPE (not name); ',A16,/,'    Data provided does not match the POR "
    "selected.',/,'    POR Begin: ',I5,' Min Year Provided: ',I5,/,'    POR End:   ',I5,' Max Year Provided: "
    "',I5,/,'    Note solution may be add more data or a bad file name')"};

const Format kDatBad{"(' Dattim; Problem with an internal read of date or time')"};
const Format kDatReport{
    "(/,'  DatTim2; Time to Process ',I5,' Years of Data:',/,10X,'= ',F8.3,' seconds',/,10X,'= ',F8.3,' "
    "minutes',/,10X,'= ',F8.3,' minutes/year')"};

// The name that Skipn's messages print for the file (a text of its own length).
constexpr std::string_view kSkipName = "N/A, in skipn";

void skip_eof(Units& u, int unit) { u.write(kDiagUnit, kSkipEof, unit, kSkipName); }

// A record that cannot be read: show it and stop, or (if even that fails)
// treat it as the end of the file.
void skip_bad(Units& u, int unit) {
  u.write(kDiagUnit, kSkipBad, unit, kSkipName);
  u.backspace(unit);
  FString<256> rec;
  if (u.read(unit, kA256, rec) != ReadStatus::ok) return skip_eof(u, unit);
  u.write(kDiagUnit, kA256, rec);
  u.write_line(kDiagUnit, u.record_note(unit));
  u.write(kStdout, kSkipStop6);
  u.write(kDiagUnit, kSkipStop99);
  write_stop1(u);
  stop_run();
}

}  // namespace

void write_stop1(Units& u) {
  u.print(kStdout, "Stop 1");
  u.flush(kStdout);
}

void skipn(Units& u, int unit) {
  FString<1> c;
  for (;;) {
    const ReadStatus s = u.read(unit, kA1, c);
    if (s == ReadStatus::end) return skip_eof(u, unit);
    if (s == ReadStatus::error) return skip_bad(u, unit);
    if (c[0] != '#') {
      u.backspace(unit);
      return;
    }
  }
}

float daysmon(std::int32_t& month) {
  if (month == 0) month = 12;
  switch (month) {
    case 2:
      return 28.25f;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30.0f;
    default:
      return 31.0f;
  }
}

std::string addext(int n, std::string_view base, std::string_view ext) {
  const std::size_t limit = static_cast<std::size_t>(n);
  for (std::size_t i = 0; i < limit; ++i) {
    const char c = i < base.size() ? base[i] : ' ';
    if (c == ' ' || c == '.') {
      std::string out(base.substr(0, i));
      out += '.';
      out += ext.substr(0, 3);
      return out;
    }
  }
  return std::string(base.substr(0, limit));
}

void cutdbl(int n, char* text, std::size_t len) {
  const std::size_t limit = static_cast<std::size_t>(n) < len ? static_cast<std::size_t>(n) : len;
  for (std::size_t i = 0; i + 1 < limit; ++i) {
    if (text[i] == ' ' && text[i + 1] == ' ') {
      for (std::size_t j = i + 1; j < limit; ++j) text[j] = ' ';
      return;
    }
  }
}

void chktime(Units& u, int log, std::int32_t por_begin, std::int32_t por_end, std::int32_t first,
             std::int32_t last, std::string_view file_type) {
  const FString<16> type(file_type);
  if (por_begin < first || por_end > last) {
    const std::string where = u.last_input_note();
    for (const int to : {kStdout, log}) {
      u.write(to, kChkBad, type, por_begin, first, por_end, last);
      if (!where.empty()) u.write_line(to, where);
    }
    u.print(kStdout, " Stopped in ChkTime");
    u.print(log, " Stopped in ChkTime");
    stop_run();
  }
  u.write(log, kChkOk, type, por_begin, first, por_end, last);
}

float dattim2(Units& u, int log, float start, std::int32_t years, int print) {
  // The clock is read as texts (yyyymmdd and "hh:mm:ss   ") and converted
  // back, so a malformed clock reading is caught like a bad record.
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  char date[16] = {};
  char clock[16] = {};
  bool ok = localtime_r(&now, &tm) != nullptr &&
            std::strftime(date, sizeof date, "%Y%m%d", &tm) == 8 &&
            std::strftime(clock, sizeof clock, "%H:%M:%S   ", &tm) == 11;
  std::int32_t hh = 0, mm = 0, ss = 0, hs = 0;
  if (ok) {
    auto two = [&](const char* p, std::int32_t& v) {
      std::string_view f(p, 2);
      return get_int(f, v);
    };
    ok = two(clock, hh) && two(clock + 3, mm) && two(clock + 6, ss) && two(clock + 9, hs);
  }
  if (!ok) {
    u.write(log, kDatBad);
    write_stop1(u);
    stop_run();
  }
  const float tod = static_cast<float>(hh) + static_cast<float>(mm) / 60.0f + static_cast<float>(ss) / 3600.0f +
                    static_cast<float>(hs) / 100.0f / 3600.0f;
  if (print == 1) {
    const float m = (tod - start) * 60.0f;
    u.write(log, kDatReport, years, m * 60.0f, m, m / static_cast<float>(years));
  }
  return tod;
}

}  // namespace varnock::textio
