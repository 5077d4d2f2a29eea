// Records of a text: where they start and end, and which of their bytes are data.
#include "textio/record.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "test_util.hpp"
#include "textio/format.hpp"
#include "textio/free_format.hpp"
#include "textio/routines.hpp"
#include "textio/units.hpp"

namespace varnock::textio {
namespace {

using varnock::testing::TempDir;
using varnock::testing::write_file;

const std::string kBom = "\xEF\xBB\xBF";

std::string next_of(RecordCursor& cur) {
  std::string_view r;
  return cur.next(r) ? std::string(r) : std::string("<eof>");
}

// --- byte-order mark ---

// One read of a text's first record: the values, the record number after it
// and the record that follows.
struct FirstRead {
  ReadStatus status;
  std::string id;
  std::int32_t n;
  float a, b;
  std::size_t record;
  std::string next;
};

FirstRead read_first(const std::string& text, const char* layout) {
  RecordCursor cur(text);
  FirstRead r{};
  FString<12> id;
  r.n = -1;
  r.a = r.b = -1;
  const auto items = in_items(id, r.n, r.a, r.b);
  r.status = layout ? read_records(Format{layout}, cur, items) : read_free(cur, items);
  r.id = id.trimmed();
  r.record = cur.number();
  r.next = next_of(cur);
  return r;
}

TEST(ByteOrderMark, FirstRecordReadsAsWithoutIt) {
  struct Case {
    const char* layout;  // nullptr: free format
    const char* text;
  };
  const Case cases[] = {
      {"(A12,I12,2F12.0)", "WD01000                3       703.5         48.\n  next\n"},
      {"(A12,I12,2F12.0)", "WD01000                3       703.5         48."},  // no final newline
      {nullptr, "WD01000 3 703.5 48.\n  next\n"},
      {nullptr, "'WD01000',3,703.5,48\n  next\n"},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.layout ? c.layout : "*") + " [" + c.text + "]";
    const FirstRead plain = read_first(c.text, c.layout);
    const FirstRead marked = read_first(kBom + c.text, c.layout);
    ASSERT_EQ(plain.status, ReadStatus::ok) << what;
    EXPECT_EQ(plain.id, "WD01000") << what;
    EXPECT_EQ(plain.n, 3) << what;
    EXPECT_EQ(plain.a, 703.5f) << what;
    EXPECT_EQ(plain.b, 48.0f) << what;
    EXPECT_EQ(marked.status, plain.status) << what;
    EXPECT_EQ(marked.id, plain.id) << what;
    EXPECT_EQ(marked.n, plain.n) << what;
    EXPECT_EQ(marked.a, plain.a) << what;
    EXPECT_EQ(marked.b, plain.b) << what;
    EXPECT_EQ(marked.record, 1u) << what;
    EXPECT_EQ(marked.next, plain.next) << what;
  }
  // A number first: the grid file's dimensions.
  for (const char* layout : {"(3I10)", static_cast<const char*>(nullptr)}) {
    const std::string text = kBom + (layout ? "         2        20        30\n" : "2 20 30\n");
    RecordCursor cur(text);
    std::int32_t v[3] = {0, 0, 0};
    const auto items = in_items(std::span<std::int32_t>(v));
    const ReadStatus s = layout ? read_records(Format{layout}, cur, items) : read_free(cur, items);
    ASSERT_EQ(s, ReadStatus::ok) << text;
    EXPECT_EQ(v[0] * 10000 + v[1] * 100 + v[2], 22030) << text;
  }
}

TEST(ByteOrderMark, PassedAgainAfterARewindOrAStepBack) {
  const std::string text = kBom + "first\nsecond\n";
  RecordCursor cur(text);
  EXPECT_FALSE(cur.back());  // nothing read yet
  EXPECT_EQ(next_of(cur), "first");
  EXPECT_TRUE(cur.back());
  EXPECT_EQ(cur.number(), 0u);
  EXPECT_FALSE(cur.back());
  EXPECT_EQ(next_of(cur), "first");
  EXPECT_EQ(next_of(cur), "second");
  EXPECT_EQ(cur.number(), 2u);
  cur.rewind();
  EXPECT_EQ(next_of(cur), "first");
  EXPECT_EQ(cur.number(), 1u);
}

TEST(ByteOrderMark, OnlyAtTheStartOfTheText) {
  // Inside the text the bytes are data, as any others.
  const std::string inside = "a\n" + kBom + "b\n", blank_line = kBom + "\n";
  RecordCursor cur(inside);
  EXPECT_EQ(next_of(cur), "a");
  EXPECT_EQ(next_of(cur), kBom + "b");
  // A mark alone is an empty file; a mark and a newline one empty record.
  RecordCursor alone(kBom);
  EXPECT_EQ(next_of(alone), "<eof>");
  RecordCursor blank(blank_line);
  EXPECT_EQ(next_of(blank), "");
  EXPECT_EQ(next_of(blank), "<eof>");
}

TEST(ByteOrderMark, InputFileWithCommentsOrDataFirst) {
  // The comment check looks at the first character of record 1: with the mark
  // in front of it, "#" must still be seen (the well-adjustment file starts so).
  TempDir dir;
  write_file("comments.dat", kBom + "# structure, parcel\n# old and new cells\n WD01070 01070P002 2 3 20 2 3 19\n");
  write_file("data.dat", kBom + "   7\n");
  Units u;
  ASSERT_TRUE(u.open_old(111, "comments.dat"));
  ASSERT_TRUE(u.open_old(30, "data.dat"));
  skipn(u, 111);
  FString<12> sid, pid;
  std::int32_t cells[6] = {};
  ASSERT_EQ(u.read_free(111, sid, pid, std::span<std::int32_t>(cells)), ReadStatus::ok);
  EXPECT_EQ(sid.trimmed(), "WD01070");
  EXPECT_EQ(pid.trimmed(), "01070P002");
  EXPECT_EQ(cells[5], 19);
  EXPECT_EQ(u.record_number(111), 3u);
  u.rewind(111);
  FString<1> c;
  ASSERT_EQ(u.read(111, Format{"(A1)"}, c), ReadStatus::ok);
  EXPECT_EQ(c.view(), "#");

  skipn(u, 30);
  std::int32_t v = 0;
  ASSERT_EQ(u.read_free(30, v), ReadStatus::ok);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(u.record_number(30), 1u);
}


// --- where records end, and what is data ---
//
// Three deliberate departures from the gfortran runtime: a last record
// without its newline is read (gfortran meets the end of file there, and a
// counter skipping it with "()" would end the run); a lone carriage return is
// a character of its record (gfortran ends the record there); a value beyond
// the range of a 4-byte real is an error (gfortran stores Infinity).

TEST(RecordEnds, LastRecordWithoutNewlineIsRead) {
  const std::string text = "    1\n    7";
  RecordCursor cur(text);
  std::int32_t a = 0, b = 0;
  ASSERT_EQ(read_records(Format{"(I5)"}, cur, in_items(a)), ReadStatus::ok);
  ASSERT_EQ(read_records(Format{"(I5)"}, cur, in_items(b)), ReadStatus::ok);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(cur.number(), 2u);
  EXPECT_EQ(read_records(Format{"(I5)"}, cur, in_items(b)), ReadStatus::end);
  // A step back finds it again; "()" passes over it like any other record.
  ASSERT_TRUE(cur.back());
  EXPECT_EQ(next_of(cur), "    7");
  ASSERT_TRUE(cur.back());
  EXPECT_EQ(read_records(Format{"()"}, cur, {}), ReadStatus::ok);
  EXPECT_EQ(read_records(Format{"()"}, cur, {}), ReadStatus::end);

  // Free format: the values of a list may end on it.
  const std::string list = "1 2\n3";
  RecordCursor lc(list);
  std::int32_t v[3] = {0, 0, 0};
  ASSERT_EQ(read_free(lc, in_items(std::span<std::int32_t>(v))), ReadStatus::ok);
  EXPECT_EQ(v[2], 3);
  // A CRLF file cut after its last CR.
  const std::string crlf = "a\r\nlast\r";
  RecordCursor cc(crlf);
  EXPECT_EQ(next_of(cc), "a");
  EXPECT_EQ(next_of(cc), "last");
  EXPECT_EQ(next_of(cc), "<eof>");
}

TEST(RecordEnds, LoneCarriageReturnIsData) {
  // Only the CR right before a newline belongs to the record's end.
  const std::string text = "a\rb\nab\r\r\nc\r\n";
  RecordCursor cur(text);
  EXPECT_EQ(next_of(cur), "a\rb");
  EXPECT_EQ(next_of(cur), "ab\r");
  EXPECT_EQ(next_of(cur), "c");
  EXPECT_EQ(next_of(cur), "<eof>");

  const std::string fields = "a\rb\n  1\r2\n";
  RecordCursor fc(fields);
  FString<5> s;
  ASSERT_EQ(read_records(Format{"(A5)"}, fc, in_items(s)), ReadStatus::ok);
  EXPECT_EQ(s.view(), "a\rb  ");
  std::int32_t i = 0;
  EXPECT_EQ(read_records(Format{"(I5)"}, fc, in_items(i)), ReadStatus::error);  // not a blank

  const std::string free_text = "x\ry 5\n1\r2\n";
  RecordCursor free(free_text);
  FString<4> t;
  std::int32_t n = 0;
  ASSERT_EQ(read_free(free, in_items(t, n)), ReadStatus::ok);  // not a separator either
  EXPECT_EQ(t.view(), "x\ry ");
  EXPECT_EQ(n, 5);
  EXPECT_EQ(read_free(free, in_items(n)), ReadStatus::error);
}

TEST(RecordEnds, RealBeyondAFourByteRealIsAnError) {
  struct Case {
    const char* layout;  // nullptr: free format
    const char* text;
    bool ok;     // into a 4-byte real
    float want;  // when ok
  };
  // gfortran stores Infinity for every case marked false (hand-checked).
  const Case cases[] = {
      {"(F15.0)", "   3.4028235E38", true, 3.40282347e38f},  // the largest float
      {"(F15.0)", "   3.4028236E38", false, 0},              // rounds past it
      {"(F15.0)", "       -3.5E38", false, 0},
      {"(F10.0)", "  1 E 39", false, 0},  // blanks ignored
      {"(F10.0)", "     1D+40", false, 0},
      {"(F45.0)", "1000000000000000000000000000000000000000", false, 0},  // 1e39 in digits
      {"(E12.0)", " 0.1000E+40", false, 0},
      {"(F10.0)", "     1e-50", true, 0.0f},  // underflow reads as 0
      {nullptr, "3.4028235E38", true, 3.40282347e38f},
      {nullptr, "3.4028236E38", false, 0},
      {nullptr, "-1e39", false, 0},
      {nullptr, "2*1e39", false, 0},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.layout ? c.layout : "*") + " [" + c.text + "]";
    const std::string text = std::string("first\n") + c.text + "\n";
    RecordCursor cur(text);
    next_of(cur);
    float x = -7.0f;
    ReadFault fault;
    const auto items = in_items(x);
    const ReadStatus s = c.layout ? read_records(Format{c.layout}, cur, items, &fault) : read_free(cur, items, &fault);
    if (c.ok) {
      ASSERT_EQ(s, ReadStatus::ok) << what;
      EXPECT_EQ(x, c.want) << what;
    } else {
      ASSERT_EQ(s, ReadStatus::error) << what;
      EXPECT_EQ(fault.record, 2u) << what;
      EXPECT_EQ(fault.text, c.text) << what;
    }
    // A double holds all of them.
    RecordCursor again(text);
    next_of(again);
    double d = 0;
    const auto ditems = in_items(d);
    EXPECT_EQ(c.layout ? read_records(Format{c.layout}, again, ditems) : read_free(again, ditems), ReadStatus::ok)
        << what;
    EXPECT_TRUE(std::isfinite(d)) << what;
  }
}

}  // namespace
}  // namespace varnock::textio

