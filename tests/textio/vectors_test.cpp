// The text-record engine against reference vectors recorded from the gfortran
// runtime (tools/vectors/gen_vectors.py): every case is replayed through
// write_records, read_records or read_free and compared byte for byte.
//
// Each case is run with three item lists built from the same values: one
// ItemRef per value, runs of same-kind values as one contiguous ItemRef, and
// the same runs with stride 2 (the slots in between must stay untouched).
// A test walks all its cases and reports the first mismatches, so one run
// shows the whole picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "textio/format.hpp"
#include "textio/free_format.hpp"
#include "textio/items.hpp"
#include "textio/record.hpp"

namespace {

using varnock::textio::Format;
using varnock::textio::ItemKind;
using varnock::textio::ItemRef;
using varnock::textio::ReadFault;
using varnock::textio::ReadStatus;
using varnock::textio::RecordCursor;

// Cap on the failure messages kept per test; every failure is still counted.
constexpr int kMaxReported = 20;

// ---------------------------------------------------------------------------
// Vector files

struct Value {
  // Only the fields for the kind are used: i for i32, bits for f32 and f64, and len and text for
  // chars.
  ItemKind kind = ItemKind::i32;
  std::int32_t i = 0;
  std::uint64_t bits = 0;  // f32 / f64 bit pattern
  std::size_t len = 0;     // chars: variable length
  std::string text;        // chars: the value (len characters)
};

struct WriteCase {
  int num = 0;
  std::string fmt;
  std::vector<Value> items;
  // Expected output records, without their newlines.
  std::vector<std::string> out;
};

struct ReadCase {
  int num = 0;
  std::string fmt;
  std::vector<std::string> recs;
  std::vector<Value> items;  // kinds (and lengths) only
  ReadStatus status = ReadStatus::ok;
  // One expected value per item, compared only when the read ends ok.
  std::vector<Value> vals;
  // When next_eof is set the file must be at its end after the read; otherwise next is the record
  // expected to come next.
  bool next_eof = false;
  std::string next;
  bool deliberate = false;  // gfortran stored Inf/NaN; the engine must refuse it
};

// Reads the whole file in binary, so record bytes reach the parser unchanged. A missing file
// throws, which fails every test that uses those cases.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Splits on '\n' and drops it. A final newline adds no empty line, but empty lines between
// newlines are kept: "a\n\nb" gives "a", "", "b", and "a\n" gives only "a".
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    lines.push_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  return lines;
}

// Reports line numbers from 1 although the loaders count from 0.
[[noreturn]] void bad_line(const std::string& file, std::size_t line, std::string_view why) {
  throw std::runtime_error(file + ":" + std::to_string(line + 1) + ": " + std::string(why));
}

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The text between the first and the last '|' of a line.
std::string barred(std::string_view s, const std::string& file, std::size_t ln) {
  const auto a = s.find('|');
  if (a == std::string_view::npos || s.size() < a + 2 || s.back() != '|') bad_line(file, ln, "expected |text|");
  return std::string(s.substr(a + 1, s.size() - a - 2));
}

// Accepts exactly `digits` uppercase hex digits, most significant first; lowercase letters are
// rejected. Each digit shifts the value four bits left, so 8 digits fill 32 bits and 16 fill 64.
std::uint64_t hex(std::string_view s, std::size_t digits, const std::string& file, std::size_t ln) {
  if (s.size() != digits) bad_line(file, ln, "bad bit pattern");
  std::uint64_t v = 0;
  for (char c : s) {
    int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (d < 0) bad_line(file, ln, "bad hex digit");
    v = v << 4 | static_cast<std::uint64_t>(d);
  }
  return v;
}

