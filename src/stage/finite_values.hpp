// The last guard before a package or array file: MODFLOW cannot read an
// infinity or a NaN, so a value that is not finite stops the run with the
// array, the stress period and the cell named, instead of being written.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/array.hpp"
#include "base/unit_numbers.hpp"
#include "textio/format.hpp"
#include "textio/stop.hpp"
#include "textio/units.hpp"

namespace varnock {

/// Stops the run: `what` of stress period isp at (layer, row, column) is v.
[[noreturn]] inline void not_finite(textio::Units& u, std::string_view what, std::int32_t isp, std::int32_t lay,
                                    std::int32_t row, std::int32_t col, float v) {
  static const textio::Format kNotFinite{
      "('  Varnock; Problem: ',A,' is not a finite number (',E14.6,') in stress period ',I5,',',/,'          "
      "layer ',I5,', row ',I5,', column ',I5,'; the file would not be read')"};
  for (const int to : {unit::log, textio::kScreen}) u.write(to, kNotFinite, what, v, isp, lay, row, col);
  stop_run();
}

/// Checks every value of a (NROW, NCOL) array of layer `lay`.
inline void require_finite(textio::Units& u, const Array2<float>& a, std::string_view what, std::int32_t isp,
                           std::int32_t lay = 1) {
  const float* v = a.data();
  bool all = true;
  for (std::size_t n = 0; n < a.size(); ++n) all &= std::isfinite(v[n]);
  if (all) return;
  for (std::int32_t j = 1; j <= a.extent(1); ++j)
    for (std::int32_t i = 1; i <= a.extent(0); ++i)
      if (!std::isfinite(a(i, j))) not_finite(u, what, isp, lay, i, j, a(i, j));
}

/// The same for each point s of an (s, NROW, NCOL) array ("what s").
inline void require_finite(textio::Units& u, const Array3<float>& a, std::string_view what, std::int32_t isp) {
  const float* v = a.data();
  bool all = true;
  for (std::size_t n = 0; n < a.size(); ++n) all &= std::isfinite(v[n]);
  if (all) return;
  for (std::int32_t s = 1; s <= a.extent(0); ++s)
    for (std::int32_t j = 1; j <= a.extent(2); ++j)
      for (std::int32_t i = 1; i <= a.extent(1); ++i)
        if (!std::isfinite(a(s, i, j))) not_finite(u, std::string(what) + " " + std::to_string(s), isp, 1, i, j, a(s, i, j));
}

}  // namespace varnock
