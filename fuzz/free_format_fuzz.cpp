// Free-format records: the first byte chooses the items (a few runs of
// integers, reals, doubles and texts), the rest is the records. Values read
// are written back in free format and read again: every number must come
// back the same.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "textio/free_format.hpp"
#include "textio/record.hpp"

using namespace varnock::textio;

namespace {

struct Values {
  std::vector<std::int32_t> ints;
  std::vector<float> reals;
  std::vector<double> doubles;
  std::string chars;
  std::vector<ItemRef> refs;
};

// Items in the order the selector picks, e.g. 3 integers, 5 reals, 2 texts of 7.
void build(std::uint8_t sel, Values& v, bool numbers_only) {
  const std::size_t n = 1 + (sel >> 5);
  v.ints.assign(n, 0);
  v.reals.assign(n + 1, 0.0f);
  v.doubles.assign(n, 0.0);
  const std::size_t len = 1 + (sel & 7);
  v.chars.assign(len * 2, ' ');
  const auto i32 = ItemRef{ItemKind::i32, v.ints.data(), v.ints.size(), 0, 1};
  const auto f32 = ItemRef{ItemKind::f32, v.reals.data(), v.reals.size(), 0, 1};
  const auto f64 = ItemRef{ItemKind::f64, v.doubles.data(), v.doubles.size(), 0, 1};
  const auto txt = ItemRef{ItemKind::chars, v.chars.data(), 2, len, 1};
  switch ((sel >> 3) & 3) {
    case 0:
      v.refs = {i32, f32, f64};
      break;
    case 1:
      v.refs = {f32, i32};
      break;
    case 2:
      v.refs = {txt, i32, f32};
      break;
    default:
      v.refs = {f64, txt, f32, i32};
  }
  if (numbers_only) std::erase_if(v.refs, [](const ItemRef& r) { return r.kind == ItemKind::chars; });
}

bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  Values v;
  build(data[0], v, false);
  RecordCursor src(text);
  ReadFault fault;
  for (int k = 0; k < 16; ++k) {
    if (read_free(src, v.refs, &fault) == ReadStatus::end) break;
    // The numbers read, written and read back.
    Values back;
    build(data[0], back, true);
    Values mine;
    build(data[0], mine, true);
    std::copy(v.ints.begin(), v.ints.end(), mine.ints.begin());
    std::copy(v.reals.begin(), v.reals.end(), mine.reals.begin());
    std::copy(v.doubles.begin(), v.doubles.end(), mine.doubles.begin());
    std::string out;
    write_free(mine.refs, out);
    RecordCursor again(out);
    if (read_free(again, back.refs, &fault) != ReadStatus::ok) std::abort();
    for (std::size_t i = 0; i < v.ints.size(); ++i)
      if (back.ints[i] != v.ints[i]) std::abort();
    for (std::size_t i = 0; i < v.reals.size(); ++i)
      if (!same(back.reals[i], v.reals[i])) std::abort();
    for (std::size_t i = 0; i < v.doubles.size(); ++i)
      if (!same(back.doubles[i], v.doubles[i])) std::abort();
    if (src.at_end()) break;
  }
  return 0;
}
