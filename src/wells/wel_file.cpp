// The pumping outputs of a stress period: the listing summaries (and, at the
// last stress period, the annual summaries in the log), the stress period's
// well list and the trace file "temp"; the stress period's block of the
// MODFLOW well file, whose header gets its largest count at the end.
#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

#include "stage/finite_values.hpp"
#include "textio/buffer.hpp"
#include "textio/fields.hpp"
#include "textio/format.hpp"
#include "textio/free_format.hpp"
#include "textio/items.hpp"
#include "textio/routines.hpp"
#include "textio/stop.hpp"
#include "wells/pumping.hpp"

namespace varnock {

using textio::Format;
using textio::FString;
using textio::Units;

namespace {

const Format kHeaderMonth{
    "(/,'     STRESS PERIOD ',I4,' to ',I4,/,/,'     AGRICULTURAL PUMPING WELLS',/,19X,'    LAYER    NO. WELLS  CU. "
    "FEET PER DAY   ACRE-FT/MON','    STR PER')"};
const Format kHeaderYear{
    "(/,'     STRESS PERIOD ',I4,' to ',I4,/,/,'     AGRICULTURAL PUMPING WELLS',/,19X,'    LAYER    NO. WELLS  CU. "
    "FEET PER DAY   ACRE-FT/YR','     STR PER')"};
const Format kLayerLine{"(23X,I3,I11,5X,2F15.2,I10)"};
const Format kTotal{"(/,44X,'---------------   -------',/,'     TOTAL IRRIGATION WELL PUMPING',8X,2F15.2,I10,/)"};
const Format kAnnualAgHeader{"(/,' ',60('_'),/,' Pump; Average Annual Agricultural Pumping Summary for',I5,' years')"};
const Format kAnnualAgColumns{
    "(/,'     STRESS PERIOD ',I4,' to ',I4,/,'     Volumetric Agricultural Pumping',/,40X,'LAYER     ACRE-FT/YR   STR "
    "PER')"};
const Format kAnnualAgLayer{"(40X,I5,F15.2,I10)"};
const Format kAnnualAgTotal{"(/,45X,'---------------   -------',/,'     TOTAL IRRIGATION WELL PUMPING',11X,F15.2,I10,/)"};
const Format kMiHeading{"(/,' MUNICIPAL AND INDUSTRIAL PUMPING AND RECHARGE')"};
const Format kMiPumping{"(8X,' MUNICIPAL AND INDUSTRIAL PUMPING ',2F15.2,I10)"};
const Format kMiRecharge{"(8X,' MUNICIPAL AND INDUSTRIAL RECHARGE',2F15.2,I10)"};
const Format kAnnualMiHeader{"(/,' ',60('_'),/,' Pump; Average Annual M&I Pumping Summary for',I5,' years')"};
const Format kAnnualMiColumns{
    "(/,'     STRESS PERIOD ',I4,' to ',I4,/,'     Volumetric M&I Pumping',/,40X,'          ACRE-FT/YR   STR PER')"};
const Format kAnnualMi{
    "(8X,' MUNICIPAL AND INDUSTRIAL PUMPING ',3X,F15.2,I10,/,8X,' MUNICIPAL AND INDUSTRIAL RECHARGE',3X,F15.2,I10,/,8X,'"
    "                                  ',3X,15('-'),'   -------',/,8X,' MUNICIPAL AND INDUSTRIAL NET     ',3X,F15.2,I10,/)"};

const Format kSprinklerHeader{
    "(/,'     AGRICULTURAL PUMPING WELLS',/,'     STRESS PERIOD','    LAYER   NO. WELLS   CU. FEET PER DAY   "
    "ACRE-FT/YR')"};
const Format kSprinklerLayer{"(10X,I3,10X,I3,I11,8X,2F13.2)"};
const Format kSprinklerTotal{
    "(/,43X,'---------------   ------------',/,'     TOTAL IRRIGATION WELL PUMPING',11X,2F13.2,/)"};
const Format kSprinklerMiPumping{"(8X,' MUNICIPAL AND INDUSTRIAL PUMPING    ',2F13.2)"};
const Format kSprinklerMiRecharge{"(8X,' MUNICIPAL AND INDUSTRIAL RECHARGE   ',2F13.2)"};

const Format kWelHeader{"(200I10)"};
const Format kWelPeriod{"(I10,20X,'STRESS PERIOD ',I5)"};

const Format kFhbUnit{"(I10,F10.0,I10)"};
const Format kFhbFlow{"(4I10,F15.2,1X,A8,I5)"};

const FString<8> kAgPump{"Ag_Pump "};
const FString<8> kMiPump{"M&I_Pump"};
const FString<8> kMiRech{"M&I_Rech"};
const FString<8> kConFlux{"Con_Flux"};

// The number of years the annual summaries divide by.
float summary_years(std::int32_t nsp) { return static_cast<float>(std::max(nsp / 12, 1)); }

// The rate the well list gives back: the list is text with two decimals
// ("F15.2") read again as a real. Below 2^17 reals are closer together than
// 0.01, so the text reads back to a real that prints the same; only larger
// rates are rounded through the text.
float listed_rate(float q) {
  if (std::fabs(q) < 131071.0f) return q;
  static thread_local textio::TextBuffer b;  // reused: this runs for many records
  b.clear();
  textio::put_fixed(b, q, false, 15, 2);
  float back = q;
  if (b.view().find('*') == std::string_view::npos) textio::get_real(b.view(), 0, back);
  return back;
}

// A rate in the 10 columns of the MODFLOW-1998 well record: two decimals where
// they fit, else one, else none, else in E form, so that the field always
// reads back as the rate (never asterisks).
FString<10> wide_rate(float q) {
  textio::TextBuffer b;
  for (const int d : {1, 0}) {
    b.clear();
    textio::put_fixed(b, q, false, 10, d);
    if (b.view().find('*') == std::string_view::npos) return FString<10>(b.view());
  }
  b.clear();
  textio::put_exp(b, q, false, 10, 4);
  return FString<10>(b.view());
}

// "F10.2" holds -999999.99 to 9999999.99.
bool fits_f10_2(float q) { return q > -1.0e6f && q < 1.0e7f; }

}  // namespace

void Pumping::summary_standard(std::int32_t isp) {
  const int lst = unit::listing;
  const std::int32_t nsp = st_.nsp;
  std::int32_t month = isp % 12;
  const float days = nsp == 1 ? DAYSYR : textio::daysmon(month);
  u_.write(lst, nsp == 1 ? kHeaderYear : kHeaderMonth, isp, isp);
  float total = 0.0f;
  for (std::int32_t l = 1; l <= st_.nlay; ++l) {
    const float q = r_.qaglay(isp, l);
    const float af = q * days / kAcreFt;
    u_.write(lst, kLayerLine, l, r_.nwlay(isp, l), q, af, isp);
    aflaysum_(l) += af;
    total += q;
  }
  u_.write(lst, kTotal, total, total * days / kAcreFt, isp);

  const float years = summary_years(nsp);
  if (isp == nsp) {
    u_.write(unit::log, kAnnualAgHeader, static_cast<std::int32_t>(years));
    u_.write(unit::log, kAnnualAgColumns, 1, nsp);
    float sum = 0.0f;
    for (std::int32_t l = 1; l <= st_.nlay; ++l) {
      u_.write(unit::log, kAnnualAgLayer, l, aflaysum_(l) / years, nsp);
      sum += aflaysum_(l);
    }
    u_.write(unit::log, kAnnualAgTotal, sum / years, nsp);
  }

  const float pump = av_.qmitot(1, isp), rech = av_.qmitot(2, isp);
  const float af_pump = pump * days / kAcreFt, af_rech = rech * days / kAcreFt;
  u_.write(lst, kMiHeading);
  u_.write(lst, kMiPumping, pump, af_pump, isp);
  u_.write(lst, kMiRecharge, rech, af_rech, isp);
  mi_af_pump_ += af_pump;
  mi_af_rech_ += af_rech;
  if (isp == nsp) {
    u_.write(unit::log, kAnnualMiHeader, static_cast<std::int32_t>(years));
    u_.write(unit::log, kAnnualMiColumns, 1, nsp);
    u_.write(unit::log, kAnnualMi, mi_af_pump_ / years, nsp, mi_af_rech_ / years, nsp,
             (mi_af_pump_ + mi_af_rech_) / years, nsp);
  }
}

void Pumping::summary_sprinkler(std::int32_t isp) {
  const int lst = unit::listing;
  const auto per_year = [](float q) { return q * DAYSYR / kAcreFt; };
  u_.write(lst, kSprinklerHeader);
  float total = 0.0f;
  for (std::int32_t l = 1; l <= st_.nlay; ++l) {
    const float q = r_.qaglay(isp, l);
    u_.write(lst, kSprinklerLayer, isp, l, r_.nwlay(isp, l), q, per_year(q));
    total += q;
  }
  u_.write(lst, kSprinklerTotal, total, per_year(total));
  const float pump = av_.qmitot(1, isp), rech = av_.qmitot(2, isp);
  u_.write(lst, kMiHeading);
  u_.write(lst, kSprinklerMiPumping, pump, per_year(pump));
  u_.write(lst, kSprinklerMiRecharge, rech, per_year(rech));
}

// The stress period's well list: agricultural cells layer by layer, row by
// row, column by column; M&I pumping wells; M&I injection wells (in layer 1);
// boundary fluxes. The records are gathered here; the stage's second thread
// formats them, with the stress period's part of the trace "temp", and
// writes both to the files lent to it while the run goes on. The files come
// back at the next stress period (or at the end), before anything else goes
// to either.
void Pumping::well_records(std::int32_t isp) {
  take_back_files();
  // The header's largest count is known after the last stress period: it
  // is written as 0 now and completed then, in the same ten columns.
  if (isp == 1) u_.write(unit::wel, kWelHeader, 0, st_.sw.im2k == 0 ? 40 : 0);
  WellBlock& k = block_;
  k.isp = isp;
  k.ag = k.mi_pump = k.mi_rech = k.flux = k.flux_listed = 0;
  k.entries.clear();
  // Only the cells of wells can hold a rate: those that are not 0 are
  // listed, in the list's order.
  for (std::size_t n = 0; n < slot_cell_.size(); ++n) {
    const WellCell& x = slot_cell_[n];
    const float v = slot_q_[n];
    if (v == 0.0f) continue;
    ++k.ag;
    if (!std::isfinite(v)) not_finite(u_, "an agricultural well rate", isp, x.lay, x.row, x.col, v);
    k.entries.push_back({x.lay, x.row, x.col, v});
  }
  r_.nagcell(isp) = k.ag;
  // Boundary fluxes are well records in the MODFLOW-1998 form; with MODFLOW
  // 2000 they go to the flow-and-head boundary file instead.
  k.flux_records = bflux_ && st_.sw.im2k == 0;
  k.itmp = k.ag + av_.nmiact(isp) + (k.flux_records ? bflux_->mxbndx() : 0);
  mxactw_ = std::max(mxactw_, k.itmp);
  const MiWells& mip = m_.wells.mip;
  const MiWells& mii = m_.wells.mii;
  for (std::int32_t w = 1; w <= mip.nwells; ++w) {
    const float v = av_.qmipav(isp, w);
    if (v == 0.0f) continue;
    ++k.mi_pump;
    if (!std::isfinite(v)) not_finite(u_, "an M&I pumping rate", isp, mip.rec(2, w), mip.rec(3, w), mip.rec(4, w), v);
    k.entries.push_back({mip.rec(2, w), mip.rec(3, w), mip.rec(4, w), v});
  }
  for (std::int32_t w = 1; w <= mii.nwells; ++w) {
    const float v = av_.qmiiav(isp, w);
    if (v == 0.0f) continue;
    ++k.mi_rech;
    // Injection goes to layer 1 whatever layer the well is given in.
    if (!std::isfinite(v)) not_finite(u_, "an M&I injection rate", isp, 1, mii.rec(3, w), mii.rec(4, w), v);
    k.entries.push_back({1, mii.rec(3, w), mii.rec(4, w), v});
  }
  if (bflux_) {
    // Every listed boundary cell, with its number among the boundary cells
    // (the trace lists them all in stress period 1).
    const BoundaryCells& b = m_.rimflux.boundary;
    for (std::int32_t i = 1; i <= b.mxbnd; ++i) {
      if (!bflux_->listed(i)) continue;
      ++k.flux_listed;
      const float v = bflux_->flux(i);
      if (k.flux_records) {
        ++k.flux;
        if (!std::isfinite(v)) not_finite(u_, "a boundary flux", isp, b.bflay(i), b.bfrow(i), b.bfcol(i), v);
      }
      k.entries.push_back({b.bflay(i), b.bfrow(i), b.bfcol(i), v, i});
    }
    if (isp == 1)
      u_.print(unit::log, " Pump; # of non zero constant flux values = ", k.flux_listed, " or ", bflux_->mxbndx(),
               " of total boundary cells = ", b.mxbnd);
  }
  block_pending_ = true;
  k.trace_out = u_.lend(unit::pump_trace);
  k.wel_out = u_.lend(unit::wel);
  worker_.post([this] { format_block(); });
}

namespace {

// A list-directed record into a buffer, as Units::print writes it.
template <class... A>
void say(textio::TextBuffer& b, const A&... a) {
  const auto items = textio::out_items(a...);
  textio::write_free(std::span<const textio::ItemRef>(items.data(), items.size()), b);
}

// Text is handed to the lent files in chunks of about this size, so a
// stress period's block never waits in memory whole.
constexpr std::size_t kChunk = (std::size_t{64} << 10) - 512;

void pass_on(textio::TextBuffer& b, textio::LentOutput& out, std::size_t at_least) {
  if (b.size() < at_least) return;
  out.write(b.view());
  b.clear();
}

}  // namespace

// On the second thread: the stress period's trace and well-file block from
// the gathered records, written to the lent files (nothing here touches a
// unit).
void Pumping::format_block() {
  WellBlock& k = block_;
  const bool mf98 = st_.sw.im2k == 0;
  textio::TextBuffer& t = k.trace;
  textio::TextBuffer& w = k.wel;
  const auto spill = [&] {
    pass_on(t, k.trace_out, kChunk);
    pass_on(w, k.wel_out, kChunk);
  };
  const std::int32_t nmip = m_.wells.mip.nwells, nmii = m_.wells.mii.nwells;
  if (bflux_) {
    t.append(" \n");
    say(t, "  Pump; Boundary Inflow (ft^3/day) mxbnd, mxbndX", bflux_->mxbnd(), bflux_->mxbndx());
  }
  say(t);
  say(t, "  Pump; Time step (isp) ", k.isp, " icntsp", k.itmp);
  say(t);
  say(t, "  Pump; Agrucultural (ft^3/day)");
  const std::int32_t count = k.ag + k.mi_pump + k.mi_rech + k.flux;
  const auto items = textio::out_items(count, k.isp);
  textio::write_records(kWelPeriod, std::span<const textio::ItemRef>(items.data(), items.size()), w);
  std::size_t e = 0;
  std::int32_t n = 0;  // record number within the stress period's well list
  const auto put = [&](std::int32_t count, const FString<8>& label) {
    for (std::int32_t j = 1; j <= count; ++j, ++e) {
      const WellEntry& r = k.entries[e];
      put_trace_record(t, j, r.lay, r.row, r.col, r.rate);
      put_well_record(w, mf98, r.lay, r.row, r.col, listed_rate(r.rate), label, ++n);
      spill();
    }
  };
  put(k.ag, kAgPump);
  say(t, " Pump; Non zero ag pumping = ", k.ag);
  say(t);
  say(t, "  Pump; M&I Pumping (ft^3/day) nmip", nmip);
  put(k.mi_pump, kMiPump);
  say(t, " Pump; Non zero M&I pumping = ", k.mi_pump, " of ", nmip);
  say(t);
  say(t, "  Pump; M&I Recharge (ft^3/day) nmii = ", nmii);
  put(k.mi_rech, kMiRech);
  say(t, " Pump; Non zero M&I Recharge =", k.mi_rech, " of ", nmii);
  if (bflux_) {
    for (; e < k.entries.size(); ++e) {
      const WellEntry& r = k.entries[e];
      if (k.flux_records) put_well_record(w, mf98, r.lay, r.row, r.col, listed_rate(r.rate), kConFlux, ++n);
      if (k.isp == 1) put_trace_record(t, r.boundary, r.lay, r.row, r.col, r.rate);
      spill();
    }
    if (k.isp == 1)
      say(t, " Pump; # of non zero constant flux values = ", k.flux_listed, " or ", bflux_->mxbndx(),
          " of total boundary cells = ", m_.rimflux.boundary.mxbnd);
  }
  pass_on(t, k.trace_out, 0);
  pass_on(w, k.wel_out, 0);
}

// Waits for the last stress period's block; the trace and the well file
// come back to the run's thread.
void Pumping::take_back_files() {
  if (!block_pending_) return;
  worker_.wait();
  block_pending_ = false;
  u_.give_back(unit::pump_trace, block_.trace_out);
  u_.give_back(unit::wel, block_.wel_out);
}

// The last block; the well file's header with the largest count of the run
// (written as 0 with the first block, in the same ten columns); the
// flow-and-head boundary file.
void Pumping::finish_well_file() {
  take_back_files();
  const bool mf98 = st_.sw.im2k == 0;
  textio::TextBuffer header;
  textio::put_int(header, mxactw_, 10);
  textio::put_int(header, mf98 ? 40 : 0, 10);
  u_.overwrite_front(unit::wel, header.view());
  if (st_.sw.im2k == 1 && bflux_) write_fhb_file();
}

void put_well_record(textio::TextBuffer& b, bool mf98, std::int32_t lay, std::int32_t row, std::int32_t col, float rate,
                     const FString<8>& label, std::int32_t n) {
  textio::put_int(b, lay, 10);
  textio::put_int(b, row, 10);
  textio::put_int(b, col, 10);
  if (!mf98) textio::put_fixed(b, rate, false, 15, 2);
  else if (fits_f10_2(rate)) textio::put_fixed(b, rate, false, 10, 2);
  else b.append(wide_rate(rate).view());
  b += ' ';
  b.append(label.view());
  textio::put_int(b, n, 5);
  b += '\n';
}

void put_trace_record(textio::TextBuffer& b, std::int32_t n, std::int32_t lay, std::int32_t row, std::int32_t col,
                      float rate) {
  for (const std::int32_t v : {n, lay, row, col}) textio::put_int(b, v, 10);
  textio::put_fixed(b, rate, false, 15, 2);
  b += '\n';
}


// The flow-and-head boundary file of MODFLOW 2000: one time (0) and the flow
// of each boundary cell with a flux, read from unit 34 and applied for the
// whole simulation.
void Pumping::write_fhb_file() {
  const int fhb = unit::fhb;
  const BoundaryCells& b = m_.rimflux.boundary;
  u_.write(fhb, kWelHeader, 1, bflux_->mxbndx(), 0, 0, 0, 0, 0);
  u_.write(fhb, kFhbUnit, 34, 1.0f, -1);
  u_.write(fhb, kWelHeader, 0);
  u_.write(fhb, kFhbUnit, 34, 1.0f, -1);
  std::int32_t n = 0;
  for (std::int32_t i = 1; i <= b.mxbnd; ++i) {
    if (!bflux_->listed(i)) continue;
    if (!std::isfinite(bflux_->flux(i)))
      not_finite(u_, "a boundary flux", st_.nsp, b.bflay(i), b.bfrow(i), b.bfcol(i), bflux_->flux(i));
    u_.write(fhb, kFhbFlow, b.bflay(i), b.bfrow(i), b.bfcol(i), 0, bflux_->flux(i), kConFlux, ++n);
  }
}

}  // namespace varnock