// "i 12" / "r 3F800000" / "d ..." / "a 5 |hello|" (after the leading keyword).
Value parse_value(std::string_view s, const std::string& file, std::size_t ln) {
  Value v;
  if (s.size() < 2 || s[1] != ' ') bad_line(file, ln, "bad item");
  const std::string_view rest = s.substr(2);
  switch (s[0]) {
    case 'i':
      v.kind = ItemKind::i32;
      v.i = static_cast<std::int32_t>(std::stoll(std::string(rest)));
      break;
    case 'r':
      v.kind = ItemKind::f32;
      v.bits = hex(rest, 8, file, ln);
      break;
    case 'd':
      v.kind = ItemKind::f64;
      v.bits = hex(rest, 16, file, ln);
      break;
    case 'a':
      v.kind = ItemKind::chars;
      if (rest.front() == '|') {  // a value read: its length is the text's
        v.text = barred(rest, file, ln);
        v.len = v.text.size();
      } else {  // an item written: "a <len> |text|"
        // stoul reads the leading length and stops at the blank before the bars.
        v.len = std::stoul(std::string(rest));
        v.text = barred(rest, file, ln);
        if (v.text.size() != v.len) bad_line(file, ln, "text length differs from the item length");
      }
      break;
    default:
      bad_line(file, ln, "unknown item kind");
  }
  return v;
}

// "i" / "r" / "d" / "a 12": an item to read, by kind.
Value parse_item(std::string_view s, const std::string& file, std::size_t ln) {
  Value v;
  if (s == "i") v.kind = ItemKind::i32;
  else if (s == "r") v.kind = ItemKind::f32;
  else if (s == "d") v.kind = ItemKind::f64;
  else if (starts_with(s, "a ")) {
    v.kind = ItemKind::chars;
    v.len = std::stoul(std::string(s.substr(2)));
  } else {
    bad_line(file, ln, "bad item");
  }
  return v;
}

// A case is a block from "case N" to "end". Inside it, "fmt" sets the format, each "out" adds an
// expected record, and any other line is parsed as an item value. Blank and '#' lines are skipped
// anywhere. A case inside a case, a line outside a case or a last case with no end throws.
std::vector<WriteCase> load_write(const std::string& file) {
  const std::string text = slurp(file);
  std::vector<WriteCase> cases;
  WriteCase c;
  bool open = false;
  const auto lines = split_lines(text);
  for (std::size_t ln = 0; ln < lines.size(); ++ln) {
    const std::string_view s = lines[ln];
    if (s.empty() || s[0] == '#') continue;
    if (starts_with(s, "case ")) {
      if (open) bad_line(file, ln, "case inside a case");
      // Reset so fields of the previous case never carry into this one.
      c = WriteCase{};
      c.num = std::stoi(std::string(s.substr(5)));
      open = true;
    } else if (!open) {
      bad_line(file, ln, "line outside a case");
    } else if (starts_with(s, "fmt ")) {
      c.fmt = std::string(s.substr(4));
    } else if (starts_with(s, "out ")) {
      c.out.push_back(barred(s, file, ln));
    } else if (s == "end") {
      cases.push_back(std::move(c));
      open = false;
    } else {
      c.items.push_back(parse_value(s, file, ln));
    }
  }
  if (open) throw std::runtime_error(file + ": last case has no end");
  return cases;
}

