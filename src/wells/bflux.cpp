// Bflux. A boundary cell is counted when its direction names a region of the
// control file (the first of equal names), its layer is positive and its
// cell is not inactive (constant-head cells count). Rates exist for layers
// 1 to 5: a counted cell in a deeper layer takes no share.
#include "wells/bflux.hpp"

#include <algorithm>
#include <cmath>

#include "textio/routines.hpp"

namespace varnock {

using textio::Format;
using textio::FString;
using textio::Units;

namespace {

// The heading written to the log before the per-layer cell counts, used when ibfdist is 0.
const Format kCountTable{
    "(/,60('_'),/,'  Bflux; Number of Cells by layer & direction',/,'    Layer     Dir-1     Dir-2     Dir-3','     "
    "Dir-4     Dir-5     Dir-6')"};
// Each row is the layer number followed by that layer's values for regions 1 to regions_. Index 0
// of the row is unused and is not passed.
const Format kCountRow{"(I10,20I10)"};
const Format kConductanceTable{
    "(/,60('_'),/,'  Bflux; Conductance by layer & direction',/,'    Layer          Dir-1          Dir-2          "
    "Dir-3','          Dir-4          Dir-5          Dir-6')"};
// Used when ibfdist is 1: the summed conductance of the counted cells, rounded to whole numbers.
const Format kConductanceRow{"(I10,20F15.0)"};
// The A5 takes the unit label, and the five I2 fields take the layer numbers 1 to 5.
const Format kReportHeader{
    "(/,60('_'),/,'  Bflux; Constant Boundary Flux ',A5,/,/,'   # Direction ',5('   Layer',I2),'    Total',/,' ___ "
    "__________',6(' _________'))"};
const Format kReportRow{"(I4,1X,A10,6F10.0)"};
const Format kSumByCell{"(/,'  Sum by cell (Blfowx) = ',F10.0)"};
const Format kNonzero{"(/,'  Bflux; # of nonzero constant flux',' boundaries (mxbndX) = ',I5,' of ',I5)"};

}  // namespace

// Every per-cell and per-layer array is indexed from 1, so each gets one extra slot at index 0
// that stays unused.
BoundaryFlux::BoundaryFlux(Units& u, const RunState& st, const InputModel& m) : u_(u), st_(st), m_(m) {
  const std::int32_t n = m.rimflux.boundary.mxbnd;
  // ibflx is clamped to the number of region names: 8 with 6 names gives 6, and a negative value
  // gives 0.
  regions_ = static_cast<std::int32_t>(
      std::min<std::size_t>(static_cast<std::size_t>(std::max(st.sw.ibflx, 0)), st.ctl.bfdir.size()));
  region_.assign(static_cast<std::size_t>(n) + 1, 0);
  weight_.assign(static_cast<std::size_t>(n) + 1, 0.0f);
  bfq_.assign(static_cast<std::size_t>(n) + 1, 0.0f);
  const auto layers = static_cast<std::size_t>(std::max(st.nlay, 0)) + 1;
  const auto regions = static_cast<std::size_t>(regions_) + 1;
  wsum_.assign(layers, std::vector<float>(regions, 0.0f));
  cells_.assign(layers, std::vector<std::int32_t>(regions, 0));
  af_.assign(layers, std::vector<float>(regions, 0.0f));
  af_region_.assign(regions, 0.0f);
  af_layer_.assign(layers, 0.0f);
}

bool BoundaryFlux::listed(std::int32_t i) const { return std::fabs(flux(i)) > 0.001f; }

// Everything is accumulated into members, so a second call with isp 1 would add onto the first
// totals.
void BoundaryFlux::run(std::int32_t isp) {
  // The flux is the same in every stress period: computed once.
  if (isp != 1) return;
  match_and_weigh();
  const BoundaryCells& b = m_.rimflux.boundary;
  for (std::int32_t i = 1; i <= b.mxbnd; ++i) {
    const std::int32_t k = region_[static_cast<std::size_t>(i)];
    float q = 0.0f;
    // Only counted cells get a region, so k > 0 also means the layer l is positive.
    if (k > 0) {
      const std::int32_t l = b.bflay(i);
      const float w = wsum_[static_cast<std::size_t>(l)][static_cast<std::size_t>(k)];
      if (w > 0.0f) {
        const float rate = l <= kFluxLayers ? st_.ctl.bfrate[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(l - 1)] : 0.0f;
        // A cell's share is its weight over the summed weight of its layer and region. Example: a
        // rate of 90 with weights 1, 2 and 3 gives 15, 30 and 45.
        q = rate * weight_[static_cast<std::size_t>(i)] / w;
        af_[static_cast<std::size_t>(l)][static_cast<std::size_t>(k)] += q;
        af_region_[static_cast<std::size_t>(k)] += q;
        af_layer_[static_cast<std::size_t>(l)] += q;
        af_total_ += q;
        af_by_cell_ += q;
      }
    }
    // Cells that are not counted keep a zero flux.
    bfq_[static_cast<std::size_t>(i)] = q * kAcreFt / DAYSYR;
    // mxbndx_ counts the cells that listed() accepts, for the nonzero-boundaries line of the log.
    if (listed(i)) ++mxbndx_;
  }
  report();
}

void BoundaryFlux::match_and_weigh() {
  const BoundaryCells& b = m_.rimflux.boundary;
  const std::int32_t ibfdist = st_.ibfdist;
  for (std::int32_t i = 1; i <= b.mxbnd; ++i) {
    std::int32_t k = 0;
    // The search stops at the first match, so a duplicate name later in bfdir never gets cells.
    for (std::int32_t r = 1; r <= regions_ && k == 0; ++r)
      if (st_.ctl.bfdir[static_cast<std::size_t>(r - 1)] == b.bfcdir(i)) k = r;
    // largest_ is taken before the layer and ibound test. The report therefore has rows up to the
    // highest matched region, even when every cell of that region was skipped.
    largest_ = std::max(largest_, k);
    const std::int32_t l = b.bflay(i);
    // The reader has checked rows, columns and layers above NLAY against the grid.
    if (k == 0 || l <= 0 || m_.grid.ibound(l, b.bfrow(i), b.bfcol(i)) == 0) continue;
    // With ibfdist 0, each counted cell gets an equal share. Otherwise the share is in proportion
    // to the cell's conductance.
    const float w = ibfdist == 0 ? 1.0f : b.bfcond(i);
    region_[static_cast<std::size_t>(i)] = k;
    weight_[static_cast<std::size_t>(i)] = w;
    wsum_[static_cast<std::size_t>(l)][static_cast<std::size_t>(k)] += w;
    cells_[static_cast<std::size_t>(l)][static_cast<std::size_t>(k)] += 1;
  }

  const int log = unit::log;
  // Any other ibfdist value writes no table.
  if (ibfdist == 0 || ibfdist == 1) {
    u_.write(log, ibfdist == 0 ? kCountTable : kConductanceTable);
    for (std::int32_t l = 1; l <= st_.nlay; ++l) {
      const auto& counts = cells_[static_cast<std::size_t>(l)];
      const auto& sums = wsum_[static_cast<std::size_t>(l)];
      if (ibfdist == 0)
        u_.write(log, kCountRow, l, std::vector<std::int32_t>(counts.begin() + 1, counts.end()));
      else
        u_.write(log, kConductanceRow, l, std::vector<float>(sums.begin() + 1, sums.end()));
    }
  }
}

void BoundaryFlux::report() {
  const bool yearly = st_.nsp == 1;
  std::int32_t month = 1;
  // Monthly figures use a fixed factor of textio::daysmon(1)/DAYSYR, the first month's.
  const float factor = yearly ? 1.0f : textio::daysmon(month) / DAYSYR;
  const FString<5> label(yearly ? "af/yr" : "af/mo");
  // The report's layer columns: the grid's layers, at most five.
  const std::int32_t shown = std::min(st_.nlay, kFluxLayers);
  // Layers deeper than kFluxLayers have a zero rate, so the total still equals the sum of the
  // layer columns shown.
  const auto row = [&](std::int32_t number, const FString<10>& name, const auto& by_layer, float total) {
    std::vector<float> v;
    for (std::int32_t l = 1; l <= shown; ++l) v.push_back(factor * by_layer(l));
    v.push_back(factor * total);
    for (const int to : {unit::log, unit::listing}) u_.write(to, kReportRow, number, name, v);
  };
  // The header always names layers 1 to 5, whatever shown is.
  for (const int to : {unit::log, unit::listing}) u_.write(to, kReportHeader, label, 1, 2, 3, 4, 5);
  for (std::int32_t k = 1; k <= largest_; ++k)
    row(k, st_.ctl.bfdir[static_cast<std::size_t>(k - 1)],
        [&](std::int32_t l) { return af_[static_cast<std::size_t>(l)][static_cast<std::size_t>(k)]; },
        af_region_[static_cast<std::size_t>(k)]);
  // The Total row is numbered one past the last region row.
  row(largest_ + 1, FString<10>("Total"), [&](std::int32_t l) { return af_layer_[static_cast<std::size_t>(l)]; },
      af_total_);
  for (const int to : {unit::log, unit::listing}) u_.write(to, kSumByCell, af_by_cell_);
  // This count goes to the log only, not to the listing.
  u_.write(unit::log, kNonzero, mxbndx_, m_.rimflux.boundary.mxbnd);
}

}  // namespace varnock
