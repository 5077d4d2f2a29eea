// A growable text buffer that the field writers fill in place: they ask for
// room, write the field's characters and commit them, with no per-call
// bookkeeping beyond a size.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace varnock::textio {

class TextBuffer {
 public:
  /// Room for n more characters at the end; write them, then commit().
  char* room(std::size_t n) {
    if (cap_ - size_ < n || !data_) grow(n);
    return data_.get() + size_;
  }
  void commit(std::size_t n) { size_ += n; }

  void append(const char* s, std::size_t n) {
    char* p = room(n);
    if (n) std::memcpy(p, s, n);
    size_ += n;
  }
  void append(std::string_view s) { append(s.data(), s.size()); }
  void append(std::size_t n, char c) {
    char* p = room(n);
    if (n) std::memset(p, c, n);
    size_ += n;
  }
  TextBuffer& operator+=(char c) {
    *room(1) = c;
    ++size_;
    return *this;
  }
  TextBuffer& operator+=(std::string_view s) {
    append(s);
    return *this;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const char* data() const { return data_.get(); }
  std::string_view view() const { return {data_.get(), size_}; }
  char back() const { return data_[size_ - 1]; }
  void pop_back() { --size_; }
  void clear() { size_ = 0; }
  /// Empties the buffer and gives its memory back.
  void release() {
    data_.reset();
    size_ = cap_ = 0;
  }

 private:
  void grow(std::size_t n) {
    std::size_t cap = cap_ ? cap_ * 2 : 4096;
    while (cap - size_ < n) cap *= 2;
    std::unique_ptr<char[]> d(new char[cap]);
    if (size_) std::memcpy(d.get(), data_.get(), size_);
    data_ = std::move(d);
    cap_ = cap;
  }

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t cap_ = 0;
};

}  // namespace varnock::textio
