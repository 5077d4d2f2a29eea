// Encodings of the run report: values kept in 16 bits, colour classes, deflate
// (zlib) and base64.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace varnock::report {

/// The upper 16 bits of a float, rounded to nearest even (bfloat16): 8
/// significant bits and the full range. Order of the non-negative codes
/// follows the order of the values, and likewise of the magnitudes of the
/// negative ones (sign bit 0x8000). A value that is not finite becomes 0.
inline std::uint16_t to_bf16(float v) {
  if (!(v - v == 0.0f)) return 0;
  std::uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  b += 0x7FFFu + ((b >> 16) & 1u);
  const auto h = static_cast<std::uint16_t>(b >> 16);
  // Rounding the largest floats up would give an infinity: keep the largest finite code.
  return (h & 0x7FFFu) >= 0x7F80u ? static_cast<std::uint16_t>((h & 0x8000u) | 0x7F7Fu) : h;
}

inline float from_bf16(std::uint16_t h) {
  const std::uint32_t b = static_cast<std::uint32_t>(h) << 16;
  float v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

/// A colour scale: code 0 is a value of 0; codes 1..positive() are classes of
/// positive values from the smallest up, the next negative() codes classes of
/// negative values from the smallest magnitude up. Each class holds about the
/// same number of the values it was built from (quantile classes).
class ClassScale {
 public:
  /// Builds at most `classes` classes per sign from a histogram of bfloat16 codes.
  ClassScale(const std::vector<std::uint64_t>& histogram, int classes);

  std::uint8_t code(std::uint16_t bf16) const { return lut_[bf16]; }
  int positive() const { return positive_; }
  int negative() const { return negative_; }
  /// Smallest and largest value of each class, code 1 first.
  const std::vector<std::array<float, 2>>& ranges() const { return ranges_; }

 private:
  std::vector<std::uint8_t> lut_;
  int positive_ = 0, negative_ = 0;
  std::vector<std::array<float, 2>> ranges_;
};

/// zlib stream (RFC 1950) of `data`, as the browser's DecompressionStream("deflate") reads it.
std::string deflate_zlib(const std::uint8_t* data, std::size_t n, int level);

/// The same zlib stream made from data handed over piece by piece: the
/// pieces need not be held all at once, and the bytes do not depend on
/// where the data was cut.
class Deflater {
 public:
  explicit Deflater(int level);
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  void add(const std::uint8_t* data, std::size_t n);
  /// The whole stream; nothing more may be added.
  std::string finish();

 private:
  void run(int flush);
  struct Stream;
  std::unique_ptr<Stream> z_;
  std::string out_;
};

/// Standard base64 with padding (RFC 4648).
std::string base64(const std::string& bytes);

}  // namespace varnock::report
