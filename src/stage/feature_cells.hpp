// The cells of an overlay feature (a canal, a parcel, a rim zone, a
// vegetation block): a first pass that weighs the active cells and lists the
// others, and the spread of a volume over the active cells by weight.
// A feature's cell c is cel(1..5, c, i): layer, row, column, size and factor,
// kept as reals by the readers, which checked each cell against the grid.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "base/array.hpp"
#include "textio/format.hpp"
#include "textio/units.hpp"

namespace varnock {

struct FeatureCell {
  std::int32_t lay, row, col;
  float size, factor;
};

inline FeatureCell feature_cell(const Array3<float>& cel, std::int32_t c, std::int32_t i) {
  return {static_cast<std::int32_t>(cel(1, c, i)), static_cast<std::int32_t>(cel(2, c, i)),
          static_cast<std::int32_t>(cel(3, c, i)), cel(4, c, i), cel(5, c, i)};
}

/// The first pass over the n cells of feature i: `active(cell)` for each cell
/// with IBOUND > 0, `off(cell, c, ibound)` for each inactive (0) or
/// constant-head (< 0) one, in list order.
template <class Active, class Off>
void walk_feature(const Array3<std::int32_t>& ibound, const Array3<float>& cel, std::int32_t i, std::int32_t n,
                  Active&& active, Off&& off) {
  for (std::int32_t c = 1; c <= n; ++c) {
    const FeatureCell x = feature_cell(cel, c, i);
    const std::int32_t ib = ibound(x.lay, x.row, x.col);
    if (ib > 0) active(x);
    else off(x, c, ib);
  }
}

/// The share of volume v (ft3/day) that an active cell takes when the
/// feature's weight is w: size x v x factor / w, nothing when w is 0.
inline float share_of(const FeatureCell& x, float v, float w) { return w != 0.0f ? x.size * v * x.factor / w : 0.0f; }

/// The second pass: `take(cell)` for each active cell of feature i, in list
/// order (the caller spreads its volumes with share_of).
template <class Take>
void spread_feature(const Array3<std::int32_t>& ibound, const Array3<float>& cel, std::int32_t i, std::int32_t n,
                    Take&& take) {
  for (std::int32_t c = 1; c <= n; ++c) {
    const FeatureCell x = feature_cell(cel, c, i);
    if (ibound(x.lay, x.row, x.col) > 0) take(x);
  }
}

/// A count line to each unit: `none` when the count is 0, else `some` with it.
inline void write_count(textio::Units& u, std::initializer_list<int> to, std::int32_t count,
                        const textio::Format& none, const textio::Format& some) {
  for (const int unit_no : to) {
    if (count == 0) u.write(unit_no, none);
    else u.write(unit_no, some, count);
  }
}

}  // namespace varnock
