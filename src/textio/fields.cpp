// Field conversions. Output digits follow the gfortran runtime: the exact
// binary value rounded to the digits shown, ties to even; the common cases
// are done in 128-bit integer arithmetic, the rest through the C library.
#include "textio/fields.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace varnock::textio {

namespace {

using u128 = unsigned __int128;

constexpr std::uint64_t kPow10[20] = {1ULL,
                                      10ULL,
                                      100ULL,
                                      1000ULL,
                                      10000ULL,
                                      100000ULL,
                                      1000000ULL,
                                      10000000ULL,
                                      100000000ULL,
                                      1000000000ULL,
                                      10000000000ULL,
                                      100000000000ULL,
                                      1000000000000ULL,
                                      10000000000000ULL,
                                      100000000000000ULL,
                                      1000000000000000ULL,
                                      10000000000000000ULL,
                                      100000000000000000ULL,
                                      1000000000000000000ULL,
                                      10000000000000000000ULL};

u128 pow10_128(int t) {
  u128 p = 1;
  for (int i = 0; i < t; ++i) p *= 10;
  return p;
}

int bit_length(u128 x) {
  const auto hi = static_cast<std::uint64_t>(x >> 64);
  if (hi) return 128 - __builtin_clzll(hi);
  const auto lo = static_cast<std::uint64_t>(x);
  return lo ? 64 - __builtin_clzll(lo) : 0;
}

// av = m * 2^e exactly, with m odd (or zero) so that m is as small as it gets.
struct Binary {
  std::uint64_t m;
  int e;
};
Binary decompose(double av) {
  const auto bits = std::bit_cast<std::uint64_t>(av);
  const int be = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t m = bits & ((1ULL << 52) - 1);
  int e = -1074;
  if (be != 0) {
    m |= 1ULL << 52;
    e = be - 1075;
  }
  if (m) {
    const int tz = __builtin_ctzll(m);
    m >>= tz;
    e += tz;
  }
  return {m, e};
}

// round_half_even(x) for x = q + rem / 2^sh, 0 < sh < 64.
inline std::uint64_t round_shift64(std::uint64_t n, int sh) {
  const std::uint64_t q = n >> sh;
  const std::uint64_t rem = n & ((1ULL << sh) - 1);
  const std::uint64_t half = 1ULL << (sh - 1);
  return q + (rem > half || (rem == half && (q & 1)));
}

// round_half_even(m * 2^e * 10^s) when it can be done exactly in integers
// and the result fits 64 bits. False means: use the slow path.
inline bool scaled_round(Binary b, int s, std::uint64_t& result) {
  const std::uint64_t m = b.m;
  const int e = b.e;
  u128 q;
  if (s >= 0) {
    if (s > 19) return false;
    std::uint64_t n64;
    if (!__builtin_mul_overflow(m, kPow10[s], &n64)) {
      if (e >= 0) {
        if (e >= 64 || (e > 0 && (n64 >> (64 - e)) != 0)) return false;
        result = n64 << e;
        return true;
      }
      if (-e < 64) {
        result = round_shift64(n64, -e);
        return true;
      }
    }
    const u128 n = static_cast<u128>(m) * kPow10[s];
    if (e >= 0) {
      if (e >= 64 || bit_length(n) + e > 64) return false;
      result = static_cast<std::uint64_t>(n << e);
      return true;
    }
    const int sh = -e;
    if (sh >= 127) {
      // m * 10^s < 2^117, so the value is below 2^-10.
      result = 0;
      return true;
    }
    q = n >> sh;
    const u128 rem = n - (q << sh);
    const u128 half = static_cast<u128>(1) << (sh - 1);
    if (rem > half || (rem == half && (q & 1))) ++q;
  } else {
    const int t = -s;
    if (t > 38) return false;
    u128 num, den;
    if (t <= 19 && e >= 0 && e <= 10 && bit_length(m) + e <= 64) {
      // Whole numbers divided by a power of ten: 64-bit division.
      const std::uint64_t n = m << e;
      const std::uint64_t p = kPow10[t];
      std::uint64_t q64 = n / p;
      const std::uint64_t rem = n - q64 * p;
      if (rem > p - rem || (rem == p - rem && (q64 & 1))) ++q64;
      result = q64;
      return true;
    }
    if (t <= 19 && e < 0 && -e < 64 && bit_length(kPow10[t]) + (-e) <= 63) {
      const std::uint64_t p = kPow10[t] << (-e);
      std::uint64_t q64 = m / p;
      const std::uint64_t rem = m - q64 * p;
      if (rem > p - rem || (rem == p - rem && (q64 & 1))) ++q64;
      result = q64;
      return true;
    }
    const u128 p = pow10_128(t);
    if (e >= 0) {
      if (e > 74) return false;
      num = static_cast<u128>(m) << e;
      den = p;
    } else {
      if (bit_length(p) + (-e) > 126) return false;
      num = m;
      den = p << (-e);
    }
    q = num / den;
    const u128 rem = num - q * den;
    const u128 twice = rem * 2;
    if (twice > den || (twice == den && (q & 1))) ++q;
  }
  if (q >> 64) return false;
  result = static_cast<std::uint64_t>(q);
  return true;
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

int digit_count(std::uint64_t x) {
  const int bits = 64 - __builtin_clzll(x | 1);
  const int n = (((bits - 1) * 1233) >> 12) + 1;  // digits of 2^(bits-1): x has n or n + 1
  return n < 20 && x >= kPow10[n] ? n + 1 : n;
}

// Writes the n decimal digits of x (zero-padded on the left) at buf.
inline void put_digits32(std::uint32_t x, char* buf, int n) {
  char* p = buf + n;
  while (n >= 2) {
    const std::uint32_t r = x % 100;
    x /= 100;
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * r, 2);
    n -= 2;
  }
  if (n) *--p = static_cast<char>('0' + x % 10);
}

void put_digits(std::uint64_t x, char* buf, int n) {
  if (x <= 0xffffffffULL) return put_digits32(static_cast<std::uint32_t>(x), buf, n);
  char* p = buf + n;
  while (n >= 2) {
    const auto r = static_cast<unsigned>(x % 100);
    x /= 100;
    p -= 2;
    p[0] = kDigitPairs[2 * r];
    p[1] = kDigitPairs[2 * r + 1];
    n -= 2;
  }
  if (n) *--p = static_cast<char>('0' + x % 10);
}

// Writes x / 10^d, a point and the d decimals of x so that they end at `end`
// (the integer part only when `int_part`, and at least one digit then).
template <class U>
inline void fixed_digits(U x, char* end, int d, bool int_part) {
  char* p = end;
  int k = d;
  while (k >= 2) {
    const auto r = static_cast<unsigned>(x % 100);
    x /= 100;
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * r, 2);
    k -= 2;
  }
  if (k) {
    *--p = static_cast<char>('0' + x % 10);
    x /= 10;
  }
  *--p = '.';
  if (!int_part) return;
  while (x >= 10) {
    const auto r = static_cast<unsigned>(x % 100);
    x /= 100;
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * r, 2);
  }
  if (x || p[0] == '.') *--p = static_cast<char>('0' + x);
}

