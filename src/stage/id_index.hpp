// ID look-ups of the stages. IDs are blank-padded texts compared as Fortran
// compares them (trailing blanks do not count); a look-up finds what a search
// from the top of the list would find.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "textio/items.hpp"

namespace varnock {

namespace detail {
inline std::string_view id_key(std::string_view id) {
  std::size_t n = id.size();
  while (n > 0 && id[n - 1] == ' ') --n;
  return id.substr(0, n);
}
template <std::size_t N>
std::string_view id_key(const textio::FString<N>& id) {
  return id.trimmed();
}
struct IdHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
}  // namespace detail

/// The first position (1-based) of each ID in a list.
class IdIndex {
 public:
  IdIndex() = default;
  /// Positions 1..n, `id_of(i)` giving the ID at position i.
  template <class IdOf>
  IdIndex(std::int32_t n, IdOf id_of) {
    first_.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
    for (std::int32_t i = 1; i <= n; ++i) first_.emplace(std::string(detail::id_key(id_of(i))), i);
  }
  /// The first position holding `id`; 0 when none does.
  template <class Id>
  std::int32_t find(const Id& id) const {
    const auto it = first_.find(detail::id_key(id));
    return it == first_.end() ? 0 : it->second;
  }

 private:
  std::unordered_map<std::string, std::int32_t, detail::IdHash, std::equal_to<>> first_;
};

/// Every position (1-based, in list order) of each ID in a list.
class IdGroups {
 public:
  IdGroups() = default;
  template <class IdOf>
  IdGroups(std::int32_t n, IdOf id_of) {
    for (std::int32_t i = 1; i <= n; ++i) all_[std::string(detail::id_key(id_of(i)))].push_back(i);
  }
  /// The positions holding `id`, in order; empty when none does.
  template <class Id>
  const std::vector<std::int32_t>& find(const Id& id) const {
    static const std::vector<std::int32_t> kNone;
    const auto it = all_.find(detail::id_key(id));
    return it == all_.end() ? kNone : it->second;
  }

 private:
  std::unordered_map<std::string, std::vector<std::int32_t>, detail::IdHash, std::equal_to<>> all_;
};

}  // namespace varnock
