// Items of a record transfer: what a layout or a free-format read/write moves.
//
// A transfer takes a list of items. Each item is a scalar or a run of values
// (an implied-do list such as (a(i), i=1,n)), described by an ItemRef so the
// engine itself is not a template. Character variables have a fixed length
// like CHARACTER*N: FString<N> is the usual one, FChars names any buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varnock::textio {

/// A fixed-length, blank-padded text (CHARACTER*N).
template <std::size_t N>
class FString {
 public:
  FString() { c_.fill(' '); }
  FString(std::string_view s) { assign(s); }  // NOLINT: implicit like a Fortran assignment
  FString(const char* s) { assign(s); }       // NOLINT

  /// Fortran assignment: truncate on the right or pad with blanks.
  void assign(std::string_view s) {
    const std::size_t n = s.size() < N ? s.size() : N;
    for (std::size_t i = 0; i < n; ++i) c_[i] = s[i];
    for (std::size_t i = n; i < N; ++i) c_[i] = ' ';
  }
  static constexpr std::size_t size() { return N; }
  char* data() { return c_.data(); }
  const char* data() const { return c_.data(); }
  char& operator[](std::size_t i) { return c_[i]; }
  char operator[](std::size_t i) const { return c_[i]; }
  /// All N characters.
  std::string_view view() const { return {c_.data(), N}; }
  /// Without trailing blanks.
  std::string_view trimmed() const {
    std::size_t n = N;
    while (n > 0 && c_[n - 1] == ' ') --n;
    return {c_.data(), n};
  }
  bool blank() const { return trimmed().empty(); }
  friend bool operator==(const FString& a, const FString& b) { return a.c_ == b.c_; }

 private:
  std::array<char, N> c_;
};

/// Any writable character buffer of a fixed length.
struct FChars {
  char* p;
  std::size_t len;
};

/// Fortran text comparison: the shorter text is padded with blanks.
bool text_equal(std::string_view a, std::string_view b);

enum class ItemKind : std::uint8_t { i32, f32, f64, chars };

/// One item of a transfer: `count` values of one kind, `stride` elements apart.
/// For characters `len` is the variable's length and the stride is in bytes of `len`.
struct ItemRef {
  ItemKind kind;
  const void* ptr;
  std::size_t count;
  std::size_t len;      // character length (chars only)
  std::ptrdiff_t stride;  // in elements (for chars: in units of len bytes)
};

/// A strided run of values, e.g. a row of a column-major array.
template <class T>
struct Strided {
  T* ptr;
  std::size_t count;
  std::ptrdiff_t stride;
};
template <class T>
Strided<T> strided(T* p, std::size_t n, std::ptrdiff_t stride) {
  return {p, n, stride};
}

namespace detail {

template <class T>
struct Kind;
template <>
struct Kind<std::int32_t> {
  static constexpr ItemKind value = ItemKind::i32;
};
template <>
struct Kind<float> {
  static constexpr ItemKind value = ItemKind::f32;
};
template <>
struct Kind<double> {
  static constexpr ItemKind value = ItemKind::f64;
};

template <class T>
ItemRef num(const T* p, std::size_t n, std::ptrdiff_t stride = 1) {
  return {Kind<T>::value, p, n, 0, stride};
}

// Output items (values are only read).
inline ItemRef out_item(const std::int32_t& v) { return num(&v, 1); }
inline ItemRef out_item(const float& v) { return num(&v, 1); }
inline ItemRef out_item(const double& v) { return num(&v, 1); }
inline ItemRef out_item(std::string_view s) { return {ItemKind::chars, s.data(), 1, s.size(), 1}; }
inline ItemRef out_item(const std::string& s) { return out_item(std::string_view(s)); }
inline ItemRef out_item(const char* s) { return out_item(std::string_view(s)); }
template <std::size_t N>
ItemRef out_item(const FString<N>& s) {
  return {ItemKind::chars, s.data(), 1, N, 1};
}
template <class T>
ItemRef out_item(std::span<const T> s) {
  return num(s.data(), s.size());
}
template <class T>
ItemRef out_item(std::span<T> s) {
  return num<std::remove_const_t<T>>(s.data(), s.size());
}
template <class T>
ItemRef out_item(const std::vector<T>& v) {
  return num(v.data(), v.size());
}
template <std::size_t N>
ItemRef out_item(std::span<const FString<N>> s) {
  static_assert(sizeof(FString<N>) == N);
  return {ItemKind::chars, s.data(), s.size(), N, 1};
}
template <std::size_t N>
ItemRef out_item(const std::vector<FString<N>>& v) {
  return out_item(std::span<const FString<N>>(v));
}
template <class T>
ItemRef out_item(Strided<T> s) {
  return num<std::remove_const_t<T>>(s.ptr, s.count, s.stride);
}

// Input items (values are stored).
inline ItemRef in_item(std::int32_t& v) { return num(&v, 1); }
inline ItemRef in_item(float& v) { return num(&v, 1); }
inline ItemRef in_item(double& v) { return num(&v, 1); }
inline ItemRef in_item(FChars c) { return {ItemKind::chars, c.p, 1, c.len, 1}; }
template <std::size_t N>
ItemRef in_item(FString<N>& s) {
  return {ItemKind::chars, s.data(), 1, N, 1};
}
template <class T>
ItemRef in_item(std::span<T> s) {
  return num<T>(s.data(), s.size());
}
template <class T>
ItemRef in_item(std::vector<T>& v) {
  return num<T>(v.data(), v.size());
}
template <std::size_t N>
ItemRef in_item(std::span<FString<N>> s) {
  static_assert(sizeof(FString<N>) == N);
  return {ItemKind::chars, s.data(), s.size(), N, 1};
}
template <class T>
ItemRef in_item(Strided<T> s) {
  return num<T>(s.ptr, s.count, s.stride);
}

}  // namespace detail

/// An output item list whose length the data decide (rows of a table whose
/// rows depend on the switches). Items refer to their values: the values must
/// outlive the write.
class ItemList {
 public:
  void reserve(std::size_t n) { items_.reserve(n); }
  template <class T>
  void add(const T& v) {
    items_.push_back(detail::out_item(v));
  }
  std::span<const ItemRef> items() const { return items_; }

 private:
  std::vector<ItemRef> items_;
};

/// Builds the item list of a transfer from its arguments, on the stack.
template <class... A>
std::array<ItemRef, sizeof...(A)> out_items(const A&... a) {
  return {detail::out_item(a)...};
}
template <class... A>
std::array<ItemRef, sizeof...(A)> in_items(A&&... a) {
  return {detail::in_item(a)...};
}

}  // namespace varnock::textio