// Same block layout as load_write, with the lines a read case needs. A "# deliberate:" comment
// marks only the next case, because the flag is taken and cleared when that case opens.
std::vector<ReadCase> load_read(const std::string& file) {
  const std::string text = slurp(file);
  std::vector<ReadCase> cases;
  ReadCase c;
  bool open = false;
  bool deliberate = false;
  const auto lines = split_lines(text);
  for (std::size_t ln = 0; ln < lines.size(); ++ln) {
    const std::string_view s = lines[ln];
    if (s.empty()) continue;
    if (s[0] == '#') {
      // The generator marks cases whose gfortran outcome was rewritten.
      if (starts_with(s, "# deliberate:")) deliberate = true;
      continue;
    }
    if (starts_with(s, "case ")) {
      if (open) bad_line(file, ln, "case inside a case");
      c = ReadCase{};
      c.num = std::stoi(std::string(s.substr(5)));
      c.deliberate = deliberate;
      deliberate = false;
      open = true;
    } else if (!open) {
      bad_line(file, ln, "line outside a case");
    } else if (starts_with(s, "fmt ")) {
      c.fmt = std::string(s.substr(4));
    } else if (starts_with(s, "rec ")) {
      c.recs.push_back(barred(s, file, ln));
    } else if (starts_with(s, "item ")) {
      c.items.push_back(parse_item(s.substr(5), file, ln));
    } else if (starts_with(s, "status ")) {
      const auto st = s.substr(7);
      if (st == "ok") c.status = ReadStatus::ok;
      else if (st == "end") c.status = ReadStatus::end;
      else if (st == "error") c.status = ReadStatus::error;
      else bad_line(file, ln, "bad status");
    } else if (starts_with(s, "val ")) {
      c.vals.push_back(parse_value(s.substr(4), file, ln));
    } else if (s == "next EOF") {
      c.next_eof = true;
    } else if (starts_with(s, "next ")) {
      c.next = barred(s, file, ln);
    } else if (s == "end") {
      // Each item must have exactly one val of the same kind, and for chars the same length, so
      // replay can index vals by item position.
      if (c.vals.size() != c.items.size()) bad_line(file, ln, "one val per item expected");
      for (std::size_t k = 0; k < c.items.size(); ++k)
        if (c.vals[k].kind != c.items[k].kind || (c.vals[k].kind == ItemKind::chars && c.vals[k].len != c.items[k].len))
          bad_line(file, ln, "val does not match its item");
      cases.push_back(std::move(c));
      open = false;
    } else {
      bad_line(file, ln, "unknown line");
    }
  }
  if (open) throw std::runtime_error(file + ": last case has no end");
  return cases;
}

// VARNOCK_TEST_DATA comes from the build and names the folder that holds textio/data.
std::string data_path(const char* name) { return std::string(VARNOCK_TEST_DATA) + "/textio/data/" + name; }

const std::vector<WriteCase>& write_cases() {
  // Each vector file is loaded once, on first use, and shared by all three layouts; a parse error
  // throws out of the first test that asks.
  static const auto cases = load_write(data_path("write.vec"));
  return cases;
}
const std::vector<ReadCase>& read_cases() {
  static const auto cases = load_read(data_path("read.vec"));
  return cases;
}
const std::vector<ReadCase>& free_read_cases() {
  static const auto cases = load_read(data_path("free_read.vec"));
  return cases;
}

// ---------------------------------------------------------------------------
// Item lists

enum class Layout { scalar, runs, strided_runs };

std::string layout_name(Layout l) {
  switch (l) {
    case Layout::scalar: return "scalar";
    case Layout::runs: return "runs";
    case Layout::strided_runs: return "strided_runs";
  }
  return "?";
}

// Gap slots between strided elements hold these; nothing may overwrite them.
constexpr std::int32_t kGapInt = 0x5A5A5A5A;
constexpr std::uint32_t kGapF32 = 0x7FC0DEAD;  // a NaN nobody stores by accident
constexpr std::uint64_t kGapF64 = 0x7FF8DEADBEEF0001ULL;
// Gap patterns for each kind; gaps_intact compares slots against them bit for bit.
constexpr char kGapChar = '\x01';

// Storage for one ItemRef: `count` values of one kind, `stride` slots apart.
struct ItemRun {
  ItemKind kind = ItemKind::i32;
  std::size_t len = 0;  // chars
  std::size_t first = 0;  // index of its first value in the case's list
  std::size_t count = 0;
  // 1 for scalar and runs layouts, 2 for strided runs.
  std::ptrdiff_t stride = 1;
  std::vector<std::int32_t> iv;
  std::vector<float> fv;
  std::vector<double> dv;
  std::vector<char> cv;

  // Slots from the first element to the last: count 3 at stride 2 needs (3-1)*2+1 = 5 slots, with
  // values at 0, 2 and 4. Each run starts with one value, so count is never 0.
  std::size_t slots() const { return (count - 1) * static_cast<std::size_t>(stride) + 1; }
  // Slot of element k; for chars the byte offset is this times len.
  std::size_t at(std::size_t k) const { return k * static_cast<std::size_t>(stride); }
};

