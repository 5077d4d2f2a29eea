// List-directed records, as the gfortran runtime reads them: a value ends at
// a blank, a comma, a slash or the end of the record; two commas in a row (or
// a comma first) give a null value that leaves its item unchanged; r*v and r*
// repeat; a slash ends the read. Quoted texts may hold any of these.
#include "textio/free_format.hpp"

#include <charconv>
#include <cstring>

#include "textio/fields.hpp"

namespace varnock::textio {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
// The runtime takes a semicolon as a comma.
bool is_comma(char c) { return c == ',' || c == ';'; }
bool ends_value(char c) { return is_blank(c) || is_comma(c) || c == '/'; }

class ListReader {
 public:
  ListReader(RecordSource& src, ReadFault* fault) : src_(src), fault_(fault) {}

  ReadStatus run(std::span<const ItemRef> items) {
    if (!src_.next(rec_)) return ReadStatus::end;
    if (items.empty()) return ReadStatus::ok;
    for (const ItemRef& it : items) {
      for (std::size_t k = 0; k < it.count; ++k) {
        if (done_) return ReadStatus::ok;
        const ReadStatus s = one(it, k);
        if (s != ReadStatus::ok) return s;
      }
    }
    return ReadStatus::ok;
  }

 private:
  ReadStatus fail(const char* what) {
    if (fault_) {
      fault_->record = src_.number();
      fault_->text = std::string(rec_);
      fault_->what = what;
    }
    return ReadStatus::error;
  }

  // Moves to the start of the next value: past blanks and record ends. A
  // record end that stands for a separator takes a comma right after it
  // along (no null value); after a comma it is only a record end.
  bool skip_to_value() {
    bool absorb = false;
    for (;;) {
      while (col_ < rec_.size() && is_blank(rec_[col_])) ++col_;
      if (col_ < rec_.size()) {
        if (!(absorb && is_comma(rec_[col_]))) return true;
        ++col_;
        absorb = false;
        last_comma_ = true;
        continue;
      }
      if (!src_.next(rec_)) return false;
      col_ = 0;
      absorb = !last_comma_;
    }
  }

  // After a value: blanks, then at most one comma.
  void eat_separator() {
    while (col_ < rec_.size() && is_blank(rec_[col_])) ++col_;
    last_comma_ = col_ < rec_.size() && is_comma(rec_[col_]);
    if (last_comma_) ++col_;
  }

  ReadStatus one(const ItemRef& it, std::size_t k) {
    if (repeat_left_ > 0) {
      --repeat_left_;
      if (repeat_null_) return ReadStatus::ok;
      if (it.kind != repeat_kind_) return fail("a repeated value for items of another kind");
      return assign(it, k, repeat_text_, repeat_quoted_);
    }
    if (!skip_to_value()) return ReadStatus::end;
    const char c = rec_[col_];
    if (c == '/') {
      done_ = true;
      return ReadStatus::ok;
    }
    if (is_comma(c)) {  // null value
      ++col_;
      last_comma_ = true;
      return ReadStatus::ok;
    }
    // r*v or r* ?
    std::size_t j = col_;
    while (j < rec_.size() && rec_[j] >= '0' && rec_[j] <= '9') ++j;
    if (j > col_ && j < rec_.size() && rec_[j] == '*') {
      long r = 0;
      for (std::size_t q = col_; q < j; ++q) {
        r = r * 10 + (rec_[q] - '0');
        if (r > 1000000000L) return fail("repeat count too large");
      }
      if (r == 0) return fail("zero repeat count");
      col_ = j + 1;
      if (col_ >= rec_.size() || ends_value(rec_[col_])) {
        repeat_null_ = true;
        repeat_left_ = r - 1;
        eat_separator();
        return ReadStatus::ok;
      }
      repeat_null_ = false;
      const ReadStatus s = token(repeat_text_, repeat_quoted_);
      if (s != ReadStatus::ok) return s;
      repeat_left_ = r - 1;
      repeat_kind_ = it.kind;
      return assign(it, k, repeat_text_, repeat_quoted_);
    }
    std::string_view text;
    bool quoted = false;
    const ReadStatus s = token_view(text, quoted);
    if (s != ReadStatus::ok) return s;
    return assign(it, k, text, quoted);
  }

