// Layout compilation and the write/read engines that walk a compiled layout.
#include "textio/format.hpp"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "textio/fields.hpp"

namespace varnock::textio {

namespace {

// Compiles layout text in one left-to-right pass into a flat node list and a literal pool. A group
// becomes a group node, its contents, then a group_end node that points back to it. Every layout
// ends with one end node.
class Parser {
 public:
  // nodes and lits are appended to in place, so both must outlive the parser.
  Parser(std::string_view text, std::vector<Format::Node>& nodes, std::string& lits)
      : s_(text), nodes_(nodes), lits_(lits) {}

  // Returns the node index of the last group closed at the top level (the
  // reversion point), or 0 when the layout has none.
  std::size_t parse() {
    skip_blanks();
    if (!eat('(')) fail("layout must start with '('");
    std::size_t reversion = 0;
    // Only the depth-1 list records a reversion point; nested lists get nullptr.
    list(1, &reversion);
    if (!eat(')')) fail("expected ')'");
    skip_blanks();
    if (i_ != s_.size()) fail("text after the closing ')'");
    // The engines stop or revert only at this end node, so it must always be last.
    push({Format::Op::end, 1, 0, 0, 0, 0});
    return reversion;
  }

 private:
  // The column is 1-based: with i_ = 3 the message says column 4.
  [[noreturn]] void fail(const char* what) const {
    throw std::invalid_argument("layout " + std::string(s_) + ": " + what + " at column " +
                                std::to_string(i_ + 1));
  }
  void skip_blanks() {
    while (i_ < s_.size() && s_[i_] == ' ') ++i_;
  }
  bool eat(char c) {
    skip_blanks();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  char peek() {
    skip_blanks();
    return i_ < s_.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(s_[i_]))) : '\0';
  }
  // Blanks inside a number are skipped, so "1 0" reads as 10. The limit is checked after each
  // digit, so the int64 accumulator cannot overflow and the cast to int32 always fits.
  bool number(std::int32_t& v) {
    skip_blanks();
    if (i_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[i_]))) return false;
    std::int64_t n = 0;
    while (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == ' ')) {
      if (s_[i_] != ' ') n = n * 10 + (s_[i_] - '0');
      if (n > 1000000) fail("number too large");
      ++i_;
    }
    v = static_cast<std::int32_t>(n);
    return true;
  }
  void push(Format::Node n) {
    // Caps the list at 65536 nodes, whatever the text budget allows.
    if (nodes_.size() >= kMaxNodes) fail("layout too long");
    nodes_.push_back(n);
  }
  // Text a layout writes on its own (literals, blanks, record ends) counts
  // against a budget, so that no layout writes without end or fills memory
  // before its first item.
  void spend(std::int64_t n) {
    text_ += n;
    if (text_ > kMaxText) fail("layout writes too much text of its own");
  }

  // The quote that opened the literal must close it, and a doubled quote stands for one. For
  // example, 'it''s' gives it's. Copies from a repeat count are stored together under one node:
  // 3'ab' stores "ababab" with lit_len 6.
  void literal(std::int32_t repeat) {
    const char q = s_[i_++];
    std::string text;
    for (;;) {
      if (i_ >= s_.size()) fail("unterminated literal");
      if (s_[i_] == q) {
        if (i_ + 1 < s_.size() && s_[i_ + 1] == q) {
          text += q;
          i_ += 2;
          continue;
        }
        ++i_;
        break;
      }
      text += s_[i_++];
    }
    // The budget is charged before the pool grows, so a huge repeat fails without filling memory.
    spend(static_cast<std::int64_t>(text.size()) * repeat);
    const auto off = static_cast<std::int32_t>(lits_.size());
    for (std::int32_t r = 0; r < repeat; ++r) lits_ += text;
    push({Format::Op::lit, 1, 0, 0, off, static_cast<std::int32_t>(text.size()) * repeat});
  }

  // Commas are optional and skipped. The list stops at ')' or at the end of the text, and the
  // caller then demands the ')'.
  void list(int depth, std::size_t* reversion) {
    for (;;) {
      const char c = peek();
      if (c == ')' || c == '\0') return;
      if (c == ',') {
        ++i_;
        continue;
      }
      item(depth, reversion);
    }
  }

  void item(int depth, std::size_t* reversion) {
    std::int32_t repeat = 1;
    // counted separates "nX" and "n(" from the bare forms; repeat stays 1 when no number precedes.
    const bool counted = number(repeat);
    const char c = peek();
    if (c == '(') {
      if (depth > kMaxDepth) fail("groups nested too deep");
      ++i_;
      // The index of the group node is stored in its group_end's lit field so the engines can jump
      // back to it.
      const std::size_t begin = nodes_.size();
      push({Format::Op::group, counted ? repeat : 1, 0, 0, 0, 0});
      // A group's text counts once per pass through it.
      const std::int64_t outside = text_;
      text_ = 0;
      list(depth + 1, nullptr);
      const std::int64_t inside = text_;
      text_ = outside;
      spend(inside * (counted ? repeat : 1));
      if (!eat(')')) fail("expected ')'");
      push({Format::Op::group_end, 0, 0, 0, static_cast<std::int32_t>(begin), 0});
      // Each top-level group overwrites the point, so the last one closed wins.
      if (depth == 1 && reversion) *reversion = begin;
      return;
    }
    if (c == '\'' || c == '"') {
      literal(repeat);
      return;
    }
    if (c == '/') {
      ++i_;
      spend(repeat);
      // r slashes become r separate nodes, one record end each.
      for (std::int32_t r = 0; r < repeat; ++r) push({Format::Op::slash, 1, 0, 0, 0, 0});
      return;
    }
    if (c == 'X') {
      ++i_;
      spend(counted ? repeat : 1);
      // A bare X means one column.
      push({Format::Op::X, 1, counted ? repeat : 1, 0, 0, 0});
      return;
    }
    // Data descriptors need a count of at least 1; X, '/', literals and groups returned above
    // without this check.
    if (repeat < 1) fail("repeat count must be positive");
    ++i_;
    Format::Node n{Format::Op::A, repeat, -1, 0, 0, 0};
    switch (c) {
      case 'A':
        n.op = Format::Op::A;
        // A width of -1 tells the engines to use the item's own length.
        if (!number(n.w)) n.w = -1;
        else if (n.w < 1) fail("A needs a positive width");
        break;
      case 'I':
        n.op = Format::Op::I;
        if (!number(n.w) || n.w < 1) fail("I needs a positive width");
        // A '.' after Iw is consumed only to reject it.
        if (eat('.')) fail("Iw.m is not supported");
        break;
      case 'F':
      case 'E':
        n.op = c == 'F' ? Format::Op::F : Format::Op::E;
        if (!number(n.w) || n.w < 1) fail("F and E need a positive width");
        if (!eat('.') || !number(n.d)) fail("F and E need .d");
        break;
      default:
        // Backs up so the reported column points at the unknown letter.
        --i_;
        fail("unknown edit descriptor");
    }
    push(n);
  }

  // Deeper nesting than the engines' group stack holds; node and text budgets.
  static constexpr int kMaxDepth = 32;
  static constexpr std::size_t kMaxNodes = std::size_t{1} << 16;
  // Caps one pass's own text at 1 MiB.
  static constexpr std::int64_t kMaxText = std::int64_t{1} << 20;

  std::string_view s_;
  std::size_t i_ = 0;
  std::int64_t text_ = 0;  // bytes one pass writes without items
  std::vector<Format::Node>& nodes_;
  std::string& lits_;
};