// n blanks at p, where p has at least n + 16 characters of room: the usual
// handful of blanks is one fixed-size store.
inline void put_blanks(char* p, int n) {
  if (n <= 16) {
    std::memset(p, ' ', 16);
  } else {
    std::memset(p, ' ', static_cast<std::size_t>(n));
  }
}


// Powers of ten as doubles, for estimating decimal exponents.
struct Pow10Table {
  double v[700];
  Pow10Table() {
    for (int i = 0; i < 700; ++i) v[i] = std::pow(10.0, i - 350);
  }
  double operator()(int k) const { return v[k + 350]; }
};
const Pow10Table kPow10d;

void put_stars(TextBuffer& out, int w) { out.append(static_cast<std::size_t>(w), '*'); }

void put_padded(TextBuffer& out, const char* s, std::size_t n, int w) {
  out.append(static_cast<std::size_t>(w) - n, ' ');
  out.append(s, n);
}

// Infinity and NaN as the runtime writes them in a field of w.
void put_nonfinite(TextBuffer& out, double v, int w) {
  const char* s;
  if (std::isnan(v)) {
    s = "NaN";
  } else if (v < 0) {
    s = w >= 9 ? "-Infinity" : "-Inf";
  } else {
    s = w >= 8 ? "Infinity" : "Inf";
  }
  const std::size_t n = std::strlen(s);
  if (n > static_cast<std::size_t>(w)) put_stars(out, w);
  else put_padded(out, s, n, w);
}

}  // namespace

