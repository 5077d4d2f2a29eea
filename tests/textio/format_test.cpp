#include "textio/format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <bit>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "textio/fields.hpp"

namespace varnock::textio {
namespace {

template <class... A>
std::string w(const char* layout, const A&... a) {
  const Format f{layout};
  const auto items = out_items(a...);
  std::string out;
  write_records(f, items, out);
  return out;
}

TEST(Layout, RejectsWhatItCannotParse) {
  for (const char* bad : {"", "I5", "(I5", "(Q5)", "(F10)", "(I)", "('abc)", "(I5))", "(E12.)", "(0I5)"}) {
    EXPECT_THROW(Format{bad}, std::invalid_argument) << bad;
  }
  for (const char* good : {"()", "(7f11.0)", "(2I10,/,A10)", "(60('_'))", "('it''s')", "(\"q\")", "(2X,A10,' or ',A10)",
                           "(/,/,50('*'),/,' x',/,50('*'))", "(' a',5(' ',I2))", "( 3 I 10 , F15.2 )"}) {
    EXPECT_NO_THROW(Format{good}) << good;
  }
}

// Layouts that would write without end, fill memory before their first item
// or nest deeper than the engines' group stack are refused when parsed.
TEST(Layout, RejectsLayoutsBeyondItsLimits) {
  const auto nested = [](int depth) {
    std::string s = "(";
    for (int i = 0; i < depth; ++i) s += "2(";
    s += "I1";
    for (int i = 0; i < depth; ++i) s += ")";
    return s + ")";
  };
  struct Case {
    std::string layout;
    bool ok;
  };
  const Case cases[] = {
      {"(1000000'abcd')", false},           // 4,000,000 bytes of text
      {"(262144'abcd')", true},             // 1,048,576: exactly the budget
      {"(262145'abcd')", false},            // one byte over it
      {"(2000(1000(' ')))", false},         // 2,000,000 through the repeats of nested groups
      {"(1000(1000(' ')))", true},          // 1,000,000
      {"(1000000X,I1,1000000X)", false},    // blanks count as text too
      {"(70000/)", false},                  // more nodes than a layout may hold
      {"(60000/)", true},
      {nested(32), true},                   // 32 groups one inside the other
      {nested(33), false},
  };
  for (const auto& c : cases) {
    if (c.ok) EXPECT_NO_THROW(Format{c.layout}) << c.layout;
    else EXPECT_THROW(Format{c.layout}, std::invalid_argument) << c.layout;
  }
  // The deepest layout allowed still writes: every level repeats twice.
  const std::int32_t v[1] = {7};
  std::string out;
  write_records(Format{nested(32)}, out_items(std::span<const std::int32_t>(v)), out);
  EXPECT_EQ(out, "7\n");
}

TEST(Write, OutputStopsAtTheFirstDescriptorWithoutAnItem) {
  EXPECT_EQ(w("('abc',I5,'def')"), "abc\n");
  EXPECT_EQ(w("('abc',I5,'def')", 7), "abc    7def\n");
  EXPECT_EQ(w("(I5,'x')"), "\n");
  EXPECT_EQ(w("(/,I5)"), "\n\n");
  EXPECT_EQ(w("(I5,/)", 1), "    1\n\n");
  EXPECT_EQ(w("(/,' SUBROUTINE RECHARGE',/)"), "\n SUBROUTINE RECHARGE\n\n");
}

TEST(Write, ReversionStartsANewRecordAtTheLastTopLevelGroup) {
  const std::vector<float> v{1.5f, 3.0f, 4.5f, 6.0f, 7.5f, 9.0f, 10.5f, 12.0f, 13.5f, 15.0f};
  EXPECT_EQ(w("(7E12.5)", v),
            " 0.15000E+01 0.30000E+01 0.45000E+01 0.60000E+01 0.75000E+01 0.90000E+01 0.10500E+02\n"
            " 0.12000E+02 0.13500E+02 0.15000E+02\n");
  EXPECT_EQ(w("(2I5)", 1, 2, 3, 4, 5), "    1    2\n    3    4\n    5\n");
  // A slash before the end of the layout leaves an empty record at each pass.
  EXPECT_EQ(w("(2I5,/)", 1, 2, 3, 4, 5), "    1    2\n\n    3    4\n\n    5\n");
  // Reversion goes to the group, keeping its repeat count; the I5 before it is not repeated.
  EXPECT_EQ(w("(I5,2(I3,F5.1))", 1, 2, 3.f, 4, 5.f, 6, 7.f), "    1  2  3.0  4  5.0\n  6  7.0\n");
  const std::vector<std::int32_t> cells{7, 8, 9};
  EXPECT_EQ(w("(' row',3(1X,I2))", cells), " row  7  8  9\n");
}

TEST(Write, SkippedColumnsAreWrittenOnlyWhenTextFollows) {
  EXPECT_EQ(w("(I5,3X)", 5), "    5\n");
  EXPECT_EQ(w("(I5,3X,A)", 5, "z"), "    5   z\n");
  EXPECT_EQ(w("(2I5,1X,A40,1X,A256)", 1, 15, FString<40>("Varnock_Control")),
            "    1   15 Varnock_Control                         \n");
}

TEST(Write, LiteralsRepeatAndQuote) {
  EXPECT_EQ(w("(' a''b',I3)", 4), " a'b  4\n");
  EXPECT_EQ(w("('# ',60('_'))"), "# " + std::string(60, '_') + "\n");
}

// Aw against the item's length, its trailing blanks included: wider puts the
// whole item after leading blanks, narrower keeps its first w characters.
// Records as gfortran writes them (also in write.vec).
TEST(Write, CharacterFieldWiderOrNarrowerThanTheItem) {
  struct Case {
    const char* layout;
    std::vector<std::string> items;  // each of its variable's length
    const char* want;
  };
  const std::string id12 = "WD01000     ", pid12 = "01070P002   ", id20 = "WD01000             ";
  const Case cases[] = {
      {"(A8)", {"abc"}, "     abc"},
      {"(A3)", {"abcdef"}, "abc"},
      {"(A,'|')", {"ab   "}, "ab   |"},
      {"(2X,A10,' or ',A10)", {"-version    ", "-v        "}, "  -version   or -v        "},
      {"(A20)", {id12}, "        WD01000     "},
      {"(A20)", {id20}, "WD01000             "},
      {"(A12)", {id12}, "WD01000     "},
      {"(A8)", {id12}, "WD01000 "},
      {"(A5)", {pid12}, "01070"},
      {"(5X,2A12,'|')", {id12, pid12}, "     WD01000     01070P002   |"},
      {"(5X,A31,'|')", {"Sagebrush North     "}, "                Sagebrush North     |"},
      {"(A10,'|')", {"NOPRINT  "}, " NOPRINT  |"},
      {"(1X,A24)", {"Cu Data"}, "                  Cu Data"},
      {"(1X,A24)", {"Surface Water Return to Ground Water Data"}, " Surface Water Return to "},
      {"(A3,'|',A4,'|')", {"  ab", "xy"}, "  a|  xy|"},
      {"(A20,'|')", {"            "}, "                    |"},
  };
  for (const Case& c : cases) {
    ItemList items;
    for (const std::string& t : c.items) items.add(t);
    std::string out;
    write_records(Format{c.layout}, items.items(), out);
    EXPECT_EQ(out, std::string(c.want) + "\n") << c.layout;
  }
}

TEST(Write, NumbersFollowTheRuntimeRules) {
  struct Case {
    const char* layout;
    double v;
    const char* out;
  };
  // Ties are exact binary values rounded to even; a negative value keeps its
  // sign when it rounds to zero; the leading zero goes when the field is tight.
  const Case cases[] = {
      {"(F5.2)", 0.125, " 0.12"},        {"(F5.2)", 0.375, " 0.38"},       {"(F4.0)", 2.5, "  2."},
      {"(F4.0)", 3.5, "  4."},           {"(F4.0)", -2.5, " -2."},         {"(F5.2)", -0.001, "-0.00"},
      {"(F5.2)", -0.0, "-0.00"},         {"(F3.1)", 0.25, "0.2"},          {"(F3.1)", -0.25, "-.2"},
      {"(F2.1)", 0.25, ".2"},            {"(F1.0)", 0.4, "*"},             {"(F2.0)", 0.4, "0."},
      {"(F3.0)", -0.4, "-0."},           {"(F4.1)", 99.96, "****"},        {"(F6.1)", 99.96, " 100.0"},
      {"(E12.4)", 12345.0, "  0.1234E+05"}, {"(E10.4)", -2.5, "-.2500E+01"}, {"(E9.4)", -2.5, "*********"},
      {"(E10.4)", 0.0, "0.0000E+00"},    {"(E12.4)", -0.0, " -0.0000E+00"}, {"(E12.5)", 1e-120, " 0.10000-119"},
      {"(E12.5)", 1e200, " 0.10000+201"}, {"(E12.5)", 9.9999996, " 0.10000E+02"},
      {"(I3)", 0, "  0"},
      // More decimals than the field holds: asterisks at once, however many
      // decimals are asked for (a layout with 11000 took seconds a value).
      {"(F16.11000)", 1.5, "****************"}, {"(F5.10)", -0.0, "*****"}, {"(F5.4)", 0.0, ".0000"},
      {"(F5.4)", -0.0, "*****"},
  };
  for (const Case& c : cases) {
    std::string out;
    if (c.layout[1] == 'I') out = w(c.layout, static_cast<std::int32_t>(c.v));
    else out = w(c.layout, c.v);
    EXPECT_EQ(out, std::string(c.out) + "\n") << c.layout << " " << c.v;
  }
  EXPECT_EQ(w("(I3)", -100), "***\n");
  EXPECT_EQ(w("(I11)", std::int32_t{-2147483647 - 1}), "-2147483648\n");
  EXPECT_EQ(w("(F8.3)", 1.0e10f), "********\n");
  EXPECT_EQ(w("(E12.5)", 1.0e-40f), " 0.99999E-40\n");  // a float denormal, exactly
}

// The integer fast path must give the digits the C library gives for the
// exact binary value (both round ties to even).
TEST(Write, FastDigitsAgreeWithTheCLibrary) {
  std::mt19937_64 rng(20261213);
  std::uniform_real_distribution<double> expo(-40.0, 40.0), mant(1.0, 10.0);
  auto digits_of = [](const std::string& s) {
    std::string d;
    for (char c : s)
      if (c >= '0' && c <= '9') d += c;
    return d;
  };
  int mismatches = 0;
  for (int i = 0; i < 200000 && mismatches < 10; ++i) {
    double v = mant(rng) * std::pow(10.0, std::floor(expo(rng)));
    if (i % 2) v = static_cast<float>(v);
    if (i % 5 == 0) v = std::round(v * 8.0) / 8.0;  // plenty of exact ties
    if (v == 0.0 || !std::isfinite(v)) continue;
    const int d = 1 + static_cast<int>(rng() % 9);
    // E: "0.DDDDE+XX" against "%.*e".
    TextBuffer eb;
    put_exp(eb, v, true, d + 8, d);
    const std::string e(eb.view());
    char ref[64];
    std::snprintf(ref, sizeof ref, "%.*e", d - 1, v);
    const std::string ref_s(ref);
    const std::string ref_digits = digits_of(ref_s.substr(0, ref_s.find('e')));
    const int ref_exp = std::atoi(ref + ref_s.find('e') + 1) + 1;
    const auto dot = e.find('.');
    const std::string got_digits = e.substr(dot + 1, static_cast<std::size_t>(d));
    const std::string tail = e.substr(dot + 1 + static_cast<std::size_t>(d));
    const int got_exp = std::atoi(tail.c_str() + (tail[0] == 'E' ? 1 : 0));
    if (got_digits != ref_digits || got_exp != ref_exp) {
      ++mismatches;
      ADD_FAILURE() << "E" << d + 8 << "." << d << " of " << v << ": " << e << " vs " << ref;
    }
    // F: "%.*f" of values that fit.
    if (std::fabs(v) < 1e12) {
      const int fd = static_cast<int>(rng() % 11);
      TextBuffer fb;
      put_fixed(fb, v, true, 40, fd);
      const std::string f(fb.view());
      char fref[128];
      std::snprintf(fref, sizeof fref, "%.*f", fd, v);
      std::string want(fref);
      if (fd == 0) want += '.';
      want = std::string(40 - want.size(), ' ') + want;
      if (f != want) {
        ++mismatches;
        ADD_FAILURE() << "F40." << fd << " of " << v << ": [" << f << "] vs [" << want << "]";
      }
    }
  }
}

// Rows of reals take a faster path than single values; both must agree.
TEST(Write, RowsOfRealsMatchValueByValue) {
  std::mt19937 rng(99);
  std::vector<float> v;
  for (int i = 0; i < 200000; ++i) {
    float x = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    if (!std::isfinite(x)) continue;
    if (i % 3 == 0) x = static_cast<float>(static_cast<int>(rng() % 2000000) - 1000000) / 1024.0f;  // exact ties
    if (i % 7 == 0) x = 0.0f;
    v.push_back(x);
  }
  struct Field {
    bool exp;
    int w, d;
  };
  for (const Field f : {Field{true, 12, 5}, Field{true, 14, 7}, Field{true, 10, 4}, Field{true, 9, 4}, Field{false, 11, 6},
                        Field{false, 10, 2}, Field{false, 8, 0}, Field{false, 6, 2}, Field{false, 16, 10}}) {
    TextBuffer rows, one;
    if (f.exp) put_exp_run(rows, v.data(), v.size(), f.w, f.d);
    else put_fixed_run(rows, v.data(), v.size(), f.w, f.d);
    for (const float x : v) {
      if (f.exp) put_exp(one, x, false, f.w, f.d);
      else put_fixed(one, x, false, f.w, f.d);
    }
    ASSERT_EQ(rows.size(), one.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      const auto at = i * static_cast<std::size_t>(f.w);
      ASSERT_EQ(rows.view().substr(at, f.w), one.view().substr(at, f.w))
          << (f.exp ? "E" : "F") << f.w << "." << f.d << " of " << v[i];
    }
  }
}

TEST(Write, ItemOfTheWrongKindIsAProgrammingError) {
  EXPECT_THROW(w("(I5)", 1.5f), std::logic_error);
  EXPECT_THROW(w("(F5.1)", 1), std::logic_error);
  EXPECT_THROW(w("(A5)", 1), std::logic_error);
  EXPECT_THROW(w("('x')", 1), std::logic_error);  // items but no descriptor to take them
  EXPECT_THROW(w("(E15.0)", 1.0), std::logic_error);
}

// --- reading ---

struct Reader {
  std::string text;
  RecordCursor cur;
  explicit Reader(std::string t) : text(std::move(t)), cur(text) {}
  template <class... A>
  ReadStatus read(const char* layout, A&&... a) {
    const Format f{layout};
    const auto items = in_items(a...);
    return read_records(f, cur, items, &fault);
  }
  std::string next() {
    std::string_view r;
    return cur.next(r) ? std::string(r) : std::string("<eof>");
  }
  ReadFault fault;
};

TEST(Read, NumericFieldsIgnoreBlanksAndHonourThePoint) {
  struct Case {
    const char* layout;
    const char* rec;
    double want;
  };
  const Case cases[] = {
      {"(F10.0)", "      12.5", 12.5}, {"(F10.0)", "        12", 12.0}, {"(F10.0)", "          ", 0.0},
      {"(F10.0)", "", 0.0},             {"(F10.2)", "     12345", 123.45}, {"(F10.2)", "    1.2345", 1.2345},
      {"(F10.0)", "   1.5E3  ", 1500.0}, {"(F10.0)", "   1.5D3  ", 1500.0}, {"(F10.0)", "  1.5+3   ", 1500.0},
      {"(F10.0)", "  -1.5e-3 ", -0.0015}, {"(F10.0)", "   -  5   ", -5.0}, {"(E15.0)", "  0.123E+05", 12300.0},
      {"(5X,F5.0)", "xxxxx  7.5", 7.5},
  };
  for (const Case& c : cases) {
    Reader r(std::string(c.rec) + "\n");
    double v = -777;
    ASSERT_EQ(r.read(c.layout, v), ReadStatus::ok) << c.layout << " [" << c.rec << "]";
    EXPECT_DOUBLE_EQ(v, c.want) << c.layout << " [" << c.rec << "]";
  }
  Reader r("  1 2     \n    -7\n");
  std::int32_t i = 0, j = 0;
  ASSERT_EQ(r.read("(I10)", i), ReadStatus::ok);
  ASSERT_EQ(r.read("(I10)", j), ReadStatus::ok);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(j, -7);
}

TEST(Read, BadTextIsAnErrorThatNamesTheRecord) {
  for (const char* rec : {"    5a    ", "   1.5.2  ", "  inf     ", "  nan     ", "  1e50    ", " 1-2-3    "}) {
    Reader r(std::string("# first\n") + rec + "\n");
    r.next();
    float x = 0;
    EXPECT_EQ(r.read("(F10.0)", x), ReadStatus::error) << rec;
    EXPECT_EQ(r.fault.record, 2u);
    EXPECT_EQ(r.fault.text, rec);
  }
  Reader r("  12345678901\n");
  std::int32_t i = 0;
  EXPECT_EQ(r.read("(I13)", i), ReadStatus::error);  // beyond a 4-byte integer
}

TEST(Read, WholeRecordsAreConsumedAndShortRecordsPadded) {
  Reader r("  1  2  3 extra\n  4\nnext\n");
  std::int32_t a = 0, b = 0, c = 0, d = -1, e = -1;
  ASSERT_EQ(r.read("(3I3)", a, b, c), ReadStatus::ok);
  ASSERT_EQ(r.read("(3I3)", d, e), ReadStatus::ok);  // only 4 on the record: e reads blanks
  EXPECT_EQ(a + b + c, 6);
  EXPECT_EQ(d, 4);
  EXPECT_EQ(e, 0);
  EXPECT_EQ(r.next(), "next");
}

TEST(Read, EmptyLayoutSkipsOneRecordAndSlashAndReversionTakeMore) {
  Reader r("skip me\n   1   2\n   3\nname\n  10  20\n  30\nlast\n");
  ASSERT_EQ(r.read("()"), ReadStatus::ok);
  std::int32_t v[3] = {0, 0, 0};
  ASSERT_EQ(r.read("(2I4)", std::span<std::int32_t>(v)), ReadStatus::ok);  // reversion: third value on a new record
  EXPECT_EQ(v[0] + v[1] + v[2], 6);
  std::int32_t x = 0;
  FString<4> name;
  ASSERT_EQ(r.read("(A4,/,I4)", name, x), ReadStatus::ok);
  EXPECT_EQ(name.view(), "name");
  EXPECT_EQ(x, 10);  // the rest of that record is discarded
  EXPECT_EQ(r.next(), "  30");
  EXPECT_EQ(r.read("(A4,/,A4)", name, name), ReadStatus::end);  // "last", then no record
  Reader empty("");
  EXPECT_EQ(empty.read("()"), ReadStatus::end);
}

TEST(Read, CharacterFieldsKeepTheRightmostOrPad) {
  Reader r("abcdefgh\nabc\nab\r\n");
  FString<5> s;
  ASSERT_EQ(r.read("(A8)", s), ReadStatus::ok);
  EXPECT_EQ(s.view(), "defgh");
  ASSERT_EQ(r.read("(A3)", s), ReadStatus::ok);
  EXPECT_EQ(s.view(), "abc  ");
  ASSERT_EQ(r.read("(A)", s), ReadStatus::ok);  // a CR before the newline is not data
  EXPECT_EQ(s.view(), "ab   ");
}

TEST(Fields, RealParsingKeepsFloatRounding) {
  float f = 0;
  ASSERT_TRUE(get_real("     12345", 2, f));
  EXPECT_EQ(f, 123.45f);
  ASSERT_TRUE(get_real("1e-50", 0, f));  // underflow reads as zero
  EXPECT_EQ(f, 0.0f);
  ASSERT_TRUE(get_real("1.4e-45", 0, f));
  EXPECT_EQ(f, std::numeric_limits<float>::denorm_min());
  EXPECT_FALSE(get_real("3.5e38", 0, f));  // beyond a float
  double d = 0;
  ASSERT_TRUE(get_real("3.5e38", 0, d));
  EXPECT_EQ(d, 3.5e38);
  ASSERT_TRUE(get_real("0.000000000000000000000000000000000000001234", 0, d));
  EXPECT_DOUBLE_EQ(d, 1.234e-39);
  // Loose fields read as the runtime reads them: digits may be missing, but
  // an exponent letter or sign must not end the field.
  EXPECT_FALSE(get_real("1.5E", 0, d));
  EXPECT_FALSE(get_real("   1.5E+", 0, d));
  ASSERT_TRUE(get_real("   1.5E+  ", 0, d));
  EXPECT_EQ(d, 1.5);
  ASSERT_TRUE(get_real(".", 0, d));
  EXPECT_EQ(d, 0.0);
  ASSERT_TRUE(get_real("  -", 0, d));
  EXPECT_EQ(d, 0.0);
  EXPECT_FALSE(std::signbit(d));
  EXPECT_FALSE(get_real("\t1.5", 0, d));  // a tab is not a blank here
}

}  // namespace
}  // namespace varnock::textio
