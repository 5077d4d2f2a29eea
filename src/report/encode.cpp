/*
 * Turns the report's kept bfloat16 values into byte class codes and packs bytes for the page.
 * ClassScale reads a histogram of all 65536 codes and builds a lookup table of quantile classes,
 * positive classes first and negative ones after. deflate_zlib compresses a whole buffer in one
 * call, while Deflater produces the same stream from pieces, growing its output string as zlib
 * fills it. Deflater takes any number of add calls and then one finish.
 */
#include "report/encode.hpp"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace varnock::report {

namespace {

// Magnitudes above this are infinities and NaNs; the loops stop here, so those codes keep lut code
// 0.
constexpr std::uint32_t kLargest = 0x7F7F;  // largest finite magnitude code

// Classes of one sign: codes first + 1, first + 2, ... for the magnitude codes
// 1..kLargest with that sign bit. Returns the classes made.
int sign_classes(const std::vector<std::uint64_t>& h, std::uint32_t sign, int classes, int first,
                 std::vector<std::uint8_t>& lut, std::vector<std::array<float, 2>>& ranges) {
  std::uint64_t total = 0;
  for (std::uint32_t m = 1; m <= kLargest; ++m) total += h[sign | m];
  // With no value of this sign, no class is made and every code of the sign keeps lut code 0.
  if (total == 0) return 0;
  std::vector<int> raw(kLargest + 1, -1);
  std::uint64_t before = 0;
  const auto n = static_cast<std::uint64_t>(classes);
  for (std::uint32_t m = 1; m <= kLargest; ++m) {
    const std::uint64_t c = h[sign | m];
    if (c == 0) continue;
    // A code's class is the share of values below it, scaled by the class count. With 4 classes
    // and counts 5, 3, 2 at codes 1, 2, 3, the classes are 0, 5*4/10=2 and 8*4/10=3, and class 1
    // stays empty.
    raw[m] = static_cast<int>(std::min<std::uint64_t>(n - 1, before * n / total));
    before += c;
  }
  // Only the classes that hold values get codes, in order.
  std::vector<int> compact(static_cast<std::size_t>(classes), -1);
  int made = 0;
  for (std::uint32_t m = 1; m <= kLargest; ++m) {
    if (raw[m] < 0) continue;
    int& k = compact[static_cast<std::size_t>(raw[m])];
    const float v = from_bf16(static_cast<std::uint16_t>(sign | m));
    // raw never falls as m grows, so a new class always follows the last one and ranges.back() is
    // m's class. In the example, classes 0, 2, 3 become 0, 1, 2.
    if (k < 0) {
      k = made++;
      ranges.push_back({v, v});
    }
    ranges.back()[1] = v;
  }
  // A code that held no value takes the class below it (the first class below the first value).
  int code = -1;
  for (std::uint32_t m = 1; m <= kLargest; ++m) {
    if (raw[m] >= 0) code = compact[static_cast<std::size_t>(raw[m])];
    // In the example with first 0, codes 1, 2, 3 get 1, 2, 3, and every code above 3 keeps 3.
    lut[sign | m] = static_cast<std::uint8_t>(first + 1 + std::max(code, 0));
  }
  return made;
}

}  // namespace

ClassScale::ClassScale(const std::vector<std::uint64_t>& histogram, int classes) : lut_(65536, 0) {
  // At most 127 classes per sign keeps the highest code, 1 + 127 + 127 = 255, within a byte.
  if (histogram.size() != 65536 || classes < 1 || classes > 127)
    throw std::invalid_argument("ClassScale: a histogram of 65536 codes and 1 to 127 classes");
  positive_ = sign_classes(histogram, 0x0000, classes, 0, lut_, ranges_);
  // Negative ranges follow the positive ones in ranges_, so ranges_[c - 1] belongs to code c.
  negative_ = sign_classes(histogram, 0x8000, classes, positive_, lut_, ranges_);
  lut_[0x0000] = lut_[0x8000] = 0;
}

std::string deflate_zlib(const std::uint8_t* data, std::size_t n, int level) {
  // compressBound gives room for any n input bytes, so one compress2 call suffices; the string is
  // then cut to the bytes written.
  uLongf size = compressBound(static_cast<uLong>(n));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, data, static_cast<uLong>(n), level) != Z_OK)
    throw std::runtime_error("zlib could not compress the report data");
  out.resize(size);
  return out;
}

struct Deflater::Stream {
  z_stream s{};
};

Deflater::Deflater(int level) : z_(std::make_unique<Stream>()) {
  if (deflateInit(&z_->s, level) != Z_OK) throw std::runtime_error("zlib could not start to compress the report data");
}

Deflater::~Deflater() { deflateEnd(&z_->s); }

void Deflater::run(int flush) {
  while (true) {
    // Keeps at least 64 KiB free, doubling the buffer from a first 256 KiB.
    if (out_.size() - z_->s.total_out < 65536) out_.resize(std::max<std::size_t>(out_.size() * 2, 1 << 18));
    // Set again on every pass, because the resize may move the buffer.
    z_->s.next_out = reinterpret_cast<Bytef*>(out_.data() + z_->s.total_out);
    // avail_out is a uInt, so one pass offers at most 1 GiB.
    const std::size_t room = std::min<std::size_t>(out_.size() - z_->s.total_out, 1u << 30);
    z_->s.avail_out = static_cast<uInt>(room);
    const int r = deflate(&z_->s, flush);
    if (r == Z_STREAM_END) return;
    if (r != Z_OK && r != Z_BUF_ERROR) throw std::runtime_error("zlib could not compress the report data");
    // Done once the input is taken and the output had room to spare.
    if (flush == Z_NO_FLUSH && z_->s.avail_in == 0 && z_->s.avail_out > 0) return;
  }
}

void Deflater::add(const std::uint8_t* data, std::size_t n) {
  while (n > 0) {
    const std::size_t k = std::min<std::size_t>(n, 1u << 30);
    z_->s.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(data));
    z_->s.avail_in = static_cast<uInt>(k);
    run(Z_NO_FLUSH);
    data += k;
    n -= k;
  }
}

std::string Deflater::finish() {
  // With Z_FINISH, run loops until zlib reports the stream's end.
  z_->s.next_in = nullptr;
  z_->s.avail_in = 0;
  run(Z_FINISH);
  out_.resize(z_->s.total_out);
  return std::move(out_);
}

std::string base64(const std::string& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  const auto at = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    for (int s = 18; s >= 0; s -= 6) out.push_back(kDigits[(v >> s) & 63]);
  }
  const std::size_t left = bytes.size() - i;
  if (left > 0) {
    // A short tail is padded. One byte "M" gives two digits and "==", and two bytes give three
    // digits and "=".
    const std::uint32_t v = at(i) << 16 | (left == 2 ? at(i + 1) << 8 : 0);
    out.push_back(kDigits[(v >> 18) & 63]);
    out.push_back(kDigits[(v >> 12) & 63]);
    out.push_back(left == 2 ? kDigits[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

}  // namespace varnock::report