// Walks the items of a transfer value by value.
class ItemWalker {
 public:
  // settle() skips leading zero-count items, so done() is true at once for an empty span or one
  // whose items are all empty.
  explicit ItemWalker(std::span<const ItemRef> items) : items_(items) { settle(); }
  bool done() const { return idx_ >= items_.size(); }
  const ItemRef& item() const { return items_[idx_]; }
  std::size_t element() const { return k_; }
  void advance() {
    // k_ indexes values within item idx_. Passing the last value moves to the next non-empty item.
    if (++k_ >= items_[idx_].count) {
      ++idx_;
      k_ = 0;
      settle();
    }
  }
  /// Moves over n values of the current item (n <= what it has left).
  void skip(std::size_t n) {
    // Only valid when n does not run past the current item's remaining values.
    k_ += n;
    if (k_ >= items_[idx_].count) {
      ++idx_;
      k_ = 0;
      settle();
    }
  }

  template <class T>
  const T* num_ptr() const {
    const auto& it = items_[idx_];
    // stride is counted in elements of T. With stride 3 and k_ = 2, this returns ptr + 6.
    return static_cast<const T*>(it.ptr) + static_cast<std::ptrdiff_t>(k_) * it.stride;
  }
  const char* chars_ptr() const {
    const auto& it = items_[idx_];
    // Each value is a variable of len chars, so the stride is scaled by len. With stride 1, len 8
    // and k_ = 2, the offset is 16.
    return static_cast<const char*>(it.ptr) + static_cast<std::ptrdiff_t>(k_) * it.stride *
                                                   static_cast<std::ptrdiff_t>(it.len);
  }