void put_int(TextBuffer& out, std::int32_t v, int w) {
  const bool neg = v < 0;
  const std::uint64_t x = neg ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(v)) : static_cast<std::uint64_t>(v);
  const int digits = digit_count(x);
  const int n = digits + (neg ? 1 : 0);
  if (n > w) return put_stars(out, w);
  // The field's blanks in one store where it is narrow, then the digits at its right.
  const auto width = static_cast<std::size_t>(w);
  char* p = out.room(width + 16);
  put_blanks(p, w);
  put_digits(x, p + (w - digits), digits);
  if (neg) p[w - n] = '-';
  out.commit(width);
}


void put_fixed(TextBuffer& out, double v, [[maybe_unused]] bool is_double, int w, int d) {
  if (!std::isfinite(v)) return put_nonfinite(out, v, w);
  // The point and the decimals alone would not fit: no digit need be made.
  if (d + 1 > w) return put_stars(out, w);
  const bool neg = std::signbit(v);
  const double av = std::fabs(v);
  std::uint64_t r0 = 0;
  bool fast = false;
  if (w <= 48 && d <= 19) {
    if (av == 0.0) {
      fast = true;
    } else {
      const Binary b = decompose(av);
      std::uint64_t n;
      // The usual case, a value with a binary fraction: one product and a shift.
      if (b.e < 0 && b.e > -64 && !__builtin_mul_overflow(b.m, kPow10[d], &n)) {
        r0 = round_shift64(n, -b.e);
        fast = true;
      } else {
        fast = scaled_round(b, d, r0);
      }
    }
  }
  if (fast) {
    // The common case: the field written in place.
    int nd = r0 ? digit_count(r0) : 1;
    if (nd < d + 1) nd = d + 1;
    const int int_len = nd - d;
    int len = (neg ? 1 : 0) + nd + 1;
    bool drop_zero = false;
    if (len > w) {
      if (int_len == 1 && r0 < kPow10[d] && d > 0 && len - 1 <= w) {
        drop_zero = true;
        --len;
      } else {
        return put_stars(out, w);
      }
    }
    char* f = out.room(static_cast<std::size_t>(w) + 16);
    put_blanks(f, w - len);
    // Right to left: the decimals, the point, the integer digits, the sign.
    if (r0 <= 0xffffffffULL) fixed_digits(static_cast<std::uint32_t>(r0), f + w, d, !drop_zero);
    else fixed_digits(r0, f + w, d, !drop_zero);
    if (neg) f[w - len] = '-';
    out.commit(static_cast<std::size_t>(w));
    return;
  }
  // Digits of round(av * 10^d): the integer part followed by d decimals.
  char small[48];
  std::string big;
  char* digits = small;
  int nd;
  std::uint64_t r;
  if (d + 2 > static_cast<int>(sizeof small)) {
    big.resize(static_cast<std::size_t>(d) + 420);
    digits = big.data();
  }
  if (av == 0.0) {
    nd = d + 1;
    std::memset(digits, '0', static_cast<std::size_t>(nd));
  } else if (d <= 19 && scaled_round(decompose(av), d, r)) {
    nd = digit_count(r);
    if (nd < d + 1) nd = d + 1;  // at least one integer digit
    put_digits(r, digits, nd);
  } else {
    if (av >= 1e300 && w < 300) return put_stars(out, w);
    std::string buf(static_cast<std::size_t>(d) + 420, '\0');
    const int n = std::snprintf(buf.data(), buf.size(), "%.*f", d, av);
    if (n <= 0 || n >= static_cast<int>(buf.size())) return put_stars(out, w);
    if (static_cast<std::size_t>(n) + 1 > sizeof small && digits == small) {
      big.resize(static_cast<std::size_t>(n) + 1);
      digits = big.data();
    }
    nd = 0;
    for (int i = 0; i < n; ++i)
      if (buf[static_cast<std::size_t>(i)] != '.') digits[nd++] = buf[static_cast<std::size_t>(i)];
  }
  const int int_len = nd - d;
  const bool int_zero = int_len == 1 && digits[0] == '0';
  int len = (neg ? 1 : 0) + int_len + 1 + d;
  bool drop_zero = false;
  if (len > w) {
    // The leading zero of a value below one goes when the field is tight,
    // unless nothing but the point would be left.
    if (int_zero && d > 0 && len - 1 <= w) {
      drop_zero = true;
      --len;
    } else {
      return put_stars(out, w);
    }
  }
  char* p = out.room(static_cast<std::size_t>(w));
  std::memset(p, ' ', static_cast<std::size_t>(w - len));
  p += w - len;
  if (neg) *p++ = '-';
  if (!drop_zero) {
    std::memcpy(p, digits, static_cast<std::size_t>(int_len));
    p += int_len;
  }
  *p++ = '.';
  std::memcpy(p, digits + int_len, static_cast<std::size_t>(d));
  out.commit(static_cast<std::size_t>(w));
}