// Splits the values into runs according to the layout and allocates storage
// with gaps filled; values are then set with put().
std::vector<ItemRun> make_runs(const std::vector<Value>& vals, Layout layout) {
  std::vector<ItemRun> runs;
  for (std::size_t k = 0; k < vals.size(); ++k) {
    const Value& v = vals[k];
    // A value joins the previous run only outside the scalar layout, with the same kind and chars
    // length and right after the run's last value. For items i, i, r, i the runs layout gives [i,
    // i], [r], [i], and scalar gives four runs.
    const bool join = layout != Layout::scalar && !runs.empty() && runs.back().kind == v.kind &&
                      runs.back().len == v.len && runs.back().first + runs.back().count == k;
    if (join) {
      ++runs.back().count;
      continue;
    }
    ItemRun r;
    r.kind = v.kind;
    r.len = v.kind == ItemKind::chars ? v.len : 0;
    r.first = k;
    r.count = 1;
    r.stride = layout == Layout::strided_runs ? 2 : 1;
    runs.push_back(std::move(r));
  }
  for (ItemRun& r : runs) {
    const std::size_t n = r.slots();
    switch (r.kind) {
      // Every slot, element or gap, starts as the gap pattern; put then overwrites only element
      // slots.
      case ItemKind::i32: r.iv.assign(n, kGapInt); break;
      case ItemKind::f32: {
        float g;
        // memcpy builds the float from the exact bit pattern; a conversion would not keep those
        // bits.
        std::memcpy(&g, &kGapF32, 4);
        r.fv.assign(n, g);
        break;
      }
      case ItemKind::f64: {
        double g;
        std::memcpy(&g, &kGapF64, 8);
        r.dv.assign(n, g);
        break;
      }
      case ItemKind::chars: r.cv.assign(n * r.len + 1, kGapChar); break;  // +1: len may be 0
    }
  }
  return runs;
}

// Stores a value's bits into element k with memcpy, so float patterns, NaN included, are kept bit
// for bit. For chars exactly len bytes are copied, so callers pass text of len bytes.
void put(ItemRun& r, std::size_t k, const Value& v) {
  const std::size_t s = r.at(k);
  switch (r.kind) {
    case ItemKind::i32: r.iv[s] = v.i; break;
    case ItemKind::f32: {
      const auto b = static_cast<std::uint32_t>(v.bits);
      std::memcpy(&r.fv[s], &b, 4);
      break;
    }
    case ItemKind::f64: std::memcpy(&r.dv[s], &v.bits, 8); break;
    case ItemKind::chars: std::memcpy(r.cv.data() + s * r.len, v.text.data(), r.len); break;
  }
}

// The inverse of put: reads element k back as a Value with raw bits, so same compares bit for bit.
Value get(const ItemRun& r, std::size_t k) {
  const std::size_t s = r.at(k);
  Value v;
  v.kind = r.kind;
  switch (r.kind) {
    case ItemKind::i32: v.i = r.iv[s]; break;
    case ItemKind::f32: {
      std::uint32_t b;
      std::memcpy(&b, &r.fv[s], 4);
      v.bits = b;
      break;
    }
    case ItemKind::f64: std::memcpy(&v.bits, &r.dv[s], 8); break;
    case ItemKind::chars:
      v.len = r.len;
      v.text.assign(r.cv.data() + s * r.len, r.len);
      break;
  }
  return v;
}

// True when every slot between the elements (and past the last char value) is intact.
bool gaps_intact(const ItemRun& r) {
  const std::size_t n = r.slots();
  for (std::size_t s = 0; s < n; ++s) {
    if (s % static_cast<std::size_t>(r.stride) == 0) continue;
    switch (r.kind) {
      case ItemKind::i32:
        if (r.iv[s] != kGapInt) return false;
        break;
      case ItemKind::f32:
        if (std::memcmp(&r.fv[s], &kGapF32, 4) != 0) return false;
        break;
      case ItemKind::f64:
        if (std::memcmp(&r.dv[s], &kGapF64, 8) != 0) return false;
        break;
      case ItemKind::chars:
        for (std::size_t c = 0; c < r.len; ++c)
          if (r.cv[s * r.len + c] != kGapChar) return false;
        break;
    }
  }
  // The extra byte past the last chars slot must stay unwritten, which catches a store past the
  // last element.
  if (r.kind == ItemKind::chars && r.cv.back() != kGapChar) return false;
  return true;
}

