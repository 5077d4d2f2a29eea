// 1-based arrays with the first index varying fastest, so that a formula in
// the code reads like the formula it implements: ibound(k, i, j).
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace varnock {

template <class T, int R>
class Array {
  static_assert(R >= 1 && R <= 3);

 public:
  Array() { ext_.fill(0); }
  template <class... N>
  explicit Array(N... n) {
    resize(n...);
  }

  /// Sizes the array (every element set to `T{}`).
  template <class... N>
  void resize(N... n) {
    static_assert(sizeof...(N) == R);
    ext_ = {static_cast<std::int32_t>(n)...};
    std::size_t total = 1;
    for (const auto e : ext_) total *= e > 0 ? static_cast<std::size_t>(e) : 0;
    data_.assign(total, T{});
  }
  void fill(const T& v) { data_.assign(data_.size(), v); }

  std::int32_t extent(int d) const { return ext_[static_cast<std::size_t>(d)]; }
  std::size_t size() const { return data_.size(); }
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }

  T& operator()(std::int32_t i) { return data_[index(i)]; }
  const T& operator()(std::int32_t i) const { return data_[index(i)]; }
  T& operator()(std::int32_t i, std::int32_t j) { return data_[index(i, j)]; }
  const T& operator()(std::int32_t i, std::int32_t j) const { return data_[index(i, j)]; }
  T& operator()(std::int32_t i, std::int32_t j, std::int32_t k) { return data_[index(i, j, k)]; }
  const T& operator()(std::int32_t i, std::int32_t j, std::int32_t k) const { return data_[index(i, j, k)]; }

  /// True when the indices lie inside the array.
  template <class... N>
  bool contains(N... n) const {
    static_assert(sizeof...(N) == R);
    const std::array<std::int32_t, R> idx{static_cast<std::int32_t>(n)...};
    for (int d = 0; d < R; ++d)
      if (idx[static_cast<std::size_t>(d)] < 1 || idx[static_cast<std::size_t>(d)] > ext_[static_cast<std::size_t>(d)])
        return false;
    return true;
  }

  /// Distance in elements between neighbours along dimension d (1-based d).
  std::ptrdiff_t stride(int d) const {
    std::ptrdiff_t s = 1;
    for (int k = 0; k < d - 1; ++k) s *= ext_[static_cast<std::size_t>(k)];
    return s;
  }

 private:
  std::size_t index(std::int32_t i) const {
    static_assert(R == 1);
    assert(i >= 1 && i <= ext_[0]);
    return static_cast<std::size_t>(i - 1);
  }
  std::size_t index(std::int32_t i, std::int32_t j) const {
    static_assert(R == 2);
    assert(i >= 1 && i <= ext_[0] && j >= 1 && j <= ext_[1]);
    return static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(ext_[0]) * static_cast<std::size_t>(j - 1);
  }
  std::size_t index(std::int32_t i, std::int32_t j, std::int32_t k) const {
    static_assert(R == 3);
    assert(i >= 1 && i <= ext_[0] && j >= 1 && j <= ext_[1] && k >= 1 && k <= ext_[2]);
    return static_cast<std::size_t>(i - 1) +
           static_cast<std::size_t>(ext_[0]) *
               (static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(ext_[1]) * static_cast<std::size_t>(k - 1));
  }

  std::vector<T> data_;
  std::array<std::int32_t, R> ext_;
};

template <class T>
using Array1 = Array<T, 1>;
template <class T>
using Array2 = Array<T, 2>;
template <class T>
using Array3 = Array<T, 3>;

/// Elements held by the run's data arrays, by kind: the storage report of the
/// listing counts these.
struct PoolUsage {
  std::int64_t reals = 0;        // 4-byte reals
  std::int64_t integers = 0;     // 4-byte integers
  std::int64_t identifiers = 0;  // identifiers and names (one element each)

  template <class T, int R>
  void add(const Array<T, R>& a) {
    if constexpr (std::is_floating_point_v<T>) reals += static_cast<std::int64_t>(a.size());
    else if constexpr (std::is_integral_v<T>) integers += static_cast<std::int64_t>(a.size());
    else identifiers += static_cast<std::int64_t>(a.size());
  }
};

}  // namespace varnock