void put_exp(TextBuffer& out, double v, [[maybe_unused]] bool is_double, int w, int d) {
  if (d < 1) throw std::logic_error("Ew.d output needs d >= 1");
  if (!std::isfinite(v)) return put_nonfinite(out, v, w);
  if (d > 100) return put_stars(out, w);
  const bool neg = std::signbit(v);
  const double av = std::fabs(v);
  char digits[112];
  int expo = 0;  // value = 0.digits * 10^expo
  std::uint64_t rd = 0;  // the digits as a number, when they came from the fast path
  bool have_rd = false;
  if (av == 0.0) {
    have_rd = true;
  } else {
    const Binary b = decompose(av);
    const int e2 = b.e + 63 - __builtin_clzll(b.m);  // 2^e2 <= av < 2^(e2+1)
    int k = (e2 * 1233) >> 12;                        // floor(log10(av)) or one less
    k += static_cast<int>(av >= kPow10d(k + 1));
    std::uint64_t r = 0;
    bool fast;
    std::uint64_t n64;
    const int s0 = d - 1 - k;
    if (s0 >= 0 && s0 <= 19 && b.e < 0 && b.e > -64 && !__builtin_mul_overflow(b.m, kPow10[s0], &n64)) {
      // The usual case: one product and a shift.
      r = round_shift64(n64, -b.e);
      fast = d <= 17;
    } else {
      fast = d <= 17 && scaled_round(b, s0, r);
    }
    // Correct an estimate that was off by one either way.
    if (fast && r >= kPow10[d]) {
      ++k;
      fast = scaled_round(b, d - 1 - k, r);
    } else if (fast && r < kPow10[d - 1]) {
      --k;
      fast = scaled_round(b, d - 1 - k, r);
      if (fast && r > kPow10[d]) {
        ++k;
        fast = scaled_round(b, d - 1 - k, r);
      }
    }
    if (fast) {
      if (r == kPow10[d]) {  // rounding carried into a new digit
        r = kPow10[d - 1];
        ++k;
      }
      rd = r;
      have_rd = true;
      expo = k + 1;
    } else {
      char buf[160];
      std::snprintf(buf, sizeof buf, "%.*e", d - 1, av);
      int nd = 0;
      const char* p = buf;
      for (; *p && *p != 'e'; ++p)
        if (*p != '.') digits[nd++] = *p;
      expo = std::atoi(p + 1) + 1;
    }
  }
  const int aexp = expo < 0 ? -expo : expo;
  if (aexp > 999) return put_stars(out, w);
  int len = (neg ? 1 : 0) + 2 + d + 4;
  bool drop_zero = false;
  if (len > w) {
    if (len - 1 > w) return put_stars(out, w);
    drop_zero = true;
    --len;
  }
  char* f = out.room(static_cast<std::size_t>(w) + 16);
  put_blanks(f, w - len);
  char* p = f + (w - len);
  if (neg) *p++ = '-';
  if (!drop_zero) *p++ = '0';
  *p++ = '.';
  if (have_rd && d <= 9) put_digits32(static_cast<std::uint32_t>(rd), p, d);
  else if (have_rd) put_digits(rd, p, d);
  else std::memcpy(p, digits, static_cast<std::size_t>(d));
  p += d;
  if (aexp <= 99) {
    *p++ = 'E';
    *p++ = expo < 0 ? '-' : '+';
    *p++ = kDigitPairs[2 * aexp];
    *p++ = kDigitPairs[2 * aexp + 1];
  } else {
    *p++ = expo < 0 ? '-' : '+';
    *p++ = static_cast<char>('0' + aexp / 100);
    *p++ = kDigitPairs[2 * (aexp % 100)];
    *p++ = kDigitPairs[2 * (aexp % 100) + 1];
  }
  out.commit(static_cast<std::size_t>(w));
}