 private:
  void settle() {
    while (idx_ < items_.size() && items_[idx_].count == 0) ++idx_;
  }
  std::span<const ItemRef> items_;
  std::size_t idx_ = 0;
  std::size_t k_ = 0;
};

// A logic_error marks layout and items that do not match, unlike the error status used for bad
// data.
[[noreturn]] void type_mismatch(const Format& fmt, const char* what) {
  throw std::logic_error("layout " + std::string(fmt.layout()) + ": " + what);
}

}  // namespace

Format::Format(std::string_view layout) : layout_(layout) {
  // Parses the owned copy layout_, which is already constructed because it is the first member.
  Parser p(layout_, nodes_, literals_);
  reversion_ = p.parse();
  for (const auto& n : nodes_) {
    if (n.op == Op::I || n.op == Op::F || n.op == Op::E || n.op == Op::A) has_data_ = true;
  }
}

namespace {

// Group repeat counters live on a small stack indexed by group depth.
struct GroupStack {
  // Passes still left for the open group at each depth.
  std::int32_t left[32];
  int depth = 0;

  // Enters a group, or at its end goes back for another pass or leaves it.
  void step(const Format& fmt, const Format::Node& n, std::size_t& pc) {
    if (n.op == Format::Op::group) {
      if (depth >= 32) type_mismatch(fmt, "groups nested too deep");
      left[depth++] = n.repeat;
      ++pc;
    } else if (--left[depth - 1] > 0) {
      pc = static_cast<std::size_t>(n.lit) + 1;
    } else {
      --depth;
      ++pc;
    }
  }
};

}  // namespace

