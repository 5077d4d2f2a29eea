// RECHARGE for one stress period. Every source volume (ft3/day) is spread
// over the cells of its overlay feature in proportion to size x factor:
//   W = sum of size x factor over the active cells (or the feature's own
//       total with no_alloc_rech = 1, so the share of inactive and
//       constant-head cells is lost),
//   q = size x V x factor / W x RCHFAC(row, column) per active cell,
// and q / DELR / DELC is added to the source's array.
#include "recharge/recharge.hpp"

#include <algorithm>
#include <string_view>

#include "recharge/precipitation_recharge.hpp"
#include "stage/feature_cells.hpp"
#include "stage/finite_values.hpp"
#include "textio/routines.hpp"
#include "textio/stop.hpp"

namespace varnock {

using textio::Format;
using textio::FString;
using textio::kScreen;
using textio::Units;

namespace {

// Heading written to the check unit at the start of every stress period, before any of the
// listings below.
const Format kCheckHeading{"(/,' SUBROUTINE RECHARGE',/)"};
const Format kNoCanalHeading{
    "(' THERE WAS NO MATCHING ID IN GIS DATA FOR CU STRUCTURE',/,' CANAL LEAKAGE DATA',/,' CU STRUCTURE ID   CANAL "
    "LEAKAGE (FT3/D)')"};
const Format kNoCanalLine{"(1X,A12,F12.2)"};
const Format kNoCanalTotal{"(/,'----- TOTAL ',F12.2,/)"};
const Format kCanalCellsHeading{
    "('THE FOLLOWING CANAL REACHES FALL ON INACTIVE OR',' CONSTANT HEAD GRID CELLS',/,' OK recharge was distributed to "
    "active cells (NOW OVERIDDEN)',' STRUCTURE ID   REACH NO.  LAYER   ROW   COLUMN      TYPE')"};
const Format kCellInactive{"(1X,A12,I8,I9,2I8,5X,'INACTIVE')"};
const Format kCellConstantHead{"(1X,A12,I8,I9,2I8,3X,'CONSTANT HEAD')"};
const Format kNoCanalCells{
    "(/,' THERE WERE NO CANAL REACHES THAT FELL ON INACTIVE OR',' CONSTANT HEAD CELLS',/)"};
const Format kCanalCells{
    "(/,' THERE WERE ',I4,' CANAL REACHES THAT FELL ON INACTIVE',' OR CONSTANT HEAD CELLS.',/,' OK recharge was "
    "distributed to active cells',/)"};
const Format kNoLandRecord{"(A12,3F15.2)"};
const Format kNoLandHeading{
    "(' THERE WAS NO MATCHING ID IN GIS DATA FOR THE FOLLOWING CU',' STRUCTURES',/,' VALUES IN "
    "FT3/D',/,18X,'RECHARGE FROM  RECHARGE FROM    RECHARGE FROM',/,' CU STRUCTURE ID    EXCESS SW      EXCESS GW    "
    "','CANAL W/NO GIS DATA')"};
const Format kNoLandLine{"(1X,A12,3F15.2)"};
const Format kNoLandTotals{"(/,'----- TOTALS',1X,3F15.2,/)"};
const Format kLandCellsHeading{
    "('THE FOLLOWING IRRIGATED LANDS FALL ON INACTIVE OR',' CONSTANT HEAD GRID CELLS',/,' OK recharge was distributed "
    "to active cells',/,' STRUCTURE ID   REACH NO.  LAYER   ROW   COLUMN      TYPE')"};
const Format kParcelNoStructure{"(A20)"};
const Format kNoLandCells{"(/,' THERE WERE NO IRRIGATED LAND THAT FELL ON',' INACTIVE OR CONSTANT HEAD CELLS',/)"};
const Format kLandCells{
    "(/,' THERE WERE ',I8,' IRRIGATED LAND THAT FELL',' ON INACTIVE OR CONSTANT HEAD CELLS',/,' OK recharge was "
    "distributed to active cells')"};

// Rim zones without rim inflow data (checked at the last stress period).
const Format kRimMissingHeading{
    "(/,' RECHARGE; THE FOLLOWING GIS RIM INFLOW ZONES HAVE NO MATCHING ID',' IN THE RIM INFLOW RECHARGE DATA',/,' "
    "This is OK if a GIS zone was treated as a Stream.',/,' Compare the RIM INFLOW RECHARGE TOTAL of the *.out file',' "
    "with the RIM INFLOW of each stress period.',/,'    #  GIS RIM INFLOW ID')"};
const Format kRimMissingLine{"(I5,1X,A20)"};
const Format kRimNoneMissing{
    "(/,' THERE WERE NO MISSING IDS IN RIM INFLOW RECHARGE DATA',/,' This warning is OK if a GIS zone was treated as a "
    "Stream',/,' e.g. rim inflow zones 3, 8, 11, 14, 19, 22 and 27 of a model',' were converted to streams')"};
const Format kRimMissing{
    "(/,' THERE WERE ',I3,' MISSING IDS IN RIM INFLOW RECHARGE DATA',/,' OK if the rim inflow areas were converted to "
    "streams')"};
const Format kRimPossible{"(/,'Possible IDs follow:',/,/)"};
const Format kRimCellsHeading{
    "(/,' THE FOLLOWING RIM INFLOW AREAS FALL ON INACTIVE OR',' CONSTANT HEAD GRID CELLS',/,' RIM INFLOW "
    "ID',10X,'REACH NO.  LAYER   ROW   COLUMN','      TYPE    #')"};
const Format kRimInactive{"(1X,A20,I8,I9,2I8,5X,I5,'INACTIVE')"};
const Format kRimConstantHead{"(1X,A20,I8,I9,2I8,3X,I5,'CONSTANT HEAD')"};
const Format kNoRimCells{"(/,' THERE WERE NO RIM INFLOW THAT FELL ON',' INACTIVE OR CONSTANT HEAD CELLS',/)"};
const Format kRimCells{
    "(/,' THERE WERE ',I4,' RIM INFLOW THAT FELL ON INACTIVE',' OR CONSTANT HEAD CELLS.',/,' OK if the rim inflow "
    "areas were converted to streams.')"};
// A rim inflow ID that the control file's factor table does not list.
const Format kRimNoFactor{
    "(' Recharge; RIM INFLOW ID ',A20,' HAS NO RECHARGE FACTOR IN THE',' CONTROL FILE, FACTOR 1.0 IS USED')"};

// Heading of a single-period run, whose volumes are per year; summary() uses kSummaryMonth for
// every run with more than one stress period.
const Format kSummaryYear{
    "(/,'     STRESS PERIOD ',I4,/,'     VOLUMETRIC RECHARGE',16X,' CUBIC FEET PER DAY     ACRE-FT/YR     STR PER')"};
const Format kSummaryMonth{
    "(/,'     STRESS PERIOD ',I4,/,'     VOLUMETRIC RECHARGE',16X,' CUBIC FEET PER DAY     ACRE-FT/MON    STR PER')"};
const Format kSummaryRows{
    "('     CANAL AND DITCH LEAKAGE                 ',2F15.2,I10,/,'     DEEP PERCOLATION - SURFACE WATER        "
    "',2F15.2,I10,/,'     DEEP PERCOLATION - GROUND WATER         ',2F15.2,I10,/,'     CANAL LEAKAGE WITH NO GIS "
    "DATA          ',2F15.2,I10,/,'     RIM INFLOW                              ',2F15.2,I10,/,'     PRECIPITATION   "
    "                        ',2F15.2,I10,/,'     SURFACE WATER RETURN TO GROUND WATER    ',2F15.2,I10,/,45X,' "
    "---------------   ------------',/,'     TOTAL VOLUMETRIC RECHARGE               ',2F15.2,I10,/)"};
// Used both for a twelve-period block (start max(isp - 11, 1), so isp 24 prints 13 to 24) and for
// the whole-run average from 1 to the last period.
const Format kRangeHeader{
    "(/,'     STRESS PERIOD ',I4,' to ',I4,/,'     VOLUMETRIC RECHARGE','                         ACRE-FT/MON   STR "
    "PER')"};
const Format kRangeRows{
    "('     CANAL AND DITCH LEAKAGE                 ',F15.2,I10,/,'     DEEP PERCOLATION - SURFACE WATER        "
    "',F15.2,I10,/,'     DEEP PERCOLATION - GROUND WATER         ',F15.2,I10,/,'     CANAL LEAKAGE WITH NO GIS DATA  "
    "        ',F15.2,I10,/,'     RIM INFLOW                              ',F15.2,I10,/,'     PRECIPITATION           "
    "                ',F15.2,I10,/,'     SURFACE WATER RETURN TO GROUND WATER    ',F15.2,I10,/,'                      "
    "                       ','---------------   -------',/,'     TOTAL VOLUMETRIC RECHARGE               "
    "',F15.2,I10,/)"};
const Format kAnnualHeader{"(/,' ',60('_'),/,' Recharge; Average Annual Summary for',I5,' years')"};

}  // namespace

// All eight arrays get the same shape, so run() can add them cell by cell through their flat data.
void RechargeArrays::resize(std::int32_t nrow, std::int32_t ncol) {
  for (Array2<float>* a : {&rchcan, &rchdps, &rchdpg, &rchngs, &rchrim, &rchppt, &rchs2g, &rech}) a->resize(nrow, ncol);
}

// Needed at the start of each stress period because place() and the precipitation readers add into
// the arrays rather than assign.
void RechargeArrays::clear() {
  for (Array2<float>* a : {&rchcan, &rchdps, &rchdpg, &rchngs, &rchrim, &rchppt, &rchs2g, &rech}) a->fill(0.0f);
}

// Built once: each ID look-up is made here so that every stress period only calls find(), which
// returns 0 for an ID that is absent.
Recharge::Recharge(Units& u, const RunState& st, const InputModel& m, const Averages& av)
    : u_(u), st_(st), m_(m), av_(av) {
  a_.resize(st.nrow, st.ncol);
  const CuData& cu = m.cu;
  const Overlays& ov = m.overlays;
  // A table is as long as both its IDs and its values.
  const auto rows = [](std::size_t ids, std::int32_t values) {
    // Negative value counts become 0; for example, 5 IDs with a table of 3 columns give 3 rows, so
    // no lookup reaches past either side.
    return static_cast<std::int32_t>(std::min<std::size_t>(ids, static_cast<std::size_t>(std::max(values, 0))));
  };
  const auto& ctl = st.ctl;
  cu_first_ = IdIndex(cu.ndc, [&](std::int32_t k) { return cu.cuid(k); });
  // rfacid is a 0-based vector while table rows are 1-based, hence k - 1; the same holds for
  // rfrimid below.
  rfac_first_ = IdIndex(rows(ctl.rfacid.size(), ctl.rfacs.extent(1)),
                        [&](std::int32_t k) { return ctl.rfacid[static_cast<std::size_t>(k - 1)]; });
  canal_first_ = IdIndex(ov.canid.extent(0), [&](std::int32_t i) { return ov.canid(i); });
  parcel_first_ = IdIndex(ov.irlid.extent(0), [&](std::int32_t i) { return ov.irlid(i); });
  rim_data_first_ = IdIndex(m.rimflux.rim.rimid.extent(0), [&](std::int32_t j) { return m.rimflux.rim.rimid(j); });
  rim_factor_first_ = IdIndex(rows(ctl.rfrimid.size(), ctl.rimfac.extent(0)),
                              [&](std::int32_t k) { return ctl.rfrimid[static_cast<std::size_t>(k - 1)]; });
  const SwReturns& r = m.rimflux.returns;
  // Groups surface-water return stations by their structure ID, so parcels() can sum all stations
  // of one structure.
  sw_stations_ = IdGroups(r.nswst, [&](std::int32_t s) { return r.swstid(s); });
}

// Looks the structure's ID up in the factor table; column j of rfacs holds the four factors in
// rows 1 to 4, used as [0] canals, [1] excess SW and SW returns, [2] excess GW, [3] no-canal
// leakage.
std::array<float, 4> Recharge::structure_factors(std::int32_t k) const {
  const std::int32_t j = rfac_first_.find(m_.cu.cuid(k));
  // 0 means the ID is not in the control file's table, so every volume is kept whole.
  if (j == 0) return {1.0f, 1.0f, 1.0f, 1.0f};
  const auto& f = st_.ctl.rfacs;
  return {f(1, j), f(2, j), f(3, j), f(4, j)};
}

void Recharge::run(std::int32_t isp) {
  u_.print(kScreen, "%%%%%%%% ZOR debug Recharge, SP:", isp);
  u_.write(unit::check, kCheckHeading);
  // isp 12 gives 0 and isp 13 gives 1; the value only chooses the day count passed to summary().
  std::int32_t month = isp % 12;
  const float month_days = textio::daysmon(month);
  a_.clear();
  t_ = RechargeTotals{};

  // Order matters: no_canal() writes the heading that canals() lists under in period 1, no_land()
  // writes the one parcels() lists under, and summary() needs every total set by the steps before
  // it.
  no_canal(isp);
  canals(isp);
  no_land(isp);
  parcels(isp);
  rim(isp);
  precipitation(isp);
  summary(isp, month_days);

  // rech is rebuilt from the seven source arrays after summary(), which only reads the totals; the
  // flat loop relies on all eight arrays sharing one shape.
  const std::size_t cells = a_.rech.size();
  float* rech = a_.rech.data();
  const float *can = a_.rchcan.data(), *dps = a_.rchdps.data(), *dpg = a_.rchdpg.data(), *ngs = a_.rchngs.data(),
              *rim = a_.rchrim.data(), *ppt = a_.rchppt.data(), *s2g = a_.rchs2g.data();
  for (std::size_t c = 0; c < cells; ++c) rech[c] = can[c] + dps[c] + dpg[c] + ngs[c] + rim[c] + ppt[c] + s2g[c];
  for (const auto& [arr, name] : {std::pair{&a_.rchcan, "RCHCAN"}, {&a_.rchdps, "RCHDPS"}, {&a_.rchdpg, "RCHDPG"},
                                   {&a_.rchngs, "RCHNGS"}, {&a_.rchrim, "RCHRIM"}, {&a_.rchppt, "RCHPPT"},
                                   {&a_.rech, "the recharge array"}})
    require_finite(u_, *arr, name, isp);
  // The worker and buffers are members, so the helper thread and its text buffers are reused
  // across stress periods.
  write_recharge_files(u_, st_, isp, a_, &worker_, &buffers_);
}

// Structures whose canal leakage has no canal record.
void Recharge::no_canal(std::int32_t isp) {
  u_.write(unit::check, kNoCanalHeading);
  float total = 0.0f;
  // Loops over every structure whose ID has no canal in the overlay; these losses are only
  // reported, and nothing is placed in a cell.
  for (std::int32_t k = 1; k <= m_.cu.ndc; ++k) {
    if (canal_first_.find(m_.cu.cuid(k)) != 0) continue;
    const float loss = av_.avgcu(avg::loss, isp, k);
    total += loss;
    // Every loss enters the total, but only losses above 0.001 ft3/day get their own line, so the
    // total can exceed the sum of the printed lines.
    if (loss > 0.001f) u_.write(unit::check, kNoCanalLine, m_.cu.cuid(k), loss);
  }
  u_.write(unit::check, kNoCanalTotal, total);
  // Only stress period 1 lists off-grid cells, so the heading for canals() is written only then.
  if (isp == 1) u_.write(unit::check, kCanalCellsHeading);
  u_.print(kScreen, "%%%%%%%% ZOR debug Recharge, SP:", isp);
  u_.print(kScreen, "%%Top of Canal loop line 225");
  u_.print(kScreen, "%%Num canals, Num CU struc =", m_.overlays.canid.extent(0), m_.cu.ndc);
}

void Recharge::canals(std::int32_t isp) {
  const Overlays& ov = m_.overlays;
  const Grid& g = m_.grid;
  const bool listing = isp == 1;
  std::int32_t off_cells = 0;
  for (std::int32_t i = 1; i <= ov.canid.extent(0); ++i) {
    // Joins the canal to the first structure with the same ID; a canal with no structure gets no
    // recharge and no listing.
    const std::int32_t k = cu_first_.find(ov.canid(i));
    if (k == 0) continue;
    // Canal volume is the structure's canal factor times its stress-period average loss.
    const float v = structure_factors(k)[0] * av_.avgcu(avg::loss, isp, k);
    const auto n = static_cast<std::int32_t>(ov.cantot(2, i));
    float w = 0.0f;
    // First pass: the first callback adds size x factor for each active cell; the second fires for
    // each inactive or constant-head cell with its reach number c and IBOUND ib.
    walk_feature(
        g.ibound, ov.cancel, i, n, [&](const FeatureCell& x) { w += x.size * x.factor; },
        [&](const FeatureCell& x, std::int32_t c, std::int32_t ib) {
          // The count covers every stress period, but write_count() uses it only in period 1.
          ++off_cells;
          if (listing)
            u_.write(unit::check, ib == 0 ? kCellInactive : kCellConstantHead, ov.canid(i), c, x.lay, x.row, x.col);
        });
    // With the override, the weight is the feature's stored total, so the share of off-grid cells
    // is lost; for cells sized 1 and 1 with factor 1, one inactive, w is 1 and the active cell
    // gets all of V, whereas a stored total of 2 gives it half.
    if (st_.sw.no_alloc_rech == 1) w = ov.cantot(4, i);
    spread(ov.cancel, i, n, w, v, t_.can, a_.rchcan);
  }
  // Writes to check and log units, choosing the no-cells or the count message by whether off_cells
  // is 0.
  if (listing) write_count(u_, {unit::check, unit::log}, off_cells, kNoCanalCells, kCanalCells);
}

void Recharge::spread(const Array3<float>& cel, std::int32_t i, std::int32_t n, float w, float v, float& total,
                      Array2<float>& arr) {
  const Grid& g = m_.grid;
  spread_feature(g.ibound, cel, i, n, [&](const FeatureCell& x) {
    // RCHFAC multiplies the share after weighting, so the source's total includes the grid factor;
    // for example, V 1000, size 1, factor 1, w 4 and RCHFAC 0.5 give q 125.
    const float q = share_of(x, v, w) * g.rchfac(x.row, x.col);
    total += q;
    place(arr, x.row, x.col, q);
  });
}

// Structures without irrigated land: listed through the scratch unit, their
// volumes are not placed.
void Recharge::no_land(std::int32_t isp) {
  const int scratch = unit::no_land_scratch;
  // Rewound before writing so that each period's records replace the previous period's ones.
  u_.rewind(scratch);
  float sw = 0.0f, gw = 0.0f, nogis = 0.0f;
  std::int32_t count = 0;
  for (std::int32_t k = 1; k <= m_.cu.ndc; ++k) {
    if (parcel_first_.find(m_.cu.cuid(k)) != 0) continue;
    const float a = av_.avgcu(avg::swrf, isp, k), b = av_.avgcu(avg::gwrf, isp, k), c = av_.avgcu(avg::nogis, isp, k);
    // First pass writes each record to scratch while summing, because the heading is only written
    // when count is known to be nonzero.
    u_.write(scratch, kNoLandRecord, m_.cu.cuid(k), a, b, c);
    sw += a;
    gw += b;
    nogis += c;
    ++count;
  }
  const std::array<int, 2> both{unit::check, unit::log};
  if (count > 0) {
    for (const int to : both) u_.write(to, kNoLandHeading);
    // Second pass reads the records back in the same format and echoes each to check and log, so
    // the listed values are those rounded by the format.
    u_.rewind(scratch);
    for (std::int32_t n = 0; n < count; ++n) {
      FString<12> id;
      float a = 0.0f, b = 0.0f, c = 0.0f;
      u_.read_checked(scratch, kNoLandRecord, id, a, b, c);
      for (const int to : both) u_.write(to, kNoLandLine, id, a, b, c);
    }
    for (const int to : both) u_.write(to, kNoLandTotals, sw, gw, nogis);
  }
  if (isp == 1)
    for (const int to : both) u_.write(to, kLandCellsHeading);
  u_.print(kScreen, "%%%%%%%% ZOR debug Recharge, SP:", isp);
  u_.print(kScreen, "%%Top of Deep percolation portion line 464");
  u_.print(kScreen, "%%Num diversions, Num CU struc =", m_.overlays.irlid.extent(0), m_.cu.ndc);
}

// Deep percolation of excess surface water and groundwater, surface-water
// returns to groundwater and canal leakage without a canal, over each parcel.
void Recharge::parcels(std::int32_t isp) {
  const Overlays& ov = m_.overlays;
  const Grid& g = m_.grid;
  const Switches& s = st_.sw;
  const bool listing = isp == 1;
  std::int32_t off_cells = 0;
  for (std::int32_t i = 1; i <= ov.irlid.extent(0); ++i) {
    const std::int32_t k = cu_first_.find(ov.irlid(i));
    // A parcel whose ID matches no structure is only named on the check unit and gets no recharge.
    if (k == 0) {
      u_.write(unit::check, kParcelNoStructure, ov.irlid(i));
      continue;
    }
    std::array<float, 4> f = structure_factors(k);
    // With iswgw set, only the canal factor survives; the other three volumes are used whole.
    if (s.iswgw != 0) f = {f[0], 1.0f, 1.0f, 1.0f};
    float s2g = 0.0f;
    if (s.isw2gw >= 1) {
      // Sums the stress-period averages of every station grouped under this structure's ID; with
      // isw2gw below 1 the return volume stays 0.
      for (const std::int32_t st : sw_stations_.find(m_.cu.cuid(k))) s2g += av_.sw2gwav(st, isp);
    }
    // For example, an excess-SW factor of 0.8 and a swrf average of 1000 ft3/day give v_dps 800.
    const float v_dps = f[1] * av_.avgcu(avg::swrf, isp, k);
    const float v_dpg = f[2] * av_.avgcu(avg::gwrf, isp, k);
    // Surface-water returns are scaled by the excess-SW factor, not a factor of their own.
    const float v_s2g = f[1] * s2g;
    const float v_ngs = f[3] * av_.avgcu(avg::nogis, isp, k);

    const auto n = static_cast<std::int32_t>(ov.irltot(2, i));
    float w = 0.0f;
    walk_feature(
        g.ibound, ov.irlcel, i, n,
        // A factor of 0 weighs as 1 here; the cell itself still gets nothing.
        [&](const FeatureCell& x) { w += x.size * (x.factor == 0.0f ? 1.0f : x.factor); },
        [&](const FeatureCell& x, std::int32_t c, std::int32_t ib) {
          ++off_cells;
          if (listing)
            u_.write(unit::check, ib == 0 ? kCellInactive : kCellConstantHead, ov.irlid(i), c, x.lay, x.row, x.col);
        });
    // Same override as for canals: the stored total replaces the active-cell weight.
    if (s.no_alloc_rech == 1) w = ov.irltot(4, i);
    // The four volumes share one weight, so each active cell takes the same fraction of each of
    // them.
    spread_feature(g.ibound, ov.irlcel, i, n, [&](const FeatureCell& x) {
      const float fac = g.rchfac(x.row, x.col);
      const auto share = [&](float v) { return share_of(x, v, w) * fac; };
      const float q_dps = share(v_dps), q_dpg = share(v_dpg), q_s2g = share(v_s2g), q_ngs = share(v_ngs);
      t_.dps += q_dps;
      t_.dpg += q_dpg;
      t_.s2g += q_s2g;
      t_.ngs += q_ngs;
      place(a_.rchdps, x.row, x.col, q_dps);
      place(a_.rchdpg, x.row, x.col, q_dpg);
      place(a_.rchs2g, x.row, x.col, q_s2g);
      place(a_.rchngs, x.row, x.col, q_ngs);
    });
  }
  if (listing) write_count(u_, {unit::log, unit::check}, off_cells, kNoLandCells, kLandCells);
}

void Recharge::rim(std::int32_t isp) {
  const RimAreaData& areas = m_.rimflux.areas;
  const RimInflowData& data = m_.rimflux.rim;
  const Grid& g = m_.grid;
  u_.print(kScreen, "%Recharge; Step 3, Rim Inflows, sp=", isp);

  // Only the last stress period checks for GIS rim zones that have no rim inflow record.
  if (isp == st_.nsp) {
    u_.write(unit::check, kRimMissingHeading);
    std::int32_t missing = 0;
    for (std::int32_t r = 1; r <= areas.nrz; ++r) {
      if (rim_data_first_.find(areas.raid(r)) != 0) continue;
      ++missing;
      u_.write(unit::check, kRimMissingLine, missing, areas.raid(r));
    }
    if (missing == 0) {
      for (const int to : {unit::log, unit::check}) u_.write(to, kRimNoneMissing);
    } else {
      for (const int to : {unit::log, unit::check}) u_.write(to, kRimMissing, missing);
      u_.write(unit::check, kRimPossible);
      // Lists all rim inflow data IDs with their index, so unmatched GIS IDs can be compared by
      // eye.
      for (std::int32_t j = 1; j <= data.rimid.extent(0); ++j) u_.print(unit::check, j, data.rimid(j));
    }
  }

  const bool listing = isp == 1;
  if (listing) u_.write(unit::check, kRimCellsHeading);
  std::int32_t off_cells = 0;
  for (std::int32_t r = 1; r <= areas.nrz; ++r) {
    const std::int32_t j = rim_data_first_.find(areas.raid(r));
    // A zone without a rim inflow record gets nothing in any stress period.
    if (j == 0) continue;
    // An ID missing from the factor table keeps its whole inflow.
    const std::int32_t fk = rim_factor_first_.find(data.rimid(j));
    const float factor = fk != 0 ? st_.ctl.rimfac(fk) : 1.0f;
    // The fallback is used every period, but the note is written only in period 1.
    if (fk == 0 && listing) u_.write(unit::check, kRimNoFactor, data.rimid(j));
    // For example, a factor of 0.9 and a rimavg of 5000 ft3/day give a volume of 4500 to spread.
    const float v = factor * av_.rimavg(isp, j);
    const auto n = static_cast<std::int32_t>(areas.ratot(2, r));
    float w = 0.0f;
    walk_feature(
        g.ibound, areas.racel, r, n, [&](const FeatureCell& x) { w += x.size * x.factor; },
        [&](const FeatureCell& x, std::int32_t c, std::int32_t ib) {
          // Unlike canals and parcels, off-grid rim cells are only counted in period 1, where the
          // count also numbers each listed line.
          if (!listing) return;
          ++off_cells;
          u_.write(unit::check, ib == 0 ? kRimInactive : kRimConstantHead, areas.raid(r), c, x.lay, x.row, x.col,
                   off_cells);
        });
    // Rim inflow is always spread over the active cells; no weight, no inflow.
    spread(areas.racel, r, n, w > 0.0f ? w : 0.0f, v, t_.rim, a_.rchrim);
  }
  if (listing) write_count(u_, {unit::log, unit::check}, off_cells, kNoRimCells, kRimCells);
}

void Recharge::precipitation(std::int32_t isp) {
  // Methods 1 to 3 each fill rchppt and return its volume; any other value leaves rchppt at the
  // zeros set by clear() and t_.ppt at 0.
  switch (st_.sw.ippt) {
    case 1:
      t_.ppt = pptrch1(u_, isp, m_, av_, a_.rchppt);
      break;
    case 2:
      t_.ppt = pptrch2(u_, isp, m_, av_, a_.rchppt);
      break;
    case 3:
      t_.ppt = pptrch3(isp, av_, a_.rchppt);
      break;
    default:
      break;
  }
  u_.print(kScreen, "%Rechage; Step 4d, Krigged precip, line 1028. SP =", isp);
  // Method 4 reads its array from the scratch file instead.
  if (st_.sw.ippt == 4) adjusted_kriged(isp);
}

// The stress period's block of the scratch file PPTAVE4 wrote, read in
// stress-period order.
void Recharge::adjusted_kriged(std::int32_t isp) {
  static const Format kMismatch{
      "('### Error in RECHARGE Subroutine:',/,'SP mismatch between Ppt4 scratch file and recharge'' routine SP "
      "counter.',/,'Ppt4 scratch file at SP: ',I2,'Recharge routine at SP: ',I2)"};
  u_.print(kScreen, "%Recharge; Step 4d, ippt = 4, SP =", isp);
  const int scratch = pluvix_scratch_unit(m_.precip);
  // Rewound only in period 1: later periods read on from where the previous one stopped, so run()
  // must be called for isp 1, 2, ... without gaps.
  if (isp == 1) u_.rewind(scratch);
  std::int32_t stored = 0;
  // Each block begins with its stress-period number; a mismatch is shown twice on screen and ends
  // the run.
  u_.read_free_checked(scratch, stored);
  if (stored != isp) {
    for (int k = 0; k < 2; ++k) u_.write(kScreen, kMismatch, stored, isp);
    stop_run();
  }
  const Grid& g = m_.grid;
  Array2<float>& ppt = a_.rchppt;
  // Each row is read as ncol values spaced by the column stride, since the array is held column by
  // column.
  for (std::int32_t i = 1; i <= st_.nrow; ++i)
    u_.read_free_checked(scratch, textio::strided(&ppt(i, 1), static_cast<std::size_t>(st_.ncol), ppt.stride(2)));
  // A column counts when it has an active cell in some layer: the RCH file
  // sends recharge to the highest active cell of each column.
  float total = 0.0f;
  for (std::int32_t i = 1; i <= st_.nrow; ++i) {
    for (std::int32_t j = 1; j <= st_.ncol; ++j) {
      bool active = false;
      for (std::int32_t k = 1; k <= st_.nlay && !active; ++k) active = g.ibound(k, i, j) > 0;
      // Volume in ft3/day; for example, 0.01 ft/day on a 500 ft by 500 ft cell gives 2500.
      if (active) total += g.delc(i) * ppt(i, j) * g.delr(j);
    }
  }
  t_.ppt = total;
}

void Recharge::summary(std::int32_t isp, float month_days) {
  const int lst = unit::listing;
  // Converts ft3/day to acre-feet over the period: DAYSYR days for a single-period run, otherwise
  // the month's days, divided by kAcreFt.
  const float vf = (st_.nsp == 1 ? DAYSYR : month_days) / kAcreFt;
  const std::array<float, 7> rate{t_.can, t_.dps, t_.dpg, t_.ngs, t_.rim, t_.ppt, t_.s2g};
  float total = 0.0f;
  for (const float r : rate) total += r;
  std::array<float, 8> vol{};
  for (std::size_t k = 0; k < 7; ++k) vol[k] = rate[k] * vf;
  vol[7] = total * vf;

  u_.write(lst, st_.nsp == 1 ? kSummaryYear : kSummaryMonth, isp);
  u_.write(lst, kSummaryRows, rate[0], vol[0], isp, rate[1], vol[1], isp, rate[2], vol[2], isp, rate[3], vol[3], isp,
           rate[4], vol[4], isp, rate[5], vol[5], isp, rate[6], vol[6], isp, total, vol[7], isp);
  const auto range_block = [&](int to, const std::array<float, 8>& v) {
    u_.write(to, kRangeRows, v[0], isp, v[1], isp, v[2], isp, v[3], isp, v[4], isp, v[5], isp, v[6], isp, v[7], isp);
  };
  // A range block follows every twelfth period, or the single period of a one-period run.
  if (st_.nsp == 1 || isp % 12 == 0) {
    u_.write(lst, kRangeHeader, std::max(isp - 11, 1), isp);
    range_block(lst, vol);
  }
  if (isp == st_.nsp) {
    // Run length in years, at least 1; for example, nsp 30 gives 2.5, printed as 2 by the integer
    // cast.
    const float years = std::max(1.0f, static_cast<float>(st_.nsp) / 12.0f);
    u_.write(unit::log, kAnnualHeader, static_cast<std::int32_t>(years));
    u_.write(unit::log, kRangeHeader, 1, isp);
    std::array<float, 8> per_year{};
    for (std::size_t k = 0; k < 8; ++k) per_year[k] = vol[k] / years;
    range_block(unit::log, per_year);
  }
}

}  // namespace varnock