namespace {

// +0, the commonest value of a model array: "0." and D zeros (Fw.D), then
// "E+00" for Ew.D, right-aligned. False when it does not fit the field.
template <int D>
inline bool zero_fast(TextBuffer& out, int w, bool exponent) {
  const int len = 2 + D + (exponent ? 4 : 0);
  if (len > w || w > 40) return false;
  char* f = out.room(static_cast<std::size_t>(w) + 16);
  put_blanks(f, w - len);
  char* p = f + (w - len);
  p[0] = '0';
  p[1] = '.';
  for (int i = 0; i < D; ++i) p[2 + i] = '0';
  if (exponent) std::memcpy(p + 2 + D, "E+00", 4);
  out.commit(static_cast<std::size_t>(w));
  return true;
}

// Fw.D of a float with D known at compile time: the common case of a model
// array row. False when the value needs the general path.
template <int D>
inline bool fixed_fast(TextBuffer& out, float v, int w) {
  const auto bits = std::bit_cast<std::uint32_t>(v);
  if (bits == 0) return zero_fast<D>(out, w, false);
  const int be = static_cast<int>((bits >> 23) & 0xff);
  if (be == 0 || be == 0xff || w > 40) return false;  // zero, denormal, Inf/NaN, very wide
  const bool neg = bits >> 31;
  std::uint64_t m = (bits & 0x7fffff) | 0x800000;
  int e = be - 150;  // v = m * 2^e
  if (e >= 0 || e <= -64) return false;
  const int tz = __builtin_ctzll(m);
  m >>= tz;
  e += tz;
  if (e >= 0) return false;
  std::uint64_t n;
  if (__builtin_mul_overflow(m, kPow10[D], &n)) return false;
  const std::uint64_t r = round_shift64(n, -e);
  int nd = digit_count(r | 1);
  if (nd < D + 1) nd = D + 1;
  int len = (neg ? 1 : 0) + nd + 1;
  bool int_part = true;
  if (len > w) {
    if (D > 0 && nd == D + 1 && r < kPow10[D] && len - 1 <= w) {
      int_part = false;
      --len;
    } else {
      return false;  // asterisks: the general path writes them
    }
  }
  char* f = out.room(static_cast<std::size_t>(w) + 16);
  put_blanks(f, w - len);
  if (r <= 0xffffffffULL) fixed_digits(static_cast<std::uint32_t>(r), f + w, D, int_part);
  else fixed_digits(r, f + w, D, int_part);
  if (neg) f[w - len] = '-';
  out.commit(static_cast<std::size_t>(w));
  return true;
}

template <int D>
void fixed_run(TextBuffer& out, const float* v, std::size_t n, int w) {
  for (std::size_t i = 0; i < n; ++i)
    if (!fixed_fast<D>(out, v[i], w)) put_fixed(out, v[i], false, w, D);
}

}  // namespace

// Runs of reals, as a model array row is written.
void put_fixed_run(TextBuffer& out, const float* v, std::size_t n, int w, int d) {
  switch (d) {
    case 0: return fixed_run<0>(out, v, n, w);
    case 1: return fixed_run<1>(out, v, n, w);
    case 2: return fixed_run<2>(out, v, n, w);
    case 3: return fixed_run<3>(out, v, n, w);
    case 4: return fixed_run<4>(out, v, n, w);
    case 5: return fixed_run<5>(out, v, n, w);
    case 6: return fixed_run<6>(out, v, n, w);
    case 10: return fixed_run<10>(out, v, n, w);
    default:
      for (std::size_t i = 0; i < n; ++i) put_fixed(out, v[i], false, w, d);
  }
}