// One ItemRef per run, pointing at its first slot with count, len and stride; the refs point into
// the runs' vectors, so the runs must outlive them.
std::vector<ItemRef> refs_of(const std::vector<ItemRun>& runs) {
  std::vector<ItemRef> refs;
  for (const ItemRun& r : runs) {
    const void* p = nullptr;
    switch (r.kind) {
      case ItemKind::i32: p = r.iv.data(); break;
      case ItemKind::f32: p = r.fv.data(); break;
      case ItemKind::f64: p = r.dv.data(); break;
      case ItemKind::chars: p = r.cv.data(); break;
    }
    refs.push_back(ItemRef{r.kind, p, r.count, r.len, r.stride});
  }
  return refs;
}

// ---------------------------------------------------------------------------
// Reporting

std::string show(std::string_view s) {
  // Text is shown between bars and cut after 240 characters, followed by its full length.
  constexpr std::size_t kMax = 240;
  std::string out = "|";
  out += s.size() > kMax ? std::string(s.substr(0, kMax)) + "...(" + std::to_string(s.size()) + " chars)" : std::string(s);
  out += "|";
  return out;
}

std::string show(const Value& v) {
  char buf[32];
  switch (v.kind) {
    case ItemKind::i32: return "i " + std::to_string(v.i);
    case ItemKind::f32:
      // Floats are shown as hex bit patterns, in the same notation as the vector files.
      std::snprintf(buf, sizeof buf, "r %08llX", static_cast<unsigned long long>(v.bits));
      return buf;
    case ItemKind::f64:
      std::snprintf(buf, sizeof buf, "d %016llX", static_cast<unsigned long long>(v.bits));
      return buf;
    case ItemKind::chars: return "a " + show(v.text);
  }
  return "?";
}

const char* show(ReadStatus s) {
  switch (s) {
    case ReadStatus::ok: return "ok";
    case ReadStatus::end: return "end";
    case ReadStatus::error: return "error";
  }
  return "?";
}

// Floats compare by bit pattern, so NaNs with equal bits match and 0.0 differs from -0.0.
bool same(const Value& a, const Value& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case ItemKind::i32: return a.i == b.i;
    case ItemKind::f32:
    case ItemKind::f64: return a.bits == b.bits;
    case ItemKind::chars: return a.text == b.text;
  }
  return false;
}

struct Tally {
  int checked = 0;
  int failed = 0;
  std::string report;

  // Counts every failure but keeps the text of only the first kMaxReported.
  void fail(const std::string& what) {
    ++failed;
    if (failed <= kMaxReported) report += what + "\n";
  }
  // One non-fatal expectation per test, so all cases run before anything is reported.
  void finish(const char* file, Layout layout) {
    EXPECT_EQ(failed, 0) << failed << " of " << checked << " cases of " << file << " differ from gfortran ("
                         << layout_name(layout) << " items); the first ones:\n"
                         << report;
  }
};

// ---------------------------------------------------------------------------
// Tests

class VectorsWrite : public ::testing::TestWithParam<Layout> {};
class VectorsRead : public ::testing::TestWithParam<Layout> {};
class VectorsFreeRead : public ::testing::TestWithParam<Layout> {};