void write_records(const Format& fmt, std::span<const ItemRef> items, TextBuffer& out) {
  const auto& nodes = fmt.nodes();
  ItemWalker it(items);
  // Dropped at '/' and at record end, so trailing X never leaves trailing blanks.
  std::size_t pending_x = 0;  // columns skipped by nX; written only if text follows
  GroupStack gs;
  std::size_t pc = 0;
  // Values written since the start or the last reversion. A full pass with none would loop
  // forever, so the end node throws instead.
  std::size_t since_reversion = 0;
  auto flush_x = [&] {
    if (pending_x) {
      out.append(pending_x, ' ');
      pending_x = 0;
    }
  };
  for (;;) {
    const Format::Node& n = nodes[pc];
    switch (n.op) {
      case Format::Op::I:
      case Format::Op::F:
      case Format::Op::E:
      case Format::Op::A:
        for (std::int32_t r = 0; r < n.repeat; ++r) {
          // Running out of items ends the record at once. Literals after the last used data
          // descriptor are not written.
          if (it.done()) {
            out += '\n';
            return;
          }
          flush_x();
          const ItemRef& item = it.item();
          if ((n.op == Format::Op::E || n.op == Format::Op::F) && item.kind == ItemKind::f32) {
            // A run of reals under a repeated descriptor: the rows of a model array
            // (a strided row is gathered first, a group at a time).
            constexpr std::size_t kGather = 64;
            // The run is bounded by the item's remaining values and the descriptor's remaining
            // repeats. For 10F8.2 at r = 4 with 100 values left, take = 6.
            std::size_t take = std::min<std::size_t>(item.count - it.element(), static_cast<std::size_t>(n.repeat - r));
            const float* v = it.num_ptr<float>();
            float gathered[kGather];
            if (item.stride != 1) {
              // A strided row is copied into at most 64 contiguous floats per call. Later loop
              // turns take the rest.
              take = std::min(take, kGather);
              for (std::size_t k = 0; k < take; ++k) gathered[k] = v[static_cast<std::ptrdiff_t>(k) * item.stride];
              v = gathered;
            }
            if (n.op == Format::Op::E) put_exp_run(out, v, take, n.w, n.d);
            else put_fixed_run(out, v, take, n.w, n.d);
            it.skip(take);
            since_reversion += take;
            // Minus one because the loop's ++r adds the last step.
            r += static_cast<std::int32_t>(take) - 1;
            continue;
          }
          switch (n.op) {
            case Format::Op::I:
              if (item.kind != ItemKind::i32) type_mismatch(fmt, "I needs an integer item");
              put_int(out, *it.num_ptr<std::int32_t>(), n.w);
              break;
            case Format::Op::F:
            case Format::Op::E: {
              double v;
              if (item.kind == ItemKind::f32) v = *it.num_ptr<float>();
              else if (item.kind == ItemKind::f64) v = *it.num_ptr<double>();
              else type_mismatch(fmt, "F and E need a real item");
              if (n.op == Format::Op::F) put_fixed(out, v, item.kind == ItemKind::f64, n.w, n.d);
              else put_exp(out, v, item.kind == ItemKind::f64, n.w, n.d);
              break;
            }
            default:
              if (item.kind != ItemKind::chars) type_mismatch(fmt, "A needs a character item");
              put_chars(out, std::string_view(it.chars_ptr(), item.len),
                        n.w < 0 ? static_cast<int>(item.len) : n.w);
              break;
          }
          it.advance();
          ++since_reversion;
        }
        ++pc;
        break;
      case Format::Op::X:
        pending_x += static_cast<std::size_t>(n.w);
        ++pc;
        break;
      case Format::Op::lit:
        flush_x();
        out += fmt.literal(n);
        ++pc;
        break;
      case Format::Op::slash:
        pending_x = 0;
        out += '\n';
        ++pc;
        break;
      case Format::Op::group:
      case Format::Op::group_end:
        gs.step(fmt, n, pc);
        break;
      case Format::Op::end:
        out += '\n';
        // Items left over start a new record at the reversion group, or at node 0 when the layout
        // has no group. depth is reset because the jump re-enters that group through its group
        // node.
        if (it.done()) return;
        if (since_reversion == 0) type_mismatch(fmt, "items left but no data descriptor to take them");
        since_reversion = 0;
        pending_x = 0;
        pc = fmt.reversion();
        gs.depth = 0;
        break;
    }
  }
}

void write_records(const Format& fmt, std::span<const ItemRef> items, std::string& out) {
  TextBuffer b;
  // Builds into a temporary buffer, then appends the text to the string.
  write_records(fmt, items, b);
  out.append(b.view());
}