namespace {

// Ew.D of a float with D known at compile time. False when the value needs
// the general path (zero, denormals, tight fields, estimates that miss).
template <int D>
inline bool exp_fast(TextBuffer& out, float v, int w) {
  const auto bits = std::bit_cast<std::uint32_t>(v);
  if (bits == 0) return zero_fast<D>(out, w, true);
  const int be = static_cast<int>((bits >> 23) & 0xff);
  if (be == 0 || be == 0xff || w > 40) return false;
  const bool neg = bits >> 31;
  const int len = (neg ? 1 : 0) + 2 + D + 4;
  if (len > w) return false;
  std::uint64_t m = (bits & 0x7fffff) | 0x800000;
  int e = be - 150;
  const int tz = __builtin_ctzll(m);
  m >>= tz;
  e += tz;
  const int e2 = be - 127;  // 2^e2 <= |v| < 2^(e2+1)
  int k = (e2 * 1233) >> 12;
  k += static_cast<int>(std::fabs(static_cast<double>(v)) >= kPow10d(k + 1));
  const int s = D - 1 - k;
  if (s < 0 || s > 19 || e >= 0 || e <= -64) return false;
  std::uint64_t n;
  if (__builtin_mul_overflow(m, kPow10[s], &n)) return false;
  std::uint64_t r = round_shift64(n, -e);
  if (r == kPow10[D]) {  // rounding carried into a new digit
    r = kPow10[D - 1];
    ++k;
  } else if (r > kPow10[D] || r < kPow10[D - 1]) {
    return false;
  }
  const int expo = k + 1;
  const int aexp = expo < 0 ? -expo : expo;
  char* f = out.room(static_cast<std::size_t>(w) + 16);
  put_blanks(f, w - len);
  char* p = f + (w - len);
  if (neg) *p++ = '-';
  p[0] = '0';
  p[1] = '.';
  put_digits32(static_cast<std::uint32_t>(r), p + 2, D);
  p += 2 + D;
  p[0] = 'E';
  p[1] = expo < 0 ? '-' : '+';
  p[2] = kDigitPairs[2 * aexp];
  p[3] = kDigitPairs[2 * aexp + 1];
  out.commit(static_cast<std::size_t>(w));
  return true;
}

template <int D>
void exp_run(TextBuffer& out, const float* v, std::size_t n, int w) {
  for (std::size_t i = 0; i < n; ++i)
    if (!exp_fast<D>(out, v[i], w)) put_exp(out, v[i], false, w, D);
}

}  // namespace

void put_exp_run(TextBuffer& out, const float* v, std::size_t n, int w, int d) {
  switch (d) {
    case 4: return exp_run<4>(out, v, n, w);
    case 5: return exp_run<5>(out, v, n, w);
    case 6: return exp_run<6>(out, v, n, w);
    case 7: return exp_run<7>(out, v, n, w);
    case 8: return exp_run<8>(out, v, n, w);
    case 9: return exp_run<9>(out, v, n, w);
    default:
      for (std::size_t i = 0; i < n; ++i) put_exp(out, v[i], false, w, d);
  }
}

void put_chars(TextBuffer& out, std::string_view v, int w) {
  const auto uw = static_cast<std::size_t>(w);
  if (uw >= v.size()) {
    out.append(uw - v.size(), ' ');
    out.append(v);
  } else {
    out.append(v.substr(0, uw));
  }
}

bool get_int(std::string_view f, std::int32_t& v) {
  std::int64_t x = 0;
  bool neg = false, any = false, signed_ = false;
  for (std::size_t i = 0; i < f.size(); ++i) {
    const char c = f[i];
    if (c == ' ') continue;
    if ((c == '-' || c == '+') && i + 1 == f.size()) return false;  // nothing after the sign
    if (c >= '0' && c <= '9') {
      x = x * 10 + (c - '0');
      if (x > 2147483648LL) return false;
      any = true;
    } else if ((c == '-' || c == '+') && !any && !signed_) {
      neg = c == '-';
      signed_ = true;
    } else {
      return false;
    }
  }
  if (neg) x = -x;
  if (x > 2147483647LL) return false;
  v = static_cast<std::int32_t>(x);
  return true;
}