TEST_P(VectorsWrite, RecordsMatchGfortran) {
  const auto& cases = write_cases();
  // Guards against a cut-short vector file passing with only a few cases.
  ASSERT_GT(cases.size(), 1000u) << "write.vec looks truncated";
  Tally t;
  for (const WriteCase& c : cases) {
    ++t.checked;
    // Storage is built for each case and layout, then filled with the case's values in list order.
    auto runs = make_runs(c.items, GetParam());
    for (ItemRun& r : runs)
      for (std::size_t k = 0; k < r.count; ++k) put(r, k, c.items[r.first + k]);
    const auto refs = refs_of(runs);
    std::string expected;
    // The expected text is the records each followed by a newline, and the output must match it
    // exactly.
    for (const auto& rec : c.out) expected += rec + "\n";
    std::string got;
    try {
      // A format that fails to parse throws, and is counted as a failed case rather than ending
      // the test.
      const Format fmt(c.fmt);
      varnock::textio::write_records(fmt, refs, got);
    } catch (const std::exception& e) {
      t.fail("case " + std::to_string(c.num) + " " + c.fmt + ": threw " + e.what());
      continue;
    }
    if (got == expected) continue;
    std::string msg = "case " + std::to_string(c.num) + " " + c.fmt + " items:";
    // The message lists at most 12 items, then each differing record with its expected and actual
    // text.
    for (std::size_t k = 0; k < c.items.size() && k < 12; ++k) msg += " [" + show(c.items[k]) + "]";
    if (c.items.size() > 12) msg += " ...";
    const auto exp_lines = split_lines(expected);
    const auto got_lines = split_lines(got);
    const std::size_t n = std::max(exp_lines.size(), got_lines.size());
    for (std::size_t k = 0; k < n; ++k) {
      const bool have_e = k < exp_lines.size();
      const bool have_g = k < got_lines.size();
      if (have_e && have_g && exp_lines[k] == got_lines[k]) continue;
      msg += "\n    record " + std::to_string(k + 1) + " expected " +
             (have_e ? show(exp_lines[k]) : std::string("(none)")) + "\n" + std::string(23, ' ') + "got " +
             (have_g ? show(got_lines[k]) : std::string("(none)"));
    }
    if (!got.empty() && got.back() != '\n') msg += "\n    output does not end with a newline";
    t.fail(msg);
  }
  t.finish("write.vec", GetParam());
}

// Replays one read case; `free` selects list-directed input. Returns the
// mismatches found ("" when none). Position after an error is checked only
// when `after_error` is set, and then nothing else is.
std::string replay(const ReadCase& c, Layout layout, bool free, bool after_error) {
  std::string file;
  for (const auto& r : c.recs) file += r + "\n";
  auto runs = make_runs(c.items, layout);
  for (ItemRun& r : runs) {
    for (std::size_t k = 0; k < r.count; ++k) {
      Value s;
      s.kind = r.kind;
      // Every element is preset to -777, or to 'Z' characters, so a value the read never stores
      // shows as a mismatch.
      s.i = -777;
      if (r.kind == ItemKind::f32) {
        const float f = -777.0f;
        std::uint32_t b;
        std::memcpy(&b, &f, 4);
        s.bits = b;
      } else if (r.kind == ItemKind::f64) {
        const double d = -777.0;
        std::memcpy(&s.bits, &d, 8);
      }
      s.text.assign(r.len, 'Z');
      put(r, k, s);
    }
  }
  const auto refs = refs_of(runs);
  // The records are read from memory through a cursor over the joined text.
  RecordCursor cur(file);
  ReadFault fault;
  ReadStatus st;
  try {
    if (free) {
      st = varnock::textio::read_free(cur, refs, &fault);
    } else {
      const Format fmt(c.fmt);
      st = varnock::textio::read_records(fmt, cur, refs, &fault);
    }
  } catch (const std::exception& e) {
    return std::string("threw ") + e.what();
  }
  std::string msg;
  if (after_error) {
    if (st != ReadStatus::error) return "";  // reported by the main test
  } else {
    // A status mismatch on an error also shows the record and reason the fault gives.
    if (st != c.status) {
      msg += std::string("\n    status expected ") + show(c.status) + " got " + show(st);
      if (st == ReadStatus::error)
        msg += " (record " + std::to_string(fault.record) + ": " + fault.what + ")";
    }
    // Values are compared only when both the expected and the actual status are ok.
    if (st == ReadStatus::ok && c.status == ReadStatus::ok) {
      for (const ItemRun& r : runs) {
        for (std::size_t k = 0; k < r.count; ++k) {
          const std::size_t idx = r.first + k;
          const Value got = get(r, k);
          if (!same(got, c.vals[idx]))
            msg += "\n    item " + std::to_string(idx + 1) + " expected " + show(c.vals[idx]) + " got " + show(got);
        }
      }
    }
    // Gaps are checked whatever the outcome, errors included.
    for (const ItemRun& r : runs)
      if (!gaps_intact(r))
        msg += "\n    a value was stored between the elements of item " + std::to_string(r.first + 1) + "'s run";
  }
  // Where the read left the file. After an error only the dedicated test
  // looks, and not where gfortran's outcome was rewritten. A failed
  // list-directed read can leave gfortran inside a record (its look-ahead
  // position); only record boundaries are compared.
  bool check_next = after_error ? !c.deliberate : c.status != ReadStatus::error;
  // A failed read is checked only when the expected next record is one of the records after the
  // first, that is, at the start of a record; an expected end of file is always checked.
  if (check_next && after_error && !c.next_eof) {
    bool boundary = false;
    for (std::size_t k = 1; k < c.recs.size(); ++k) boundary = boundary || c.recs[k] == c.next;
    check_next = boundary;
  }
  if (check_next) {
    std::string_view rec;
    const bool have = cur.next(rec);
    // The three mismatches are: a record where end of file was expected, end of file where a
    // record was expected, and the wrong record.
    if (c.next_eof && have) {
      msg += "\n    next record expected EOF got " + show(rec);
    } else if (!c.next_eof && !have) {
      msg += "\n    next record expected " + show(c.next) + " got EOF";
    } else if (!c.next_eof && rec != c.next) {
      msg += "\n    next record expected " + show(c.next) + " got " + show(rec);
    }
  }
  return msg;
}

