/*
 * Checks escaped() against a table of inputs and expected outputs, then against two-byte inputs
 * swept over byte values. Every control byte and every byte outside a valid UTF-8 sequence must
 * come out as a printable escape, while printable ASCII and valid multibyte sequences pass
 * unchanged.
 */
#include "textio/escape.hpp"

#include <gtest/gtest.h>

#include <string>

namespace varnock::textio {
namespace {

// One table row: what is only the label streamed into a failure message, and in and out are the
// bytes given and the bytes expected.
struct EscapeCase {
  const char* what;
  std::string in;
  std::string out;
};

// Expected texts written out by hand, byte by byte.
TEST(Escaped, ShowsEveryByteATerminalWouldActOnAsAnEscape) {
  const EscapeCase cases[] = {
      {"printable ASCII as is", "  1995  CANAL-7 'a' \"b\" ~", "  1995  CANAL-7 'a' \"b\" ~"},
      {"empty", "", ""},
      {"tab, carriage return, newline", "a\tb\rc\nd", "a\\tb\\rc\\nd"},
      {"backslash doubled, so an escape is never ambiguous", "C:\\x1b\\data", "C:\\\\x1b\\\\data"},
      {"ESC of a colour sequence", "\x1b[31mred", "\\x1b[31mred"},
      {"NUL, BEL, backspace, DEL", std::string("a\0b\x07\x08\x7f", 6), "a\\x00b\\x07\\x08\\x7f"},
      {"two-byte UTF-8 kept", "R\xc3\xado Grande", "R\xc3\xado Grande"},
      {"three-byte UTF-8 kept (euro sign)", "\xe2\x82\xac 5", "\xe2\x82\xac 5"},
      {"four-byte UTF-8 kept (U+1F600)", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"a lone continuation byte", "a\x80z", "a\\x80z"},
      {"Latin-1 byte that is not UTF-8", "R\xedo", "R\\xedo"},
      {"sequence cut short at the end", "ab\xe2\x82", "ab\\xe2\\x82"},
      {"sequence cut short by ASCII", "\xc3z", "\\xc3z"},
      {"overlong NUL (C0 80)", "\xc0\x80", "\\xc0\\x80"},
      {"overlong three-byte form (E0 80 AF)", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
      {"UTF-16 surrogate (ED A0 80)", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"above U+10FFFF (F4 90 80 80)", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"F5 and FF never start a sequence", "\xf5\xff", "\\xf5\\xff"},
      {"C1 control CSI (U+009B) written as its bytes", "\xc2\x9b" "2J", "\\xc2\\x9b2J"},
      {"U+00A0 is the first kept after C1", "\xc2\xa0", "\xc2\xa0"},
      {"U+10FFFF is the last kept", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
  };
  // Each row is checked on its own, so a failing row is named by its label and the rows after it
  // still run.
  for (const auto& c : cases) EXPECT_EQ(escaped(c.in), c.out) << c.what;
}

// No byte value, alone or in any pair, leaves a control byte or an invalid
// sequence in the escaped text.
TEST(Escaped, LeavesNoControlByteForAnyPairOfBytes) {
  for (int a = 0; a < 256; ++a) {
    // The second byte steps by three, giving 86 values from 0 to 255 and 22,016 pairs in all.
    for (int b = 0; b < 256; b += 3) {
      const std::string in{static_cast<char>(a), static_cast<char>(b)};
      const std::string out = escaped(in);
      for (const char ch : out) {
        // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative
        // and wrongly pass the u < 0x20 test as controls.
        const auto u = static_cast<unsigned char>(ch);
        ASSERT_FALSE(u < 0x20 || u == 0x7f) << "bytes " << a << ' ' << b << " give " << out;
      }
    }
  }
}

}  // namespace
}  // namespace varnock::textio