namespace {

// Formatted fields are read leniently, as the runtime does: a field may
// hold a sign, a point or an exponent without digits (they read as zero).
// Free-format values need digits in the mantissa and in any exponent.
template <class T>
bool parse_real_t(std::string_view t, int implied, T& v, bool lenient) {
  std::size_t i = 0;
  const std::size_t n = t.size();
  bool neg = false;
  if (i < n && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  // Mantissa digits without the point, and how many came after it.
  char buf[128];
  std::size_t nb = 0;
  int frac = 0;
  bool point = false, any = false;
  int lead_digits = 0;  // significant digits before the point (for overflow checks)
  bool seen_nonzero = false;
  for (; i < n; ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      any = true;
      if (c != '0') seen_nonzero = true;
      if (!seen_nonzero) {
        if (point) ++frac;  // leading zeros after the point still scale
        continue;
      }
      if (nb < 100) {
        buf[nb++] = c;
        if (point) ++frac;
      } else if (!point) {
        ++lead_digits;  // digits beyond what we keep scale by ten each
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!any && !lenient) return false;
  long expo = 0;
  if (i < n) {
    char c = t[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q') {
      ++i;
      if (i >= n) {
        if (!lenient) return false;
        c = '\0';
      } else {
        c = t[i];
      }
    }
    bool eneg = false;
    if (c == '+' || c == '-') {
      eneg = c == '-';
      ++i;
    }
    if (i >= n && !lenient) return false;
    for (; i < n; ++i) {
      if (t[i] < '0' || t[i] > '9') return false;
      if (expo < 100000) expo = expo * 10 + (t[i] - '0');
    }
    if (eneg) expo = -expo;
  }
  if (nb == 0) {
    v = neg ? -T(0) : T(0);
    return true;
  }
  const long adj = expo + lead_digits - (point ? frac : implied);
  const long mag = static_cast<long>(nb) + adj;  // value < 10^mag
  buf[nb++] = 'e';
  const auto rc = std::to_chars(buf + nb, buf + sizeof buf - 1, adj);
  nb = static_cast<std::size_t>(rc.ptr - buf);
  buf[nb] = '\0';
  T x;
  const auto res = std::from_chars(buf, buf + nb, x);
  if (res.ec == std::errc::result_out_of_range) {
    // Order of magnitude of the value: overflow is an error, underflow reads
    // as the nearest representable (denormal or zero) like strtod gives.
    if (mag > 0) return false;
    if constexpr (sizeof(T) == 4) x = std::strtof(buf, nullptr);
    else x = std::strtod(buf, nullptr);
  } else if (res.ec != std::errc()) {
    return false;
  }
  if (!std::isfinite(x)) return false;
  v = neg ? -x : x;
  return true;
}

// A formatted real field, blanks ignored wherever they stand. The runtime is
// lenient about missing digits (a lone sign, point or exponent reads as zero)
// but wants something after an exponent letter or exponent sign.
template <class T>
bool get_real_t(std::string_view f, int d, T& v) {
  char buf[256];
  std::size_t n = 0;
  std::size_t i = 0;
  const std::size_t w = f.size();
  auto skip_blanks = [&] {
    while (i < w && f[i] == ' ') ++i;
  };
  skip_blanks();
  if (i < w && (f[i] == '+' || f[i] == '-')) {
    buf[n++] = f[i++];
    skip_blanks();
    if (i == w) {  // a sign and nothing else
      v = T(0);
      return true;
    }
  }
  for (; i < w; ++i) {
    const char c = f[i];
    if (c == ' ') continue;
    if ((c >= '0' && c <= '9') || c == '.') {
      if (n >= sizeof buf - 8) return false;
      buf[n++] = c;
      continue;
    }
    break;
  }
  if (i < w) {
    char c = f[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q') {
      if (++i == w) return false;
      buf[n++] = 'E';
      skip_blanks();
      c = i < w ? f[i] : '0';
    } else if (c == '+' || c == '-') {
      buf[n++] = 'E';
    } else {
      return false;
    }
    if (c == '+' || c == '-') {
      buf[n++] = c;
      if (++i == w) return false;
    }
    bool digits = false;
    for (; i < w; ++i) {
      const char e = f[i];
      if (e == ' ') continue;
      if (e < '0' || e > '9' || n >= sizeof buf - 1) return false;
      buf[n++] = e;
      digits = true;
    }
    if (!digits) buf[n++] = '0';
  }
  if (n == 0) {
    v = T(0);
    return true;
  }
  return parse_real_t(std::string_view(buf, n), d, v, true);
}

}  // namespace

bool parse_real(std::string_view t, int implied, float& v) { return parse_real_t(t, implied, v, false); }
bool parse_real(std::string_view t, int implied, double& v) { return parse_real_t(t, implied, v, false); }
bool get_real(std::string_view f, int d, float& v) { return get_real_t(f, d, v); }
bool get_real(std::string_view f, int d, double& v) { return get_real_t(f, d, v); }

void get_chars(std::string_view f, char* var, std::size_t len) {
  if (f.size() >= len) {
    std::memcpy(var, f.data() + (f.size() - len), len);
  } else {
    if (!f.empty()) std::memcpy(var, f.data(), f.size());
    std::memset(var + f.size(), ' ', len - f.size());
  }
}

}  // namespace varnock::textio
