// PUMP for one stress period: the ground water of every CU structure goes to
// the wells of its parcels in the irrigation well file. A well's active
// capacity is its capacity times the share of the stress period's years in
// which it runs; a structure's water is spread over its parcels that can pump
// by weighted acreage and within a parcel by active capacity (or, with
// alloc_pump_max on, every well pumps the same fraction of its capacity and
// never more than it).
#include "wells/pumping.hpp"

#include <algorithm>
#include <tuple>

#include "textio/routines.hpp"

namespace varnock {

using textio::Format;
using textio::FString;
using textio::Units;

namespace {

const Format kCheckHeading{"(/,' SUBROUTINE PUMP')"};
const Format kCheckPeriod{"(' STRESS PERIOD ',I3)"};
const Format kNoGisHeading{
    "(/,' THERE WAS NO MATCHING ID IN GIS DATA FOR THIS CU ','STRUCTURE',/,'    #  CU STRUCTURE ID     GROUND-WATER "
    "DIVERSION (FT3/D)')"};
const Format kNoGisLine{"('  Pump 1303; Warning No GIS for ',I5,1X,A12,F12.2,'      OK if not in GW model Grid')"};
const Format kNoGisTotal{
    "(/,'  Pump 1312; TOTAL GW DIVERTED BUT NOT PUMPED BECAUSE',/,'       There was NO ID MATCH -',F12.2,' "
    "ft^3/day',F12.2,' af/yr',/,'       OK if not in GW model Grid. See *.chk for a list')"};
const Format kAllMatched{
    "(/,'  Pump;  ALL CU STRUCTURES HAD A MATCHING ID IN THE ','IRRIGATION WELL GIS DATA or 0 pumping')"};
const Format kCapacityHeading{
    "(/,' STRESS PERIOD',I3,/,' CALCULATED PUMPING EXCEEDS PUMPING CAPACITY FOR THE ','FOLLOWING STRUCTURES',/,' "
    "PUMPING IS NOT LIMITED BY THIS CAPACITY',' UNLESS CAPACITY IS ZERO',/,'    #  Lyr  Row  Col',' STRUCTURE    "
    "PARCEL      WELL','   CALC. PUMPING  CAPACITY        Delta',/,37X,'FT3/DAY      FT3/DAY')"};
const Format kInactiveRecord{"(2A12,3I5,E15.9,2I5)"};
const Format kNoActiveHeading{
    "(' Pump; Warning no active wells but pumping ','for the following:',/,/,'    # ID           Q ft^3/day   BegYr   "
    "EndYr',/,' ____ ____________ __________ _______ _______')"};
const Format kNoActiveLine{"(I5,1X,A12,F15.2,2I8)"};
const Format kOverCapacity{"(4I5,2X,2A12,I3,F15.2,20F13.2)"};
const Format kFyiOverCapacity{"(' Pump; FYI Pumping < Capacity',2X,2A12,I3,F15.2,F13.2)"};
const Format kNoCapacityRecord1{"(A12,I5,E15.8)"};
const Format kNoCapacityRead1{"(A12,I5,E15.0)"};
const Format kNoCapacityRecord2{"(A12,2I5,2E15.8)"};
const Format kNoCapacityRead2{"(A12,2I5,2E15.0)"};
const Format kStructureTrace{"(1X,A12,I4,2F12.0)"};

const Format kInactiveHeading1{
    "(/,' Pump; AGRICULTURAL WELLS THAT ARE LOCATED IN INACTIVE OR ','CONSTANT HEAD GRID CELLS',/,' See *.chk for a "
    "list',/,' STRESS PERIOD ',I4,/,' STRUCTURE   PARCEL    LAY  ROW  COL   CELL STATUS')"};
const Format kInactiveLine1{"(1X,2A12,I1,2I5,3X,' INACTIVE')"};
const Format kConstantHeadLine1{"(1X,2A12,I1,2I5,3X,' CONSTANT HEAD')"};
const Format kInactiveCount1{
    "(' THERE WERE ',I4,' AGRICULTURAL WELLS THAT FELL',' ON INACTIVE OR CONSTANT HEAD CELLS.',/,' See *.chk for a "
    "list (if any)')"};
const Format kInactiveHeading2{
    "(/,' AGRICULTURAL WELLS THAT ARE LOCATED IN INACTIVE OR ','CONSTANT HEAD GRID CELLS',/,' STRESS PERIOD ',I4,/,'   "
    " # STRUCTURE   PARCEL    LAY  ROW  COL   CELL STATUS')"};
const Format kInactiveLine2{"(1X,I5,2A12,I1,2I5,3X,' INACTIVE')"};
const Format kConstantHeadLine2{"(1X,I5,2A12,I1,2I5,3X,' CONSTANT HEAD')"};
const Format kInactiveCount2{
    "(/,'Pump; Warning THERE WERE ',I4,' AGRICULTURAL WELLS THAT FELL',' ON INACTIVE OR CONSTANT HEAD CELLS',/,'  May "
    "be OK if the cells are outside the GW model area.',' See *.chk for a listing')"};

const Format kNoCapacityHeading1{
    "(/,' STRUCTURES THAT HAVE NO PUMPING CAPACITY FOR STRESS ','PERIOD ',I4,/,'                 AMOUNT',/,' STRUCTURE  "
    "   NOT PUMPED')"};
const Format kNotPumpedP{"(1X,A12,2X,E15.9)"};
const Format kNotPumpedN{"(1X,A12,22X,E15.9)"};
const Format kNotPumpedPN{"(1X,A12,2X,E15.9,5X,E15.9)"};
const Format kNotPumpedTotal1{"(/,' TOTAL AMOUNT NOT PUMPED IN FT3/DAY ',E15.9)"};
const Format kNoCapacityHeading2{
    "(/,' STRUCTURES THAT HAVE NO PUMPING CAPACITY FOR STRESS ','PERIOD ',I4,/,'             SPRINKLER AMOUNT   NO "
    "SPRINKLER AMOUNT',/,' STRUCTURE     NOT PUMPED           NOT PUMPED')"};
const Format kNotPumpedTotal2{
    "(/,' TOTAL AMOUNT NOT PUMPED IN FT3/DAY',/,' SPRINKLER  ','   NO SPRINKLER       TOTAL',/,3E15.9)"};

// Whole numbers held as reals by the reader.
std::int32_t whole(float v) { return static_cast<std::int32_t>(v); }

// Share of the stress period's years (b..e) in which a well that starts in
// year y runs: none when it starts after them, all when it runs from the first.
float year_fraction(std::int32_t y, std::int32_t b, std::int32_t e) {
  if (y > e) return 0.0f;
  if (y <= b) return 1.0f;
  return static_cast<float>(e - y + 1) / static_cast<float>(e - b + 1);
}

}  // namespace

Pumping::Pumping(Units& u, const RunState& st, const InputModel& m, Averages& av) : u_(u), st_(st), m_(m), av_(av) {
  const IrrigationWells& w = m.wells.irr;
  const std::int32_t ndw = w.wdivid.extent(0), ndpa = w.parid.extent(0), nwell = w.wellrec.extent(1);
  r_.qaglay.resize(st.nsp, st.nlay);
  r_.nwlay.resize(st.nsp, st.nlay);
  r_.nagcell.resize(st.nsp);
  aflaysum_.resize(st.nlay);

  // Parcels follow their structures and wells their parcels in file order;
  // a structure's ranges come from the counts of the structures before it.
  first_parcel_.assign(static_cast<std::size_t>(ndw) + 1, 1);
  for (std::int32_t s = 1; s <= ndw; ++s)
    first_parcel_[static_cast<std::size_t>(s)] =
        std::min(first_parcel_[static_cast<std::size_t>(s - 1)] + std::max(whole(w.wdivrec(2, s)), 0), ndpa + 1);
  first_well_.assign(static_cast<std::size_t>(ndpa) + 1, 1);
  for (std::int32_t p = 1; p <= ndpa; ++p)
    first_well_[static_cast<std::size_t>(p)] =
        std::min(first_well_[static_cast<std::size_t>(p - 1)] + std::max(whole(w.parrec(2, p)), 0), nwell + 1);

  // Every equal pair, well-file structures in order and for each the CU
  // structures of its ID in order.
  const CuData& cu = m.cu;
  const IdGroups cu_of(cu.ndc, [&](std::int32_t j) { return cu.cuid(j); });
  for (std::int32_t s = 1; s <= ndw; ++s)
    for (const std::int32_t j : cu_of.find(w.wdivid(s))) pairs_.emplace_back(s, j);
  const IdIndex well_structure(ndw, [&](std::int32_t s) { return w.wdivid(s); });
  for (std::int32_t j = 1; j <= cu.ndc; ++j)
    if (well_structure.find(cu.cuid(j)) == 0) no_well_data_.push_back(j);

  cell_.resize(static_cast<std::size_t>(nwell) + 1);
  for (std::int32_t k = 1; k <= nwell; ++k) cell_[static_cast<std::size_t>(k)] = locate(k, whole(w.wellrec(1, k)));
  // The cells wells pump from, once each and in the order of the well list;
  // a well given in layer 0 pumps from layer 1 once it is reset.
  std::vector<std::pair<std::int64_t, std::int32_t>> keyed;
  for (std::int32_t k = 1; k <= nwell; ++k) {
    const WellCell& x = cell_[static_cast<std::size_t>(k)];
    if (x.row == 0 || x.col == 0) continue;
    const std::int64_t lay = std::max(x.lay, 1);
    keyed.emplace_back(((lay - 1) * st.nrow + (x.row - 1)) * st.ncol + (x.col - 1), k);
  }
  std::sort(keyed.begin(), keyed.end());
  slot_of_.assign(static_cast<std::size_t>(nwell) + 1, -1);
  for (std::size_t n = 0; n < keyed.size(); ++n) {
    const std::int32_t k = keyed[n].second;
    if (n == 0 || keyed[n].first != keyed[n - 1].first) {
      const WellCell& x = cell_[static_cast<std::size_t>(k)];
      slot_cell_.push_back({std::max(x.lay, 1), x.row, x.col, 0});
    }
    slot_of_[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(slot_cell_.size()) - 1;
  }
  slot_q_.assign(slot_cell_.size(), 0.0f);
  well_cap_.resize(nwell);
  parcel_cap_.resize(ndpa);
  pump_acres_.resize(2, ndw);
  strcap_.assign(static_cast<std::size_t>(ndw) + 1, 0.0);
  done_.assign(static_cast<std::size_t>(ndw) + 1, 0);
  can_spr_.assign(static_cast<std::size_t>(ndw) + 1, 0);
  can_nos_.assign(static_cast<std::size_t>(ndw) + 1, 0);
  if (st.sw.ibflx > 0) bflux_ = std::make_unique<BoundaryFlux>(u, st, m);
}

Pumping::WellCell Pumping::locate(std::int32_t w, std::int32_t lay) const {
  const IrrigationWells& iw = m_.wells.irr;
  const std::int32_t row = whole(iw.wellrec(2, w)), col = whole(iw.wellrec(3, w));
  // A well without a row or a column (logged by the reader) is off the grid:
  // no cell, no pumping. A layer of 0 has no cell until it is reset.
  if (row == 0 || col == 0 || lay == 0) return {lay, row, col, 0};
  return {lay, row, col, m_.grid.ibound(lay, row, col)};
}

float Pumping::cell_rate(std::int32_t lay, std::int32_t row, std::int32_t col) const {
  const auto at = std::lower_bound(slot_cell_.begin(), slot_cell_.end(), WellCell{lay, row, col, 0},
                                   [](const WellCell& a, const WellCell& b) {
                                     return std::tie(a.lay, a.row, a.col) < std::tie(b.lay, b.row, b.col);
                                   });
  if (at == slot_cell_.end() || at->lay != lay || at->row != row || at->col != col) return 0.0f;
  return slot_q_[static_cast<std::size_t>(at - slot_cell_.begin())];
}

void Pumping::run(std::int32_t isp) {
  u_.write(unit::check, kCheckHeading);
  u_.write(unit::check, kCheckPeriod, isp);
  no_well_data(isp);
  std::fill(slot_q_.begin(), slot_q_.end(), 0.0f);
  u_.write(unit::check, kCapacityHeading, isp);
  inactive_count_ = 0;
  no_capacity_count_ = 0;
  over_count_ = 0;
  u_.rewind(unit::inactive_wells_scratch);
  u_.rewind(unit::no_capacity_scratch);
  if (isp == 1) {
    aflaysum_.fill(0.0f);
    mi_af_pump_ = mi_af_rech_ = 0.0f;
  }
  if (st_.sw.ipmp == 1) {
    allocate_standard(isp);
    summary_standard(isp);
  } else if (st_.sw.ipmp == 2) {
    allocate_sprinkler(isp);
    summary_sprinkler(isp);
  }
  if (st_.sw.ipmp == 1 || st_.sw.ipmp == 2) {
    inactive_wells_report(isp);
    no_capacity_report(isp);
  }
  if (bflux_) bflux_->run(isp);
  well_records(isp);
  if (isp == st_.nsp) finish_well_file();
}

// CU structures whose ID the well file does not list: their ground water is not pumped.
void Pumping::no_well_data(std::int32_t isp) {
  const CuData& cu = m_.cu;
  std::int32_t n = 0;
  float sum = 0.0f;
  for (const std::int32_t j : no_well_data_) {
    const float gw = av_.avgcu(avg::gwdv, isp, j);
    if (!(gw > 0.001f)) continue;
    if (n == 0) u_.write(unit::check, kNoGisHeading);
    ++n;
    u_.write(unit::check, kNoGisLine, n, cu.cuid(j), gw);
    sum += gw;
  }
  if (n > 0) {
    for (const int to : {unit::check, unit::log}) u_.write(to, kNoGisTotal, sum, sum * DAYSYR / kAcreFt);
  } else {
    u_.write(unit::check, kAllMatched);
  }
}

void Pumping::capacity(std::int32_t isp, std::int32_t s) {
  // A structure listed by two CU structures keeps the capacities of its first match.
  if (done_[static_cast<std::size_t>(s)] == isp) return;
  done_[static_cast<std::size_t>(s)] = isp;
  const IrrigationWells& iw = m_.wells.irr;
  const std::int32_t b = st_.ctl.sptab(1, isp), e = st_.ctl.sptab(2, isp);
  double strcap = 0.0;
  float acres_spr = 0.0f, acres_nos = 0.0f, acres_all = 0.0f;
  bool spr = false, nos = false;
  for (std::int32_t p = first_parcel_[static_cast<std::size_t>(s - 1)]; p < first_parcel_[static_cast<std::size_t>(s)];
       ++p) {
    const bool sprinkler = whole(iw.parrec(6, p)) == 1;
    float cap = 0.0f;
    for (std::int32_t w = first_well_[static_cast<std::size_t>(p - 1)]; w < first_well_[static_cast<std::size_t>(p)];
         ++w) {
      WellCell& x = cell_[static_cast<std::size_t>(w)];
      if (st_.sw.ipmp == 1 && x.lay == 0) {
        u_.print(unit::log, " Pump; warning well ", w, " Parcel ", whole(iw.parrec(1, p)), " is assigned to layer 0.",
                 " Reset to layer 1");
        x = locate(w, 1);
      }
      float k = 0.0f;
      if (x.ibound < 1) {
        // The capacity and year fields are not read back; they are kept to
        // values their fields hold, so that the record always reads.
        const std::int32_t year = whole(iw.wellrec(5, w));
        u_.write(unit::inactive_wells_scratch, kInactiveRecord, iw.wdivid(s), iw.parid(p), x.lay, x.row, x.col,
                 std::max(iw.wellrec(4, w), 0.0f), year >= 0 && year <= 99999 ? year : 0, x.ibound == 0 ? 0 : -1);
        ++inactive_count_;
      } else {
        k = year_fraction(whole(iw.wellrec(5, w)), b, e) * iw.wellrec(4, w);
        cap += k;
        strcap += k;
      }
      well_cap_(w) = k;
      if (k > 0.0f) (sprinkler ? spr : nos) = true;
    }
    parcel_cap_(p) = cap;
    if (cap != 0.0f) {
      acres_all += iw.parrec(4, p);
      (sprinkler ? acres_spr : acres_nos) += iw.parrec(4, p);
    }
  }
  strcap_[static_cast<std::size_t>(s)] = strcap;
  can_spr_[static_cast<std::size_t>(s)] = spr;
  can_nos_[static_cast<std::size_t>(s)] = nos;
  if (st_.sw.ipmp == 1) {
    pump_acres_(1, s) = acres_all;
    pump_acres_(2, s) = 0.0f;
  } else {
    pump_acres_(1, s) = acres_spr;
    pump_acres_(2, s) = acres_nos;
  }
}

void Pumping::pump_well(std::int32_t isp, std::int32_t w, float q) {
  const WellCell& x = cell_[static_cast<std::size_t>(w)];
  slot_q_[static_cast<std::size_t>(slot_of_[static_cast<std::size_t>(w)])] += q;
  r_.qaglay(isp, x.lay) += q;
  r_.nwlay(isp, x.lay) += 1;
}

// The wells of parcel p that pump: active capacity k other than 0 on an
// active cell. `pump(w, k, n)` gets each with its number n within the parcel.
template <class Pump>
void Pumping::pumping_wells(std::int32_t p, Pump&& pump) const {
  const std::int32_t w0 = first_well_[static_cast<std::size_t>(p - 1)];
  for (std::int32_t w = w0; w < first_well_[static_cast<std::size_t>(p)]; ++w) {
    const float k = well_cap_(w);
    if (k != 0.0f && cell_[static_cast<std::size_t>(w)].ibound > 0) pump(w, k, w - w0 + 1);
  }
}

// The rate of a well of active capacity k. Standard: the parcel's share a of
// the amount, spread within the parcel (capacity c) by capacity. With
// alloc_pump_max on: the same fraction of every well's capacity, the
// structure's ground water g over its capacity, at most all of it.
float Pumping::well_rate(float k, float amount, float a, float c, float g, double strcap) const {
  if (st_.sw.alloc_pump_max == 0) return c != 0.0f ? -amount * (k * a / c) : 0.0f;
  const double fraction = strcap > 0.0 ? std::min(1.0, static_cast<double>(g) / strcap) : 0.0;
  return static_cast<float>(-static_cast<double>(k) * fraction);
}

void Pumping::allocate_standard(std::int32_t isp) {
  const IrrigationWells& iw = m_.wells.irr;
  const std::int32_t b = st_.ctl.sptab(1, isp), e = st_.ctl.sptab(2, isp);
  std::int32_t no_active = 0;
  for (const auto& [s, j] : pairs_) {
    capacity(isp, s);
    const float gw = av_.avgcu(avg::gwdv, isp, j);
    if (!can_spr_[static_cast<std::size_t>(s)] && !can_nos_[static_cast<std::size_t>(s)] && gw > 0.001f) {
      if (no_active == 0)
        for (const int to : {unit::check, unit::log}) u_.write(to, kNoActiveHeading);
      ++no_active;
      for (const int to : {unit::log, unit::check}) u_.write(to, kNoActiveLine, no_active, iw.wdivid(s), gw, b, e);
    }
  }

  for (const auto& [s, j] : pairs_) {
    const float g = av_.avgcu(avg::gwsp, isp, j) + av_.avgcu(avg::gwns, isp, j);
    const double strcap = strcap_[static_cast<std::size_t>(s)];
    const std::int32_t p0 = first_parcel_[static_cast<std::size_t>(s - 1)], p1 = first_parcel_[static_cast<std::size_t>(s)];
    if (p0 == p1 || (!can_spr_[static_cast<std::size_t>(s)] && !can_nos_[static_cast<std::size_t>(s)])) {
      u_.write(unit::no_capacity_scratch, kNoCapacityRecord1, iw.wdivid(s), 0, g);
      ++no_capacity_count_;
    } else {
      const float acres = pump_acres_(1, s);
      for (std::int32_t p = p0; p < p1; ++p) {
        const float a = acres != 0.0f ? iw.parrec(4, p) / acres : 0.0f;
        const float c = parcel_cap_(p);
        pumping_wells(p, [&](std::int32_t w, float k, std::int32_t n) {
          const float q = well_rate(k, g, a, c, g, strcap);
          pump_well(isp, w, q);
          if (q < -k) {
            ++over_count_;
            const WellCell& x = cell_[static_cast<std::size_t>(w)];
            u_.write(unit::check, kOverCapacity, over_count_, x.lay, x.row, x.col, iw.wdivid(s), iw.parid(p), n, q,
                     -k, q + k);
          }
        });
      }
    }
    u_.write(unit::structure_trace, kStructureTrace, iw.wdivid(s), isp, g, strcap);
  }
}

void Pumping::allocate_sprinkler(std::int32_t isp) {
  const IrrigationWells& iw = m_.wells.irr;
  for (const auto& [s, j] : pairs_) {
    capacity(isp, s);
    // The ground water goes to the wells that can pump it.
    const bool spr = can_spr_[static_cast<std::size_t>(s)], nos = can_nos_[static_cast<std::size_t>(s)];
    float& v8 = av_.avgcu(avg::gwsp, isp, j);
    float& v9 = av_.avgcu(avg::gwns, isp, j);
    if (spr && !nos) {
      v8 += v9;
      v9 = 0.0f;
    } else if (nos && !spr) {
      v9 += v8;
      v8 = 0.0f;
    }
  }

  std::size_t next = 0;  // the next matched pair
  for (std::int32_t s = 1; s <= iw.wdivid.extent(0); ++s) {
    const std::int32_t p0 = first_parcel_[static_cast<std::size_t>(s - 1)], p1 = first_parcel_[static_cast<std::size_t>(s)];
    const bool spr = can_spr_[static_cast<std::size_t>(s)] && done_[static_cast<std::size_t>(s)] == isp;
    const bool nos = can_nos_[static_cast<std::size_t>(s)] && done_[static_cast<std::size_t>(s)] == isp;
    const double strcap = done_[static_cast<std::size_t>(s)] == isp ? strcap_[static_cast<std::size_t>(s)] : 0.0;
    float amount = 0.0f;  // the ground water of the structure, for its trace
    for (; next < pairs_.size() && pairs_[next].first == s; ++next) {
      const std::int32_t j = pairs_[next].second;
      const float sp = av_.avgcu(avg::gwsp, isp, j), ns = av_.avgcu(avg::gwns, isp, j);
      const float g = sp + ns;
      amount += g;
      for (std::int32_t p = p0; p < p1; ++p) {
        const bool sprinkler = whole(iw.parrec(6, p)) == 1;
        const float acres = pump_acres_(sprinkler ? 1 : 2, s);
        const float a = acres != 0.0f ? iw.parrec(4, p) / acres : 0.0f;
        const float part = sprinkler ? sp : ns;
        const float c = parcel_cap_(p);
        // With alloc_pump_max on both amounts go together, never more than the wells' capacity.
        pumping_wells(p, [&](std::int32_t w, float k, std::int32_t n) {
          const float q = well_rate(k, part, a, c, g, strcap);
          pump_well(isp, w, q);
          if (q < -k) u_.write(unit::check, kFyiOverCapacity, iw.wdivid(s), iw.parid(p), n, q, -k);
        });
      }
      if (p0 == p1) {
        u_.write(unit::no_capacity_scratch, kNoCapacityRecord2, iw.wdivid(s), 0, 0, sp, ns);
        ++no_capacity_count_;
      } else if (!(spr && nos)) {
        u_.write(unit::no_capacity_scratch, kNoCapacityRecord2, iw.wdivid(s), spr ? 1 : 0, nos ? 1 : 0, sp, ns);
        ++no_capacity_count_;
      }
    }
    u_.write(unit::structure_trace, kStructureTrace, iw.wdivid(s), isp, amount, strcap);
  }
}

void Pumping::inactive_wells_report(std::int32_t isp) {
  const int scratch = unit::inactive_wells_scratch;
  const bool standard = st_.sw.ipmp == 1;
  if (inactive_count_ > 0) {
    u_.write(unit::check, standard ? kInactiveHeading1 : kInactiveHeading2, isp);
    u_.rewind(scratch);
    for (std::int32_t n = 1; n <= inactive_count_; ++n) {
      FString<12> sid, pid;
      std::int32_t lay = 0, row = 0, col = 0, year = 0, state = 0;
      float cap = 0.0f;
      u_.read_checked(scratch, kInactiveRecord, sid, pid, lay, row, col, cap, year, state);
      if (standard)
        u_.write(unit::check, state == 0 ? kInactiveLine1 : kConstantHeadLine1, sid, pid, lay, row, col);
      else
        u_.write(unit::check, state == 0 ? kInactiveLine2 : kConstantHeadLine2, n, sid, pid, lay, row, col);
    }
  }
  if (standard) {
    for (const int to : {unit::check, unit::log}) u_.write(to, kInactiveCount1, inactive_count_);
  } else if (inactive_count_ > 0) {
    for (const int to : {unit::check, unit::log}) u_.write(to, kInactiveCount2, inactive_count_);
  }
}

void Pumping::no_capacity_report(std::int32_t isp) {
  if (no_capacity_count_ == 0) return;
  const int scratch = unit::no_capacity_scratch;
  u_.rewind(scratch);
  if (st_.sw.ipmp == 1) {
    u_.write(unit::check, kNoCapacityHeading1, isp);
    float total = 0.0f;
    for (std::int32_t n = 0; n < no_capacity_count_; ++n) {
      FString<12> id;
      std::int32_t flag = 0;
      float amount = 0.0f;
      u_.read_checked(scratch, kNoCapacityRead1, id, flag, amount);
      if (flag == 0) total += amount;
      if (amount > 0.0f) u_.write(unit::check, kNotPumpedP, id, amount);
    }
    u_.write(unit::check, kNotPumpedTotal1, total);
    if (total > 0.1f) u_.write(unit::log, kNotPumpedTotal1, total);
  } else {
    u_.write(unit::check, kNoCapacityHeading2, isp);
    float total_p = 0.0f, total_n = 0.0f;
    for (std::int32_t n = 0; n < no_capacity_count_; ++n) {
      FString<12> id;
      std::int32_t fs = 0, fn = 0;
      float p = 0.0f, q = 0.0f;
      u_.read_checked(scratch, kNoCapacityRead2, id, fs, fn, p, q);
      if (fs == 0 && fn == 0) {
        total_p += p;
        total_n += q;
        if (p > 0.0f && q > 0.0f) u_.write(unit::check, kNotPumpedPN, id, p, q);
        else if (p > 0.0f) u_.write(unit::check, kNotPumpedP, id, p);
        else if (q > 0.0f) u_.write(unit::check, kNotPumpedN, id, q);
      } else if (fs == 0) {
        total_p += p;
        if (p > 0.0f) u_.write(unit::check, kNotPumpedP, id, p);
      } else {
        total_n += q;
        if (q > 0.0f) u_.write(unit::check, kNotPumpedN, id, q);
      }
    }
    u_.write(unit::check, kNotPumpedTotal2, total_p, total_n, total_p + total_n);
  }
  u_.rewind(scratch);
}

}  // namespace varnock