namespace varnock::textio {
namespace {

// --- the last record read (what a message quotes) ---

// After each step of `steps` ('n' next, 'b' back, 'r' rewind) the cursor's
// last record is the one its number counts.
struct LastCase {
  const char* what;
  std::string text;
  const char* steps;
  std::size_t number;
  std::string last;
};

TEST(RecordCursorLast, IsTheRecordTheNumberCounts) {
  const LastCase cases[] = {
      {"nothing read yet", "a\nb\n", "", 0, ""},
      {"first record", "a\nb\n", "n", 1, "a"},
      {"second record", "a\nb\n", "nn", 2, "b"},
      {"end of file keeps the last record", "a\nb\n", "nnn", 2, "b"},
      {"last record without newline", "a\nbc", "nn", 2, "bc"},
      {"carriage return dropped", "a\r\nb\r\n", "n", 1, "a"},
      {"empty record in the middle", "a\n\nc\n", "nn", 2, ""},
      {"step back: the record before", "a\nb\nc\n", "nnb", 1, "a"},
      {"step back to the start", "a\nb\n", "nb", 0, ""},
      {"rewind", "a\nb\n", "nnr", 0, ""},
      {"byte-order mark not part of record 1", kBom + "x y\nz\n", "n", 1, "x y"},
      {"byte-order mark, after a step back and a read", kBom + "x\nz\n", "nnbbn", 1, "x"},
  };
  for (const auto& c : cases) {
    RecordCursor cur(c.text);
    std::string_view r;
    for (const char* s = c.steps; *s; ++s) {
      if (*s == 'n') cur.next(r);
      else if (*s == 'b') cur.back();
      else cur.rewind();
    }
    EXPECT_EQ(cur.number(), c.number) << c.what;
    EXPECT_EQ(cur.last(), c.last) << c.what;
  }
}

}  // namespace
}  // namespace varnock::textio
