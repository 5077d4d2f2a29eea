/*
 * Spreads each precipitation method's stress-period averages over the model cells, adding rates in
 * feet per day to rchppt and returning the volume. The zone methods walk the zones in order, each
 * zone owning the next pztot(1, r) entries of pzcel, and skip inactive cells; the county/HUC
 * method finds each zone's station through a key index where the first station wins. The
 * orographic method copies the grid that pptave3x built, so the matching averaging routine must
 * have run for isp first.
 */
#include "recharge/precipitation_recharge.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace varnock {

using textio::FString;
using textio::Units;

namespace {

// (county, HUC) -> first station naming the pair.
std::unordered_map<std::string, std::int32_t> station_index(const Array2<FString<12>>& ids, std::int32_t n) {
  // The key is ids(1, s) followed by ids(2, s); emplace ignores a repeated key, so the first
  // station naming a pair is kept.
  std::unordered_map<std::string, std::int32_t> first;
  first.reserve(static_cast<std::size_t>(n));
  for (std::int32_t s = 1; s <= n; ++s) {
    std::string key(ids(1, s).view());
    key.append(ids(2, s).view());
    first.emplace(std::move(key), s);
  }
  return first;
}

}  // namespace

float pptrch1(Units& u, std::int32_t isp, const InputModel& m, const Averages& av,
              Array2<float>& rchppt) {
  const PrecipZones& z = m.precip.zones;
  const CountyHucPpt& p = m.precip.countyhuc;
  const Grid& g = m.grid;
  // Station counts come from the second extent of the average tables, so ids columns beyond them
  // are never indexed.
  const std::int32_t n_irr = av.pptavi.extent(1), n_non = av.pptavn.extent(1);
  const auto irr = station_index(p.ppiid, n_irr);
  const auto non = station_index(p.ppnid, n_non);

  float total = 0.0f;
  std::int32_t next = 0;  // cells of the zones before this one
  for (std::int32_t r = 1; r <= z.nch; ++r) {
    const auto ncell = static_cast<std::int32_t>(z.pztot(1, r));
    const std::int32_t first_cell = next;
    // next moves on before the lookup, so a zone without a station still passes over its cells and
    // later zones stay aligned; a non-positive count moves nothing.
    next += ncell > 0 ? ncell : 0;
    const bool irrigated = z.pzirr(r) == 1;
    std::string key(z.pzname(2, r).view());
    // The zone key joins pzname(2) then pzname(1), to match the ids(1) then ids(2) order of the
    // index.
    key.append(z.pzname(1, r).view());
    const auto& index = irrigated ? irr : non;
    const auto hit = index.find(key);
    if (hit == index.end()) {
      const Array2<FString<12>>& ids = irrigated ? p.ppiid : p.ppnid;
      u.print(unit::log, " Varnock; a match not found for ", irrigated ? " Irrigated lands " : " NonIrrigated lands ",
              z.pzname(1, r), z.pzname(2, r));
      u.print(unit::log, " Read; Possible values are:");
      for (std::int32_t s = 1; s <= (irrigated ? n_irr : n_non); ++s) u.print(unit::log, s, ids(2, s), ids(1, s));
      continue;
    }
    const float pr = irrigated ? av.pptavi(isp, hit->second) : av.pptavn(isp, hit->second);
    for (std::int32_t c = first_cell + 1; c <= first_cell + ncell; ++c) {
      const auto lay = static_cast<std::int32_t>(z.pzcel(1, c));
      const auto row = static_cast<std::int32_t>(z.pzcel(2, c));
      const auto col = static_cast<std::int32_t>(z.pzcel(3, c));
      if (g.ibound(lay, row, col) <= 0) continue;
      // Area times kAcreFt times the rate gives the cell's volume per day; dividing by delr and
      // delc turns it back into a rate over the cell.
      float q = z.pzcel(4, c) * kAcreFt * pr;
      if (irrigated) q *= g.rchfac(row, col);
      total += q;
      rchppt(row, col) += q / g.delr(col) / g.delc(row);
    }
  }
  return total;
}

float pptrch2(Units& u, std::int32_t isp, const InputModel& m, const Averages& av, Array2<float>& rchppt) {
  static const textio::Format kResults{
      "(/,'  PptRch2; Krigged Ppt Results for time (isp) = ',I5,/,'           PPt Recharge Irrigated     = "
      "',F10.2,/,'           Ppt Recharge Non Irrigated = ',F10.2,/,'           Ppt Recharge Total         = "
      "',F10.2)"};
  const PrecipZones& z = m.precip.zones;
  const Grid& g = m.grid;
  u.print(unit::log, "  PptRch2; Krigged Ppt for isp = ", isp);
  float total = 0.0f, irrigated = 0.0f, other = 0.0f;
  std::int32_t next = 0;
  for (std::int32_t r = 1; r <= z.nch; ++r) {
    const auto ncell = static_cast<std::int32_t>(z.pztot(1, r));
    const bool irr = z.pzirr(r) == 1;
    for (std::int32_t c = next + 1; c <= next + ncell; ++c) {
      const auto lay = static_cast<std::int32_t>(z.pzcel(1, c));
      const auto row = static_cast<std::int32_t>(z.pzcel(2, c));
      const auto col = static_cast<std::int32_t>(z.pzcel(3, c));
      if (g.ibound(lay, row, col) <= 0) continue;
      // No station lookup here; pptave2 already applied the recharge factor on the non-irrigated
      // side.
      const float p = irr ? av.kpi(row, col, isp) : av.kpn(row, col, isp);
      const float q = z.pzcel(4, c) * kAcreFt * p;
      total += q;
      (irr ? irrigated : other) += q;
      rchppt(row, col) += q / g.delr(col) / g.delc(row);
    }
    next += ncell > 0 ? ncell : 0;
  }
  // Only the report is scaled by DAYSYR / kAcreFt; the returned total stays a daily volume.
  const float af = DAYSYR / kAcreFt;
  u.write(unit::log, kResults, isp, irrigated * af, other * af, total * af);
  return total;
}

// Replaces rchppt's contents rather than adding to them; the grid is stored rows-fastest, (i-1) +
// nrow*(j-1), and is copied straight into rchppt's storage, which must hold nrow*ncol values.
float pptrch3(std::int32_t isp, const Averages& av, Array2<float>& rchppt) {
  const OrographicAverages& o = av.orog;
  const std::int32_t gi = o.grid_of[static_cast<std::size_t>(isp - 1)];
  const std::vector<float>& grid = o.grids[static_cast<std::size_t>(gi)];
  std::copy(grid.begin(), grid.end(), rchppt.data());
  return o.totals[static_cast<std::size_t>(gi)];
}

}  // namespace varnock
