/*
 * Builds the run report as one HTML string. The run's facts become a JSON object in a "facts"
 * script element, and the cell marks and each map that was made go into text/plain script elements
 * as base64 of zlib-deflated bytes, all between kPageHead and kPageTail. report_page starts
 * encode_map for every map kind on its own async thread before it writes the JSON, then collects
 * the results in kind order, so the collector is read by those threads and by the caller at the
 * same time. A map whose encoding comes back empty is left out of both the JSON and the script
 * elements.
 */
#include "report/page.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>

#include "report/encode.hpp"
#include "report/page_template.hpp"
#include "textio/routines.hpp"

namespace varnock::report {

namespace {

// JSON string, safe inside a <script> element ('<' escaped).
std::string json_string(std::string_view s) {
  std::string out = "\"";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(ch);
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out.append(buf);
    } else {
      out.push_back(ch);
    }
  }
  return out.append("\"");
}

std::string num(double v) {
  char buf[32];
  // %.7g keeps at most seven significant digits, so 1234567.8 is written as 1234568.
  std::snprintf(buf, sizeof buf, "%.7g", v);
  return buf;
}

// `each` turns one element into its JSON text. The pieces are joined with commas, and an empty
// vector gives [].
template <class T, class F>
std::string json_array(const std::vector<T>& v, F&& each) {
  std::string out = "[";
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i > 0) out.push_back(',');
    out.append(each(v[i]));
  }
  return out.append("]");
}

std::string switches_json(const Switches& s) {
  // The page shows the switches as name and value pairs in exactly this order.
  const std::pair<const char*, std::int32_t> all[] = {
      {"Ievt", s.ievt},       {"Iflw", s.iflw},         {"Irch", s.irch},
      {"Ipmp", s.ipmp},       {"Isir", s.isir},         {"Iprin", s.iprin},
      {"Iwegc", s.iwegc},     {"Ibflx", s.ibflx},       {"Igr", s.igr},
      {"ISwGw", s.iswgw},     {"ISand", s.isand},       {"Ippt", s.ippt},
      {"Im2K", s.im2k},       {"Iwadj", s.iwadj},       {"Isw2gw", s.isw2gw},
      {"IrchFac", s.irchfac}, {"MNWflag", s.mnwflag},   {"no_alloc_rech", s.no_alloc_rech},
      {"alloc_pump_max", s.alloc_pump_max}};
  std::string out = "[";
  bool first = true;
  for (const auto& [name, v] : all) {
    if (!first) out.push_back(',');
    first = false;
    // Each switch is written as a two-element array [name, value].
    out.append("[").append(json_string(name)).append(",").append(std::to_string(v)).append("]");
  }
  return out.append("]");
}

// Indexed by the same k that report_page casts to MapKind, so this order must follow MapKind's
// values. The page script's INFO table is looked up by these keys.
const char* const kMapKeys[kMapKinds] = {"recharge", "maxet", "wells"};

// zlib's fastest level: on the 200 x 400, 360-stress-period scenario it
// deflates the maps to 5.3 MB where level 6 gives 3.9 MB, in a third of the time.
constexpr int kDeflateLevel = 1;

}  // namespace

// Appends html to what addext returns for an empty extension. report_page strips a trailing dot
// from the same call, so the page title and the file name share one stem.
std::string report_name(const RunState& st) { return textio::addext(127, st.run_name, "").append("html"); }

EncodedMap encode_map(const Collector& c, MapKind k) {
  EncodedMap e;
  // When the map was not collected, deflated stays empty, and report_page takes that as "no map".
  if (!c.has(k)) return e;
  const std::vector<CellMark>& marks = c.marks();
  const std::vector<std::uint16_t> mean = c.mean_values(k);
  // The scale is made from the values of the active cells, every stress period and the mean.
  const std::vector<std::uint32_t>& kept = c.histogram(k);
  // A widened copy, because the collector's histogram is const and gets one more count per active
  // cell.
  std::vector<std::uint64_t> hist(kept.begin(), kept.end());
  for (std::size_t cell = 0; cell < marks.size(); ++cell)
    if (marks[cell] == CellMark::active) ++hist[mean[cell]];
  const ClassScale scale(hist, kClasses);
  e.ranges = scale.ranges();
  e.positive = scale.positive();
  e.negative = scale.negative();
  Deflater z(kDeflateLevel);
  // The codes arrive in chunks and go straight into the deflater, so the whole code array is never
  // held here.
  c.codes(k, scale, mean, [&z](const std::uint8_t* p, std::size_t n) { z.add(p, n); });
  e.deflated = z.finish();
  return e;
}