ReadStatus read_records(const Format& fmt, RecordSource& src, std::span<const ItemRef> items,
                        ReadFault* fault) {
  const auto& nodes = fmt.nodes();
  ItemWalker it(items);
  std::string_view rec;
  // With no first record, end is returned and no item is touched.
  if (!src.next(rec)) return ReadStatus::end;
  std::size_t col = 0;  // 0-based position in the record
  GroupStack gs;
  std::size_t pc = 0;
  std::size_t since_reversion = 0;
  // The columns of a field that the record has (fewer where it ends early).
  auto field = [&](std::size_t w) {
    std::string_view f;
    // substr clamps at the record's end, but col always moves by w. For a 12-column record with
    // col 10 and w 5, the field is 2 columns and col becomes 15.
    if (col < rec.size()) f = rec.substr(col, w);
    col += w;
    return f;
  };
  // A numeric field also ends at a comma; the next field starts after it.
  auto numeric_field = [&](std::size_t w) {
    const std::size_t start = col;
    std::string_view f = field(w);
    // For I5 over "12,345" at col 0: the field is "12,34", the comma is at 2, f becomes "12" and
    // col becomes 3.
    const std::size_t comma = f.find(',');
    if (comma != std::string_view::npos) {
      f = f.substr(0, comma);
      col = start + comma + 1;
    }
    return f;
  };
  auto failed = [&](const char* what) {
    if (fault) {
      fault->record = src.number();
      fault->text = std::string(rec);
      fault->what = what;
    }
    return ReadStatus::error;
  };
  for (;;) {
    const Format::Node& n = nodes[pc];
    switch (n.op) {
      case Format::Op::I:
      case Format::Op::F:
      case Format::Op::E:
      case Format::Op::A:
        for (std::int32_t r = 0; r < n.repeat; ++r) {
          // Once items run out, ok is returned and no further record is read.
          if (it.done()) return ReadStatus::ok;
          const ItemRef& item = it.item();
          switch (n.op) {
            case Format::Op::I: {
              if (item.kind != ItemKind::i32) type_mismatch(fmt, "I needs an integer item");
              // ItemRef holds a const pointer; reading writes through it.
              auto* p = const_cast<std::int32_t*>(it.num_ptr<std::int32_t>());
              if (!get_int(numeric_field(static_cast<std::size_t>(n.w)), *p)) return failed("bad integer");
              break;
            }
            case Format::Op::F:
            case Format::Op::E: {
              const auto f = numeric_field(static_cast<std::size_t>(n.w));
              if (item.kind == ItemKind::f32) {
                if (!get_real(f, n.d, *const_cast<float*>(it.num_ptr<float>()))) return failed("bad real");
              } else if (item.kind == ItemKind::f64) {
                if (!get_real(f, n.d, *const_cast<double*>(it.num_ptr<double>()))) return failed("bad real");
              } else {
                type_mismatch(fmt, "F and E need a real item");
              }
              break;
            }
            default: {
              if (item.kind != ItemKind::chars) type_mismatch(fmt, "A needs a character item");
              const std::size_t w = n.w < 0 ? item.len : static_cast<std::size_t>(n.w);
              get_chars(field(w), const_cast<char*>(it.chars_ptr()), item.len);
              break;
            }
          }
          it.advance();
          ++since_reversion;
        }
        ++pc;
        break;
      case Format::Op::X:
        // X and literals only move the column; the literal's text is not compared with the record.
        col += static_cast<std::size_t>(n.w);
        ++pc;
        break;
      case Format::Op::lit:
        col += static_cast<std::size_t>(n.lit_len);
        ++pc;
        break;
      case Format::Op::slash:
        // A '/' with no next record ends with end status, leaving later items unread.
        if (!src.next(rec)) return ReadStatus::end;
        col = 0;
        ++pc;
        break;
      case Format::Op::group:
      case Format::Op::group_end:
        gs.step(fmt, n, pc);
        break;
      case Format::Op::end:
        if (it.done()) return ReadStatus::ok;
        if (since_reversion == 0) type_mismatch(fmt, "items left but no data descriptor to take them");
        since_reversion = 0;
        // Reversion reads a new record, the input side of the new record written on output.
        if (!src.next(rec)) return ReadStatus::end;
        col = 0;
        pc = fmt.reversion();
        gs.depth = 0;
        break;
    }
  }
}

}  // namespace varnock::textio
