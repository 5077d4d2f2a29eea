#include "textio/record.hpp"

#include <cstring>

namespace varnock::textio {

std::size_t RecordCursor::first_record_offset() const {
  return text_.starts_with("\xEF\xBB\xBF") ? 3 : 0;
}

bool RecordCursor::next(std::string_view& rec) {
  if (pos_ == 0) pos_ = first_record_offset();
  if (pos_ >= text_.size()) return false;
  const char* base = text_.data();
  const auto* nl = static_cast<const char*>(std::memchr(base + pos_, '\n', text_.size() - pos_));
  std::size_t end = nl ? static_cast<std::size_t>(nl - base) : text_.size();
  std::size_t stop = end;
  if (stop > pos_ && base[stop - 1] == '\r') --stop;
  rec = std::string_view(base + pos_, stop - pos_);
  pos_ = nl ? end + 1 : end;
  ++number_;
  return true;
}

std::string_view RecordCursor::last() const {
  const std::size_t first = first_record_offset();
  if (number_ == 0 || pos_ <= first) return {};
  std::size_t end = pos_;
  if (text_[end - 1] == '\n') --end;
  std::size_t start = first;
  if (end > first) {
    const auto j = text_.rfind('\n', end - 1);
    if (j != std::string_view::npos && j >= first) start = j + 1;
  }
  std::size_t stop = end;
  if (stop > start && text_[stop - 1] == '\r') --stop;
  return text_.substr(start, stop - start);
}

bool RecordCursor::back() {
  if (pos_ <= first_record_offset()) return false;
  std::size_t end = pos_;
  if (text_[end - 1] == '\n') --end;  // end of the last record's text
  std::size_t start = 0;
  if (end > 0) {
    const auto j = text_.rfind('\n', end - 1);
    start = j == std::string_view::npos ? 0 : j + 1;
  }
  pos_ = start;  // 0 for record 1: the next read passes the mark again
  if (number_ > 0) --number_;
  return true;
}

}  // namespace varnock::textio