// Sums up a case for a failure message: up to 12 item kinds (chars with their length) and up to 4
// records.
std::string describe(const ReadCase& c) {
  std::string s = "case " + std::to_string(c.num) + " " + c.fmt + " items:";
  for (std::size_t k = 0; k < c.items.size() && k < 12; ++k) {
    const Value& v = c.items[k];
    s += v.kind == ItemKind::i32 ? " i" : v.kind == ItemKind::f32 ? " r" : v.kind == ItemKind::f64 ? " d" : " a" + std::to_string(v.len);
  }
  if (c.items.size() > 12) s += " ...";
  s += " records:";
  if (c.recs.empty()) s += " (empty file)";
  for (std::size_t k = 0; k < c.recs.size() && k < 4; ++k) s += " " + show(c.recs[k]);
  if (c.recs.size() > 4) s += " ...";
  return s;
}

void run_reads(const std::vector<ReadCase>& cases, const char* file, Layout layout, bool free, bool after_error) {
  // The after-error pass keeps only cases whose expected status is error, needs more than 50 of
  // them, and uses a lower size threshold for the file.
  ASSERT_GT(cases.size(), after_error ? 100u : 1000u) << file << " looks truncated";
  Tally t;
  for (const ReadCase& c : cases) {
    if (after_error && c.status != ReadStatus::error) continue;
    ++t.checked;
    const std::string msg = replay(c, layout, free, after_error);
    if (!msg.empty()) t.fail(describe(c) + msg);
  }
  if (after_error) {
    ASSERT_GT(t.checked, 50) << file << " has too few error cases";
  }
  t.finish(file, layout);
}

TEST_P(VectorsRead, ValuesMatchGfortran) { run_reads(read_cases(), "read.vec", GetParam(), false, false); }

// gfortran leaves the file at the record after the one that failed.
TEST_P(VectorsRead, PositionAfterErrorMatchesGfortran) { run_reads(read_cases(), "read.vec", GetParam(), false, true); }

// read_free is list-directed, so the case's fmt line is not parsed here.
TEST_P(VectorsFreeRead, ValuesMatchGfortran) { run_reads(free_read_cases(), "free_read.vec", GetParam(), true, false); }

// Where a failed free-format read leaves the file is not compared: every
// failed read ends the run, so nothing reads on from there.

const auto kLayouts = ::testing::Values(Layout::scalar, Layout::runs, Layout::strided_runs);
// Names each instantiation after its layout, so test names end in scalar, runs or strided_runs.
std::string param_name(const ::testing::TestParamInfo<Layout>& info) { return layout_name(info.param); }

INSTANTIATE_TEST_SUITE_P(Vectors, VectorsWrite, kLayouts, param_name);
INSTANTIATE_TEST_SUITE_P(Vectors, VectorsRead, kLayouts, param_name);
INSTANTIATE_TEST_SUITE_P(Vectors, VectorsFreeRead, kLayouts, param_name);

}  // namespace
