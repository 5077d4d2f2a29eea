// Record layouts: the first line of the input is a layout, the rest are
// records. The layout is parsed; items are built to match its data
// descriptors; the records are read through it, the values written back
// through it, and the written records read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "textio/format.hpp"
#include "textio/record.hpp"

using namespace varnock::textio;

namespace {

// Values for one pass over the layout's data descriptors.
struct Items {
  std::vector<std::vector<std::int32_t>> ints;
  std::vector<std::vector<float>> reals;
  std::vector<std::vector<double>> doubles;
  std::vector<std::string> chars;
  std::vector<ItemRef> refs;
};

// The characters one pass over the layout writes (group repeats included),
// capped: a layout of gigabyte records only measures the allocator, and
// each such input would cost the fuzzer seconds that small ones use better.
bool small_enough(const Format& fmt) {
  constexpr double kMaxChars = 1 << 16;
  std::vector<double> scale{1.0};
  double chars = 0;
  for (const auto& n : fmt.nodes()) {
    const double rep = n.repeat > 0 ? n.repeat : 1;
    switch (n.op) {
      case Format::Op::group:
        scale.push_back(scale.back() * rep);
        break;
      case Format::Op::group_end:
        if (scale.size() > 1) scale.pop_back();
        break;
      case Format::Op::I:
      case Format::Op::F:
      case Format::Op::E:
      case Format::Op::A:
        chars += scale.back() * rep * (n.w > 0 ? n.w : 8);
        break;
      case Format::Op::X:
        chars += scale.back() * (n.w > 0 ? n.w : 1);
        break;
      case Format::Op::lit:
      case Format::Op::slash:
        chars += scale.back() * (n.lit_len + 1);
        break;
      default:
        break;
    }
    if (chars > kMaxChars) return false;
  }
  return true;
}

// False when the layout asks for more values than a record ever holds here.
bool build(const Format& fmt, bool wide_reals, Items& it) {
  constexpr std::size_t kMaxValues = 1 << 14;
  std::size_t values = 0;
  for (const auto& n : fmt.nodes()) {
    if (n.op != Format::Op::I && n.op != Format::Op::F && n.op != Format::Op::E && n.op != Format::Op::A) continue;
    const auto count = static_cast<std::size_t>(n.repeat);
    values += count;
    if (values > kMaxValues) return false;
    switch (n.op) {
      case Format::Op::I:
        it.ints.emplace_back(count, 0);
        break;
      case Format::Op::A: {
        const std::size_t len = n.w > 0 ? static_cast<std::size_t>(n.w) : 8;
        if (len * count > kMaxValues) return false;
        it.chars.emplace_back(len * count, ' ');
        break;
      }
      default:
        if (wide_reals) it.doubles.emplace_back(count, 0.0);
        else it.reals.emplace_back(count, 0.0f);
    }
  }
  // References taken once every vector is in place.
  std::size_t i = 0, r = 0, d = 0, c = 0;
  for (const auto& n : fmt.nodes()) {
    switch (n.op) {
      case Format::Op::I:
        it.refs.push_back({ItemKind::i32, it.ints[i].data(), it.ints[i].size(), 0, 1});
        ++i;
        break;
      case Format::Op::A: {
        const std::size_t len = n.w > 0 ? static_cast<std::size_t>(n.w) : 8;
        it.refs.push_back({ItemKind::chars, it.chars[c].data(), it.chars[c].size() / len, len, 1});
        ++c;
        break;
      }
      case Format::Op::F:
      case Format::Op::E:
        if (wide_reals) {
          it.refs.push_back({ItemKind::f64, it.doubles[d].data(), it.doubles[d].size(), 0, 1});
          ++d;
        } else {
          it.refs.push_back({ItemKind::f32, it.reals[r].data(), it.reals[r].size(), 0, 1});
          ++r;
        }
        break;
      default:
        break;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::size_t nl = in.find('\n');
  const std::string_view layout = in.substr(0, nl);
  const std::string_view records = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
  try {
    const Format fmt(layout);
    if (!small_enough(fmt)) return 0;
    Items items;
    if (!build(fmt, !layout.empty() && (static_cast<unsigned char>(layout.back()) & 1), items)) return 0;
    RecordCursor src(records);
    ReadFault fault;
    // Read every record of the text, one transfer after another.
    for (int k = 0; k < 16; ++k) {
      const std::size_t before = src.offset();
      const ReadStatus s = read_records(fmt, src, items.refs, &fault);
      if (s == ReadStatus::end) break;
      std::string out;
      write_records(fmt, items.refs, out);
      RecordCursor again(out);
      read_records(fmt, again, items.refs, &fault);
      if (src.offset() == before) break;  // a layout that takes no record
    }
    std::string out;
    write_records(fmt, items.refs, out);
  } catch (const std::invalid_argument&) {
    // A layout that does not parse.
  } catch (const std::out_of_range&) {
    std::abort();  // an index past the end: a fault of the engine
  } catch (const std::length_error&) {
    std::abort();
  } catch (const std::logic_error&) {
    // A layout the engine refuses to run (groups nested too deep, Ew.0 output):
    // the program's own layouts never are.
  }
  return 0;
}