std::string report_page(const RunState& st, const Collector& c, const RunFacts& facts) {
  // Each map is coded and deflated on a thread of its own.
  struct Done {
    EncodedMap map;
    std::string text;  // base64 of the deflated codes
  };
  // std::async with launch::async gives each kind its own thread. The futures block in their
  // destructors, so `c` outlives the threads even if building the JSON throws.
  std::array<std::future<Done>, kMapKinds> jobs;
  for (int k = 0; k < kMapKinds; ++k)
    jobs[static_cast<std::size_t>(k)] = std::async(std::launch::async, [&c, k] {
      Done d;
      d.map = encode_map(c, static_cast<MapKind>(k));
      // An empty text marks a map that was not made, and it is skipped at the join below.
      if (d.map.deflated.empty()) return d;
      d.text = base64(d.map.deflated);
      // Releases the binary bytes once their base64 is held, so only the text waits for the join.
      d.map.deflated.clear();
      d.map.deflated.shrink_to_fit();
      return d;
    });

  // In order: active, inactive and constant-head cell counts, as the JSON names show.
  const std::array<std::int64_t, 3> marks = c.mark_counts();
  std::string j = "{";
  std::string run = textio::addext(127, st.run_name, "");
  if (!run.empty() && run.back() == '.') run.pop_back();
  j.append("\"run\":").append(json_string(run));
  j.append(",\"version\":").append(json_string(num(kVersion)));
  j.append(",\"grid\":{\"nlay\":").append(std::to_string(st.nlay));
  j.append(",\"nrow\":").append(std::to_string(c.nrow())).append(",\"ncol\":").append(std::to_string(c.ncol()));
  j.append(",\"active\":").append(std::to_string(marks[0])).append(",\"inactive\":").append(std::to_string(marks[1]));
  j.append(",\"chd\":").append(std::to_string(marks[2])).append("}");
  j.append(",\"nsp\":").append(std::to_string(c.nsp()));
  std::string periods = "[";
  // Stops at the smaller of nsp and sptab's period extent. The page reads each row as first year,
  // last year, first month, last month: [2001,2001,3,3] is shown as "1: 2001, month 3".
  for (std::int32_t isp = 1; isp <= st.nsp && isp <= st.ctl.sptab.extent(1); ++isp) {
    if (isp > 1) periods.push_back(',');
    periods.append("[");
    for (std::int32_t k = 1; k <= 4; ++k) {
      if (k > 1) periods.push_back(',');
      periods.append(std::to_string(st.ctl.sptab(k, isp)));
    }
    periods.append("]");
  }
  j.append(",\"periods\":").append(periods).append("]");
  j.append(",\"switches\":").append(switches_json(st.sw));
  j.append(",\"files\":").append(json_array(facts.files, [](const RunFacts::File& f) {
    return std::string("[").append(json_string(f.name)).append(",").append(std::to_string(f.bytes)).append("]");
  }));
  const MarkerCounts& check = facts.check_counts;
  const MarkerCounts& log = facts.log_counts;
  j.append(",\"checks\":[[").append(json_string(facts.check_file)).append(",");
  j.append(std::to_string(check.warnings)).append(",").append(std::to_string(check.problems)).append("],[");
  j.append(json_string(facts.log_file)).append(",").append(std::to_string(log.warnings)).append(",");
  j.append(std::to_string(log.problems)).append("]]");

  // Takes a pointer to a PeriodVolumes member and writes that member for each entry of
  // c.volumes(), one number per period.
  const auto series = [&](double PeriodVolumes::*m) {
    return json_array(c.volumes(), [m](const PeriodVolumes& v) { return num(v.*m); });
  };
  // A group's series is null when its map was not collected. The page drops null series, and then
  // any chart left with none.
  const bool recharge = c.has(MapKind::recharge), wells = c.has(MapKind::wells), et = c.has(MapKind::maxet);
  j.append(",\"volumes\":{");
  j.append("\"can\":").append(recharge ? series(&PeriodVolumes::can) : "null");
  j.append(",\"dps\":").append(recharge ? series(&PeriodVolumes::dps) : "null");
  j.append(",\"dpg\":").append(recharge ? series(&PeriodVolumes::dpg) : "null");
  j.append(",\"ngs\":").append(recharge ? series(&PeriodVolumes::ngs) : "null");
  j.append(",\"rim\":").append(recharge ? series(&PeriodVolumes::rim) : "null");
  j.append(",\"ppt\":").append(recharge ? series(&PeriodVolumes::ppt) : "null");
  j.append(",\"s2g\":").append(recharge ? series(&PeriodVolumes::s2g) : "null");
  j.append(",\"ag\":").append(wells ? series(&PeriodVolumes::ag_pump) : "null");
  j.append(",\"mip\":").append(wells ? series(&PeriodVolumes::mi_pump) : "null");
  j.append(",\"mii\":").append(wells ? series(&PeriodVolumes::mi_inject) : "null");
  // Boundary flux also needs the Ibflx switch to be positive.
  j.append(",\"bflux\":").append(wells && st.sw.ibflx > 0 ? series(&PeriodVolumes::boundary) : "null");
  j.append(",\"pet\":").append(et ? series(&PeriodVolumes::pet) : "null");
  j.append("}");

  std::string streams;
  // One byte per cell. The page reads 1 as inactive and 2 as constant head, and it needs exactly
  // nrow times ncol of them.
  std::vector<std::uint8_t> mark_codes(c.marks().size());
  std::transform(c.marks().begin(), c.marks().end(), mark_codes.begin(),
                 [](CellMark m) { return static_cast<std::uint8_t>(m); });
  streams.append("<script id=\"marks\" type=\"text/plain\">")
      .append(base64(deflate_zlib(mark_codes.data(), mark_codes.size(), 6)))
      .append("</script>\n");
  j.append(",\"maps\":[");
  bool first = true;
  for (int k = 0; k < kMapKinds; ++k) {
    // get() waits for that kind's thread and rethrows anything encode_map threw. Taking the kinds
    // in order keeps the JSON entries in MapKind order.
    const Done done = jobs[static_cast<std::size_t>(k)].get();
    const EncodedMap& e = done.map;
    // With no entry in the JSON list, the page never asks for this map's script element.
    if (done.text.empty()) continue;
    if (!first) j.push_back(',');
    first = false;
    j.append("{\"key\":").append(json_string(kMapKeys[k]));
    j.append(",\"positive\":").append(std::to_string(e.positive));
    j.append(",\"negative\":").append(std::to_string(e.negative));
    // The page shows class code k with ranges[k-1]: the positive classes first, then the negative
    // ones.
    j.append(",\"ranges\":").append(json_array(e.ranges, [](const std::array<float, 2>& r) {
      return std::string("[").append(num(r[0])).append(",").append(num(r[1])).append("]");
    }));
    j.append("}");
    // The id "map-" plus the key is what the page script looks up to inflate this map.
    streams.append("<script id=\"map-").append(kMapKeys[k]).append("\" type=\"text/plain\">");
    streams.append(done.text).append("</script>\n");
  }
  j.append("]}");

  std::string page(kPageHead);
  // The facts and the streams must come before kPageTail, whose script looks them up by id as soon
  // as it runs.
  page.append("<script id=\"facts\" type=\"application/json\">").append(j).append("</script>\n");
  page.append(streams);
  page.append(kPageTail);
  return page;
}

}  // namespace varnock::report
