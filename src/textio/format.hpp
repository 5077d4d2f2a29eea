// Edit-descriptor layouts such as "(3I10,F15.2,1X,A8)": compiled once, then
// used to write and to read records with the rules of Fortran formatted I/O
// as the gfortran runtime applies them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textio/buffer.hpp"
#include "textio/items.hpp"
#include "textio/record.hpp"

namespace varnock::textio {

/// A compiled layout. Descriptors: Iw, Fw.d, Ew.d, Aw, A, nX, 'text' (with ''
/// for a quote), "text", /, n(...) and repeat counts on data descriptors and
/// literals. Throws std::invalid_argument on a layout it cannot parse.
class Format {
 public:
  explicit Format(std::string_view layout);

  std::string_view layout() const { return layout_; }

  enum class Op : std::uint8_t { I, F, E, A, X, lit, slash, group, group_end, end };
  struct Node {
    Op op;
    std::int32_t repeat;  // data descriptors and groups
    std::int32_t w;       // width (-1: A without width); X: count
    std::int32_t d;
    std::int32_t lit;     // literal: offset into literals_; group_end: index of its group
    std::int32_t lit_len;
  };
  const std::vector<Node>& nodes() const { return nodes_; }
  std::string_view literal(const Node& n) const {
    return std::string_view(literals_).substr(static_cast<std::size_t>(n.lit),
                                              static_cast<std::size_t>(n.lit_len));
  }
  /// Node index where the layout starts again when items remain at its end.
  std::size_t reversion() const { return reversion_; }
  bool has_data() const { return has_data_; }

 private:
  std::string layout_;
  std::string literals_;
  std::vector<Node> nodes_;
  std::size_t reversion_ = 0;
  bool has_data_ = false;
};

/// Appends the records the layout writes for the items; each ends with '\n'.
/// Output stops at the first data descriptor left without an item.
void write_records(const Format& fmt, std::span<const ItemRef> items, TextBuffer& out);
void write_records(const Format& fmt, std::span<const ItemRef> items, std::string& out);

/// Reads the items with the layout from the cursor's records. Whole records
/// are consumed. On error `fault` (if given) names the record and the text.
ReadStatus read_records(const Format& fmt, RecordSource& src, std::span<const ItemRef> items,
                        ReadFault* fault = nullptr);

}  // namespace varnock::textio
