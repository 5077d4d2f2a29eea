// Field conversions. Output digits follow the gfortran runtime: the exact
// binary value rounded to the digits shown, ties to even; the common cases
// are done in 128-bit integer arithmetic, the rest through the C library.
#include "textio/fields.hpp"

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

// round_half_even(av * 10^s) for finite av > 0, when it can be done exactly in
// 128 bits and the result fits 64 bits. False means: use the slow path.
bool scaled_round(double av, int s, std::uint64_t& result) {
  int e2;
  const double fr = std::frexp(av, &e2);  // av = fr * 2^e2, fr in [0.5, 1)
  // av = m * 2^e with m a 53-bit integer (exact: fr has at most 53 bits).
  const auto m = static_cast<std::uint64_t>(std::ldexp(fr, 53));
  const int e = e2 - 53;
  u128 q;
  if (s >= 0) {
    if (s > 19) return false;
    const u128 n = static_cast<u128>(m) * kPow10[s];
    if (e >= 0) {
      if (e >= 64 || bit_length(n) + e > 64) return false;
      result = static_cast<std::uint64_t>(n << e);
      return true;
    }
    const int sh = -e;
    if (sh >= 127) {
      // av * 10^s < 2^(53+64) * 2^-127 < 0.5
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
    const u128 p = pow10_128(t);
    u128 num, den;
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

// Decimal digits of x, most significant first; returns the count.
int to_digits(std::uint64_t x, char* buf) {
  char tmp[24];
  int n = 0;
  do {
    tmp[n++] = static_cast<char>('0' + x % 10);
    x /= 10;
  } while (x);
  for (int i = 0; i < n; ++i) buf[i] = tmp[n - 1 - i];
  return n;
}

void put_stars(std::string& out, int w) { out.append(static_cast<std::size_t>(w), '*'); }

void put_padded(std::string& out, const char* s, std::size_t n, int w) {
  out.append(static_cast<std::size_t>(w) - n, ' ');
  out.append(s, n);
}

// Infinity and NaN as the runtime writes them in a field of w.
void put_nonfinite(std::string& out, double v, int w) {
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

void put_int(std::string& out, std::int32_t v, int w) {
  char buf[16];
  std::int64_t x = v;
  std::size_t n = 0;
  const bool neg = x < 0;
  if (neg) {
    buf[n++] = '-';
    x = -x;
  }
  n += static_cast<std::size_t>(to_digits(static_cast<std::uint64_t>(x), buf + n));
  if (n > static_cast<std::size_t>(w)) put_stars(out, w);
  else put_padded(out, buf, n, w);
}

void put_fixed(std::string& out, double v, [[maybe_unused]] bool is_double, int w, int d) {
  if (!std::isfinite(v)) return put_nonfinite(out, v, w);
  const bool neg = std::signbit(v);
  const double av = std::fabs(v);
  // Digits of round(av * 10^d): the integer part followed by d decimals.
  char digits[400];
  int nd;
  std::uint64_t r;
  if (av == 0.0) {
    nd = 1;
    digits[0] = '0';
    for (int i = 0; i < d; ++i) digits[nd++] = '0';
  } else if (d <= 19 && scaled_round(av, d, r)) {
    nd = to_digits(r, digits);
  } else {
    if (av >= 1e300 || d > 60) {
      if (av >= std::ldexp(1.0, 1000)) return put_stars(out, w);
    }
    char buf[440];
    const int n = std::snprintf(buf, sizeof buf, "%.*f", d, av);
    if (n <= 0 || n >= static_cast<int>(sizeof buf)) return put_stars(out, w);
    nd = 0;
    for (int i = 0; i < n; ++i)
      if (buf[i] != '.') digits[nd++] = buf[i];
  }
  // Pad so there is at least one integer digit.
  if (nd < d + 1) {
    const int shift = d + 1 - nd;
    std::memmove(digits + shift, digits, static_cast<std::size_t>(nd));
    std::memset(digits, '0', static_cast<std::size_t>(shift));
    nd = d + 1;
  }
  // Leading zeros of the integer part beyond one were not produced above.
  const int int_len = nd - d;
  bool int_zero = int_len == 1 && digits[0] == '0';
  int len = (neg ? 1 : 0) + int_len + 1 + d;
  bool drop_zero = false;
  if (len > w) {
    if (int_zero && d > 0 && len - 1 <= w) {
      drop_zero = true;
      --len;
    } else {
      return put_stars(out, w);
    }
  }
  out.append(static_cast<std::size_t>(w - len), ' ');
  if (neg) out += '-';
  if (!drop_zero) out.append(digits, static_cast<std::size_t>(int_len));
  out += '.';
  out.append(digits + int_len, static_cast<std::size_t>(d));
}

void put_exp(std::string& out, double v, [[maybe_unused]] bool is_double, int w, int d) {
  if (d < 1) throw std::logic_error("Ew.d output needs d >= 1");
  if (!std::isfinite(v)) return put_nonfinite(out, v, w);
  const bool neg = std::signbit(v);
  const double av = std::fabs(v);
  char digits[32];
  int expo = 0;  // value = 0.digits * 10^expo
  if (av == 0.0 || d > 17) {
    if (av == 0.0) {
      std::memset(digits, '0', static_cast<std::size_t>(d));
    } else {
      return put_stars(out, w);  // more than 17 significant digits: not used by the program
    }
  } else {
    int e2;
    std::frexp(av, &e2);
    --e2;  // 2^e2 <= av < 2^(e2+1)
    int k = static_cast<int>(std::floor(e2 * 0.30102999566398119521));
    std::uint64_t r = 0;
    bool fast = scaled_round(av, d - 1 - k, r);
    if (fast && r >= kPow10[d]) {
      ++k;
      fast = scaled_round(av, d - 1 - k, r);
    }
    if (fast && r < kPow10[d - 1]) {
      --k;
      fast = scaled_round(av, d - 1 - k, r);
      if (fast && r >= kPow10[d]) {
        ++k;
        fast = scaled_round(av, d - 1 - k, r);
      }
    }
    if (fast) {
      if (r == kPow10[d]) {
        r = kPow10[d - 1];
        ++k;
      }
      to_digits(r, digits);
      expo = k + 1;
    } else {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.*e", d - 1, av);
      // d.ddddde+XX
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
    if (len - 1 <= w) {
      drop_zero = true;
      --len;
    } else {
      return put_stars(out, w);
    }
  }
  out.append(static_cast<std::size_t>(w - len), ' ');
  if (neg) out += '-';
  if (!drop_zero) out += '0';
  out += '.';
  out.append(digits, static_cast<std::size_t>(d));
  if (aexp <= 99) {
    out += 'E';
    out += expo < 0 ? '-' : '+';
    out += static_cast<char>('0' + aexp / 10);
    out += static_cast<char>('0' + aexp % 10);
  } else {
    out += expo < 0 ? '-' : '+';
    out += static_cast<char>('0' + aexp / 100);
    out += static_cast<char>('0' + aexp / 10 % 10);
    out += static_cast<char>('0' + aexp % 10);
  }
}

void put_chars(std::string& out, std::string_view v, int w) {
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
  for (const char c : f) {
    if (c == ' ' || c == '\t') continue;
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

template <class T>
bool parse_real_t(std::string_view t, int implied, T& v) {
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
  if (!any) return false;
  long expo = 0;
  if (i < n) {
    char c = t[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q') {
      ++i;
      if (i >= n) return false;
      c = t[i];
    }
    bool eneg = false;
    if (c == '+' || c == '-') {
      eneg = c == '-';
      ++i;
    }
    if (i >= n) return false;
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

template <class T>
bool get_real_t(std::string_view f, int d, T& v) {
  char buf[256];
  std::size_t n = 0;
  for (const char c : f) {
    if (c == ' ' || c == '\t') continue;
    if (n < sizeof buf) buf[n++] = c;
    else return false;
  }
  if (n == 0) {
    v = T(0);
    return true;
  }
  return parse_real_t(std::string_view(buf, n), d, v);
}

}  // namespace

bool parse_real(std::string_view t, int implied, float& v) { return parse_real_t(t, implied, v); }
bool parse_real(std::string_view t, int implied, double& v) { return parse_real_t(t, implied, v); }
bool get_real(std::string_view f, int d, float& v) { return get_real_t(f, d, v); }
bool get_real(std::string_view f, int d, double& v) { return get_real_t(f, d, v); }

void get_chars(std::string_view f, std::size_t w, char* var, std::size_t len) {
  auto at = [&](std::size_t i) { return i < f.size() ? f[i] : ' '; };
  if (w >= len) {
    const std::size_t start = w - len;
    for (std::size_t i = 0; i < len; ++i) var[i] = at(start + i);
  } else {
    for (std::size_t i = 0; i < w; ++i) var[i] = at(i);
    for (std::size_t i = w; i < len; ++i) var[i] = ' ';
  }
}

}  // namespace varnock::textio