  // The value at col_: a quoted text (which may run over record ends, and
  // ends at the end of the file if it is never closed) or everything up to
  // the next separator.
  ReadStatus token_view(std::string_view& text, bool& quoted) {
    const char q = rec_[col_];
    if (q == '\'' || q == '"') {
      quoted = true;
      scratch_.clear();
      ++col_;
      for (;;) {
        if (col_ >= rec_.size()) {
          if (!src_.next(rec_)) break;
          col_ = 0;
          continue;
        }
        const char c = rec_[col_++];
        if (c == q) {
          if (col_ < rec_.size() && rec_[col_] == q) {
            scratch_ += q;
            ++col_;
            continue;
          }
          break;
        }
        scratch_ += c;
      }
      if (col_ < rec_.size() && !ends_value(rec_[col_])) return fail("text after a quoted value");
      text = scratch_;
      eat_separator();
      return ReadStatus::ok;
    }
    quoted = false;
    const std::size_t start = col_;
    while (col_ < rec_.size() && !ends_value(rec_[col_])) ++col_;
    text = rec_.substr(start, col_ - start);
    eat_separator();
    return ReadStatus::ok;
  }

  ReadStatus token(std::string& out, bool& quoted) {
    std::string_view v;
    const ReadStatus s = token_view(v, quoted);
    if (s == ReadStatus::ok) out.assign(v);
    return s;
  }

  ReadStatus assign(const ItemRef& it, std::size_t k, std::string_view text, bool quoted) {
    const auto off = static_cast<std::ptrdiff_t>(k) * it.stride;
    switch (it.kind) {
      case ItemKind::i32: {
        if (quoted) return fail("text where an integer was expected");
        std::int32_t v;
        std::size_t i = 0;
        bool neg = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
        if (i >= text.size()) return fail("bad integer");
        std::int64_t x = 0;
        for (; i < text.size(); ++i) {
          const char c = text[i];
          if (c < '0' || c > '9') return fail("bad integer");
          x = x * 10 + (c - '0');
          if (x > 2147483648LL) return fail("integer overflow");
        }
        if (neg) x = -x;
        if (x > 2147483647LL) return fail("integer overflow");
        v = static_cast<std::int32_t>(x);
        static_cast<std::int32_t*>(const_cast<void*>(it.ptr))[off] = v;
        return ReadStatus::ok;
      }
      case ItemKind::f32: {
        if (quoted) return fail("text where a real was expected");
        float v;
        if (!parse_real(text, 0, v)) return fail("bad real");
        static_cast<float*>(const_cast<void*>(it.ptr))[off] = v;
        return ReadStatus::ok;
      }
      case ItemKind::f64: {
        if (quoted) return fail("text where a real was expected");
        double v;
        if (!parse_real(text, 0, v)) return fail("bad real");
        static_cast<double*>(const_cast<void*>(it.ptr))[off] = v;
        return ReadStatus::ok;
      }
      case ItemKind::chars: {
        char* p = static_cast<char*>(const_cast<void*>(it.ptr)) + off * static_cast<std::ptrdiff_t>(it.len);
        const std::size_t n = text.size() < it.len ? text.size() : it.len;
        std::memcpy(p, text.data(), n);
        std::memset(p + n, ' ', it.len - n);
        return ReadStatus::ok;
      }
    }
    return fail("unknown item");
  }

  RecordSource& src_;
  ReadFault* fault_;
  std::string_view rec_;
  std::size_t col_ = 0;
  bool done_ = false;
  bool last_comma_ = false;  // the last separator was a comma
  long repeat_left_ = 0;
  bool repeat_null_ = false;
  bool repeat_quoted_ = false;
  ItemKind repeat_kind_ = ItemKind::i32;
  std::string repeat_text_;
  std::string scratch_;
};

template <class T>
void put_shortest(TextBuffer& out, T v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

}  // namespace

ReadStatus read_free(RecordSource& src, std::span<const ItemRef> items, ReadFault* fault) {
  ListReader r(src, fault);
  return r.run(items);
}

void write_free(std::span<const ItemRef> items, TextBuffer& out) {
  std::size_t total = 0;
  for (const ItemRef& it : items) total += it.count;
  if (total == 0) {
    out += '\n';
    return;
  }
  out += ' ';
  bool first = true;
  for (const ItemRef& it : items) {
    for (std::size_t k = 0; k < it.count; ++k) {
      if (!first) out += ' ';
      first = false;
      const auto off = static_cast<std::ptrdiff_t>(k) * it.stride;
      switch (it.kind) {
        case ItemKind::i32: {
          char buf[16];
          const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<const std::int32_t*>(it.ptr)[off]);
          out.append(buf, static_cast<std::size_t>(r.ptr - buf));
          break;
        }
        case ItemKind::f32:
          put_shortest(out, static_cast<const float*>(it.ptr)[off]);
          break;
        case ItemKind::f64:
          put_shortest(out, static_cast<const double*>(it.ptr)[off]);
          break;
        case ItemKind::chars:
          out.append(static_cast<const char*>(it.ptr) + off * static_cast<std::ptrdiff_t>(it.len), it.len);
          break;
      }
    }
  }
  out += '\n';
}

void write_free(std::span<const ItemRef> items, std::string& out) {
  TextBuffer b;
  write_free(items, b);
  out.append(b.view());
}

}  // namespace varnock::textio
