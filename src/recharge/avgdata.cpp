// AVGDATA: the monthly inputs averaged to stress periods. A stress period
// covers the same span of months in each of its years (years B..E, months
// b..e), not a continuous run of months. Every average is day weighted:
// sum(rate x days) / sum(days), rates in cubic feet per day.
#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>

#include "recharge/averages.hpp"
#include "recharge/precipitation_recharge.hpp"
#include "textio/routines.hpp"

namespace varnock {

using textio::Format;
using textio::FString;
using textio::kScreen;
using textio::Units;

namespace {

// The screen progress line that run and stress_period refresh for each stress period and each
// stage, giving the period number and a stage name of up to 24 characters.
const Format kProgress{"('+',' AvgData; processing stress period ',I5,1X,A24)"};
const Format kCheckHeading{"(/,' SUBROUTINE AVGDATA')"};
const Format kCalculating{"('  AvgData; Calculating Averages')"};

const Format kSpBanner{"(/,/,50('-'),/,' AVERAGED DATA FOR EACH STRESS PERIOD',/,50('-'))"};
const Format kSpHeading{"(/,' STR. PER.  BEG. YEAR    END YEAR   BEG. MONTH   ','END MONTH')"};
const Format kSpLine{"(I6,7X,I5,8X,I5,1X,I10,2X,I10)"};
const Format kSpSpanHeading{"(/,' TOT. YEARS   TOT. MONTHS')"};
const Format kSpSpan{"(I7,I12,I15)"};
const Format kSeeCuavg{"(/,/,'     SEE CUAVG.OUT FOR AVERAGED CU DATA FOR EACH ','STRUCTURE',/)"};
const Format kCuavgHeader{
    "(/,'     VALUES ARE IN CUBIC FEET PER DAY ',' except area is in acres',/,' STRESS STRUCTURE   CONSUMP. USE     "
    "SW        ','CANAL        CANAL  SW RETURN   GR. WATER  GW RETURN',' GW DIV     GW DIV    STRUCTURE    "
    "POTENTIAL',/,' PERIOD    ID        REQUIREMENT  DIVERSION   LEAKAGE','     W/NO GIS    FLOW    DIVERSION    "
    "FLOW   SPRINKLER','  NO SPRINK.    DEFICIT  Iwr Sub#1          ET',' Area Sub#1')"};
const Format kCuavgHeaderCrops{
    "(/,'     VALUES ARE IN CUBIC FEET PER DAY',/,'STRESS STRUCTURE    CONSUMP. USE','         SW      CANAL      "
    "CANAL  SW RETURN   GW WATER','  GW RETURN     GW DIV     GW DIV  STRUCTURE','        IWR        IWR  "
    "POTENTIAL       AREA       AREA',/,'PERIOD    ID         REQUIREMENT','  DIVERSION    LEAKAGE   W/NO GIS      "
    " FLOW  DIVERSION','       FLOW  SPRINKLER NO SPRINK.    DEFICIT','      Sub#1      Sub#2         ET      "
    "Sub#1      Sub#2')"};
const Format kCuTotalsHeading{"(/,'     CONSUMPTIVE USE MODEL TOTALS FOR STRESS PERIOD ',I4,/)"};
const Format kCuavgLine{"(I6,3X,A12,30F11.2)"};

const Format kTotalsHeaderYear{"(/,'    STRESS PERIOD ',I4,15X,'    CUBIC FEET PER DAY','   ACRE-FT/YR     STR PER')"};
const Format kTotalsHeaderMonth{"(/,'    STRESS PERIOD ',I4,15X,'    CUBIC FEET PER DAY','   ACRE-FT/MON    STR PER')"};
const Format kTotalsPumping{
    "('     CONSUMPTIVE USE REQUIREMENT          ',2F15.2,I10,/,'     DIVERSION FLOW                       "
    "',2F15.2,I10,/,'     GROUND WATER DIVERSION               ',2F15.2,I10,/,'     GROUND WATER DIVERSION - "
    "SPRINKLER   ',2F15.2,I10,/,'     GROUND WATER DIVERSION - NO SPRINKLER',2F15.2,I10,/,'     GROUND WATER "
    "RETURN FLOW             ',2F15.2,I10,/)"};
// Pumping with sub-irrigated crops and no recharge: the pumping rows, then
// the deficit and the crop rows in the same style.
const Format kTotalsPumpingCrops{
    "('     CONSUMPTIVE USE REQUIREMENT          ',2F15.2,I10,/,'     DIVERSION FLOW                       "
    "',2F15.2,I10,/,'     GROUND WATER DIVERSION               ',2F15.2,I10,/,'     GROUND WATER DIVERSION - "
    "SPRINKLER   ',2F15.2,I10,/,'     GROUND WATER DIVERSION - NO SPRINKLER',2F15.2,I10,/,'     GROUND WATER "
    "RETURN FLOW             ',2F15.2,I10,/,'     STRUCTURE DEFICIT                    ',2F15.2,I10,/,'     "
    "SUBIRRIGATED CROP(S) IWR             ',2F15.2,I10,/,'     SUBIRRIGATED CROP(S) POTENTIAL ET    "
    "',2F15.2,I10,/)"};
const Format kTotalsRecharge{
    "('     CONSUMPTIVE USE REQUIREMENT          ',2F15.2,I10,/,'     SURFACE WATER DIVERSION              "
    "',2F15.2,I10,/,'     CANAL AND DITCH LEAKAGE              ',2F15.2,I10,/,'     SURFACE WATER RETURN FLOW   "
    "         ',2F15.2,I10,/,'     GROUND WATER RETURN FLOW             ',2F15.2,I10,/,'     CANAL LEAKAGE - NO "
    "CANAL IN GIS      ',2F15.2,I10,/)"};
const Format kTotalsRechargePumping{
    "('     CONSUMPTIVE USE REQUIREMENT          ',2F15.2,I10,/,'     SURFACE WATER DIVERSION              "
    "',2F15.2,I10,/,'     GROUND WATER DIVERSION TOTAL         ',2F15.2,I10,/,'     GROUND WATER DIVERSION - "
    "SPRINKLER   ',2F15.2,I10,/,'     GROUND WATER DIVERSION - NO SPRINKLER',2F15.2,I10,/,'     CANAL AND DITCH "
    "LEAKAGE              ',2F15.2,I10,/,'     SURFACE WATER RETURN FLOW to GW      ',2F15.2,I10,/,'     GROUND "
    "WATER RETURN Flow to GW       ',2F15.2,I10,/,'     Surface Water Return Flow to SW      ',2F15.2,I10,/,'     "
    "Ground Water Loss via Sprinkler      ',2F15.2,I10,/,'     CANAL LEAKAGE - NO CANAL IN GIS      "
    "',2F15.2,I10,/)"};
const Format kTotalsAll{
    "('     CONSUMPTIVE USE REQUIREMENT          ',2F15.2,I10,/,'     SURFACE WATER DIVERSION              "
    "',2F15.2,I10,/,'     GROUND WATER DIVERSION TOTAL         ',2F15.2,I10,/,'     GROUND WATER DIVERSION - "
    "SPRINKLER   ',2F15.2,I10,/,'     GROUND WATER DIVERSION - NO SPRINKLER',2F15.2,I10,/,'     CANAL AND DITCH "
    "LEAKAGE              ',2F15.2,I10,/,'     SURFACE WATER Non-Consumed (1)       ',2F15.2,I10,/,'     GROUND "
    "WATER Non-Consumed (1)        ',2F15.2,I10,/,'     CANAL LEAKAGE - NO CANAL IN GIS      ',2F15.2,I10,/,/,'   "
    "  WATER DEFICIT - STRUCTURES           ',2F15.2,I10,/,'     Surface Water Return Flow to SW (1)  "
    "',2F15.2,I10,/,'     Spray Loss via Sprinkler (1)         ',2F15.2,I10,/,'     Subirrigated Crop(s) IWR     "
    "        ',2F15.2,I10,/,'     Subirrigated Crop(s) POTENTIAL ET    ',2F15.2,I10,/,/,'     (1) If the Sw/GW "
    "return function (H&W) is used ','then SW and GW non-consumed',/,'         are adjusted by SW return flow and "
    "spray loss.')"};
const Format kNoGisCount{
    "(' STR. PER. ',I3,'  NO. OF CU STRUC. W/CAN. ','LEAK. DATA, W/NO GIS DATA MATCH ',I4,/,' Note; Recharge is "
    "included based on land location')"};

const Format kSw2GwHeading{"(/,'  Average Surface Water Return to Ground Water ','ft/day')"};
const Format kSw2GwTime{"('   Sw2GwAve; SW Return to GW for Time ',I5,' = ',F20.2,1X,A5)"};
const Format kSw2GwRange{
    "(/,',SW2GWAve; ',/,'     STRESS PERIOD ',I4,' to ',I4,/,'     SURFACE WATER RETURN TO GROUND WATER    "
    "',F15.2,I10)"};
const Format kSw2GwAnnual{
    "(/,60('_'),/,'   Sw2GwAve; SW Return to GW Average Annnual Summary for ',I5,' years = ',F20.2,' af/yr')"};

const Format kRimHeading{"(/,'  AVERAGE RIM INFLOW RECHARAGE DATA ')"};
const Format kRimColumnsYear{"('       RIM NO.            RIM ID                 ','FT3/DAY      ACRE-FT/YR')"};
const Format kRimColumnsMonth{"('       RIM NO.            RIM ID                 ','FT3/DAY      ACRE-FT/MON')"};
const Format kRimLine{"(I10,5X,A31,2E15.7,I6)"};
const Format kRimTotal{"('   ----------------------------------------',/,4X,'RIM INFLOW RECHARGE TOTAL =',11X,2F15.2,I10)"};

const Format kPptIrrHeading{"(/,'  AVERAGED PRECIPITATION RECHARGE DATA IN FEET PER DAY',' - IRRIGATED LANDS')"};
const Format kPptNonHeading{"(/,'  AVERAGED PRECIPITATION DATA IN FEET PER DAY',' - NON-IRRIGATED LANDS')"};
const Format kPptColumns{"('  STR PER    COUNTY       HUC           AVERAGE','    AVG IN/YR')"};
const Format kPptLine{"(1X,I5,7X,A12,1X,A12,E10.5,4X,2E10.5)"};
const Format kOrographicHeading{"(/,'  Average Orthographically adjusted ','Krigged Precipitation data ft/day')"};
const Format kPluvixHeading{
    "(/,'  Pluvix precipitation data ',/,' Krigged precipitation data adjusted for land use via',' Pluvix')"};

const Format kMiCheckHeading{
    "(/,' Avgdata; THE FOLLOWING MUNICIPAL AND ','INDUSTRIAL WELLS ARE LOCATED IN AN INACTIVE OR ',/,' CONSTANT HEAD "
    "GRID CELL',/,' WELL IS DELETED FROM WELL',' FILE',/,'     ID        LAYER ROW   COLUMN','   PUMPING RATE')"};
const Format kSeeMiavg{"(/,'  SEE MIAVG.OUT FOR AVERAGE MUNICIPAL AND INDUSTRIAL ',' PUMPING DATA')"};
const Format kMiavgHeading{"(/,'  AVERAGE MUNICIPAL AND INDUSTRIAL PUMPING DATA',' IN CUBIC FEET PER DAY')"};
const Format kMiavgColumns{"(/,'     ID      STR PER   LAYER  ROW  COL    AVERAGE')"};
const Format kMiDeleted{"(2X,A12,I4,2I7,4X,F12.2)"};
const Format kMiLogWarning{
    "(/,' Avgdata; Warning Some MUNICIPAL AND ','INDUSTRIAL WELLS ARE LOCATED IN AN INACTIVE OR ',' CONSTANT HEAD "
    "GRID CELLs',/,' The WELL IS DELETED FROM WELL pumping, see *.chk')"};
const Format kMiavgLine{"(2X,A12,I3,4X,I5,2X,2I5,3X,E13.7)"};
const Format kMiavgTotals{
    "(/,' STRESS PERIOD ',I4,/,' -----------------------',/,' TOTAL FOR M&I PUMPING IN CUBIC FEET PER DAY   = "
    "',F12.2,/,' TOTAL FOR M&I INJECTION IN CUBIC FEET PER DAY = ',F12.2)"};

// Clamps a count read from the run to zero, so that a negative count sizes an empty table rather
// than failing in resize.
std::int32_t nonneg(std::int32_t v) { return std::max(v, 0); }

// The months of a stress period: years B..E, months b..e of each year.
struct Span {
  // Filled from rows 1 to 4 of the stress-period table; years are calendar years, months are 1 to
  // 12.
  std::int32_t b_year, e_year, b_month, e_month;
  // Both ends are inclusive, so a period with b_year equal to e_year takes exactly one year.
  bool has_year(std::int32_t y) const { return y >= b_year && y <= e_year; }
  // The calendar months the stress period takes from each year.
  std::int32_t first_month() const { return std::max(b_month, 1); }
  // Clamping keeps out-of-range month numbers inside the calendar; when e_month is below b_month
  // the month loops never run and every average of the period comes out 0.
  std::int32_t last_month() const { return std::min(e_month, 12); }
};

// Rows 1 to 4 of sptab, column isp: begin year, end year, begin month, end month.
Span span_of(const RunState& st, std::int32_t isp) {
  const auto& t = st.ctl.sptab;
  return {t(1, isp), t(2, isp), t(3, isp), t(4, isp)};
}

// A day-weighted average: sum(rate x days) / sum(days); 0 without any month.
struct DayWeighted {
  // sum collects cubic feet and days collects days, so value() is a mean rate in cubic feet per
  // day.
  float sum = 0.0f, days = 0.0f;
  void add_volume(float acre_ft, float d) {
    // Turns a month's acre-feet into cubic feet per day; multiplying by d again leaves sum equal
    // to kAcreFt times the volume, e.g. 1 acre-foot in a 31-day month plus 2 in a 30-day month
    // gives kAcreFt x 3 / 61 cubic feet per day.
    const float rate = kAcreFt / d * acre_ft;
    sum += rate * d;
    days += d;
  }
  // A stress period that met no month of data yields 0 instead of dividing by zero.
  float value() const { return days > 0.0f ? sum / days : 0.0f; }
};

// Averages one yearly table (year, then twelve monthly volumes in acre-feet)
// over the years and months of the stress period. `at(r, k)` gives value k
// (1 = year, 2..13 = months) of yearly record r.
template <class At>
float average_yearly(const Span& sp, std::int32_t records, At at) {
  // Every record whose year lies in the span counts, so a year that appears twice in a table adds
  // its months twice.
  DayWeighted w;
  for (std::int32_t r = 1; r <= records; ++r) {
    // The year is stored as a float in value 1 and is truncated to an integer for the comparison.
    if (!sp.has_year(static_cast<std::int32_t>(at(r, 1)))) continue;
    for (std::int32_t m = sp.first_month(); m <= sp.last_month(); ++m) {
      // daysmon gets a copy of the month, keeping the loop counter out of its reach.
      std::int32_t mm = m;
      w.add_volume(at(r, m + 1), textio::daysmon(mm));
    }
  }
  // E.g. years 2001 to 2002 and months 4 to 6 average six monthly volumes weighted by their 30, 31
  // or 30 days.
  return w.value();
}

class AvgData {
 public:
  // Holds references to the units, run state, model and output tables; the model must outlive this
  // object because canal_ids_ keeps views into its strings.
  AvgData(Units& u, const RunState& st, const InputModel& m, Averages& av)
      : u_(u), st_(st), m_(m), av_(av), s_(st.sw) {
    // The canal IDs become a hash set so each structure's no-canal test in cu_averages is a single
    // lookup.
    canal_ids_.reserve(static_cast<std::size_t>(m.overlays.canid.size()));
    for (std::int32_t i = 1; i <= m.overlays.canid.extent(0); ++i)
      canal_ids_.insert(std::string_view(m.overlays.canid(i).view()));
  }

  // Stress periods run in order from 1: several writes happen only at period 1, and the period
  // totals are added into tables that resize is expected to leave at zero.
  void run() {
    u_.write_line(kScreen, "");
    u_.write(unit::check, kCheckHeading);
    u_.write(kScreen, kCalculating);
    for (std::int32_t isp = 1; isp <= st_.nsp; ++isp) stress_period(isp);
  }

 private:
  // Writes to the screen only; nothing here reaches the listing.
  void progress(std::int32_t isp, std::string_view what) {
    u_.write(kScreen, kProgress, isp, what);
  }

  // Acre-feet per cubic foot per day over the report's period: a year for a
  // single stress period, else the days of the stress period's end month.
  float volume_factor(const Span& sp) const {
    // With a single stress period the report is per year: cubic feet per day times DAYSYR days
    // over kAcreFt gives acre-feet per year.
    if (st_.nsp == 1) return DAYSYR / kAcreFt;
    std::int32_t m = sp.e_month;
    // Otherwise the report is per month, using the day count of the end month, so a period that
    // ends in a 31-day month scales its rates by 31 / kAcreFt.
    return textio::daysmon(m) / kAcreFt;
  }

  // The order matters: totals_report reads the sums that cu_averages has just added, and each
  // later stage runs only when its switch is set (isw2gw 1, irch at least 1, ipmp above 0).
  void stress_period(std::int32_t isp) {
    const Span sp = span_of(st_, isp);
    header(isp, sp);
    progress(isp, "Cu Data");
    const std::int32_t no_gis = cu_averages(isp, sp);
    totals_report(isp, sp, no_gis);
    if (s_.isw2gw == 1) {
      progress(isp, "Surface Water Return to Ground Water Data");
      u_.write(unit::listing, kSw2GwHeading);
      sw2gwave(u_, st_, isp, m_.rimflux.returns, av_);
    }
    if (s_.irch >= 1) {
      progress(isp, "Rim Inflow Data");
      rim_inflow(isp, sp);
    }
    precipitation(isp, sp);
    if (s_.ipmp > 0) {
      progress(isp, "M&I Pumping Data");
      mi_wells(isp, sp);
    }
  }

  // The same period line goes to the listing and to CUAVG.OUT, so each period's block in CUAVG.OUT
  // starts with its years and months.
  void header(std::int32_t isp, const Span& sp) {
    const int lst = unit::listing;
    u_.write(lst, kSpBanner);
    u_.write(lst, kSpHeading);
    u_.write(lst, kSpLine, isp, sp.b_year, sp.e_year, sp.b_month, sp.e_month);
    u_.write(unit::cu_avg, kSpLine, isp, sp.b_year, sp.e_year, sp.b_month, sp.e_month);
    u_.write(lst, kSpSpanHeading);
    // These spans are e minus b plus one, computed from the raw table values, before any month
    // clamping.
    u_.write(lst, kSpSpan, sp.e_year - sp.b_year + 1, sp.e_month - sp.b_month + 1);
    u_.write(lst, kSeeCuavg);
    // With Isir below 2 the one-crop header is used; from 2 up the header adds columns for a
    // second crop.
    u_.write(unit::cu_avg, s_.isir < 2 ? kCuavgHeader : kCuavgHeaderCrops);
    u_.write(lst, kCuTotalsHeading);
  }

  // Steps of the consumptive-use averaging; returns the structures whose
  // canal leakage has no canal in the overlay.
  std::int32_t cu_averages(std::int32_t isp, const Span& sp) {
    // For each structure: day-weighted averages of CUDAT slots 2 to 11, the
    // surface-water-to-surface-water return and the spray loss, plus the potential groundwater ET
    // and its per-crop shares and areas.
    const CuData& cu = m_.cu;
    const std::int32_t isir = std::max(s_.isir, 0);
    // The crop count is capped by the crops the consumptive-use tables hold, so a larger Isir does
    // not read past siriwr.
    const std::int32_t ncrop = std::min(isir, cu.siriwr.extent(0));
    std::int32_t no_gis = 0;
    for (std::int32_t k = 1; k <= cu.ndc; ++k) {
      std::array<float, 12> acc{};  // slots 2..11 of CUDAT at [slot - 2], then SW to SW, spray
      float pet = 0.0f;
      std::array<float, 5> share{}, area{};
      float days = 0.0f;
      const std::int32_t first = cu.cuyrs(1, k), last = cu.cuyrs(2, k);
      // Year y is relative to the structure's own first year and is capped at the stored years, so
      // years beyond the table are never read.
      const std::int32_t nyears = std::min(last - first + 1, cu.nyrs);
      for (std::int32_t y = 1; y <= nyears; ++y) {
        if (!sp.has_year(first + y - 1)) continue;
        for (std::int32_t mo = sp.first_month(); mo <= sp.last_month(); ++mo) {
          std::int32_t mm = mo;
          const float d = textio::daysmon(mm);
          const float f = kAcreFt / d;
          // f times d cancels the days, so each slot accumulates kAcreFt times its monthly value;
          // dividing by the total days below gives cubic feet per day.
          for (int slot = 2; slot <= 11; ++slot) acc[static_cast<std::size_t>(slot - 2)] += f * cu.cudat(slot, k, y, mo) * d;
          acc[10] += f * cu.swtosw(k, y, mo) * d;
          acc[11] += f * cu.spray(k, y, mo) * d;
          // The deficit as a rate, cubic feet per day, for comparison with the crops' requirement
          // rates.
          const float deficit = f * cu.cudat(cu_slot::defs, k, y, mo);
          if (isir >= 1) {
            float s = 0.0f, a = 0.0f;
            for (std::int32_t c = 1; c <= ncrop; ++c) s += f * cu.siriwr(c, k, y, mo);
            for (std::int32_t c = 1; c <= ncrop; ++c) {
              a += cu.sirarea(c, k, y, mo);
              area[static_cast<std::size_t>(c - 1)] += cu.sirarea(c, k, y, mo);
            }
            // The potential ET of a month is the crops' summed requirement, capped by the
            // structure's deficit; e.g. requirements of 50 and a deficit of 30 give 30.
            const float p = std::min(s, deficit);
            pet += p * d;
            // A month without crop area has no shares to give.
            if (s > 0.001f && a > 0.0f)
              for (std::int32_t c = 1; c <= ncrop; ++c)
                share[static_cast<std::size_t>(c - 1)] += cu.sirarea(c, k, y, mo) / a * p * d;
          } else {
            // With no sub-irrigated crops only a negative deficit adds to the potential ET; a
            // positive one adds 0.
            pet += std::min(0.0f, deficit) * d;
          }
          // days counts each month once across all slots, so every average below shares one
          // denominator.
          days += d;
        }
      }
      const auto avg = [days](float v) { return days > 0.0f ? v / days : 0.0f; };
      for (float& v : acc) v = avg(v);
      pet = avg(pet);
      for (float& v : share) v = avg(v);
      const float months_stored = 12.0f * static_cast<float>(last - first + 1);
      // Areas are not day weighted: the monthly acres summed over the span are divided by 12 times
      // the years stored for the structure.
      for (float& v : area) v = months_stored > 0.0f ? v / months_stored : 0.0f;

      float loss = acc[cu_slot::loss - 2], nogis = 0.0f;
      // Leakage of a structure whose ID is not in the canal overlay moves from loss to nogis and
      // is counted for the check-file note; zero or negative leakage stays under loss.
      if (loss > 0.0f && !canal_ids_.contains(std::string_view(cu.cuid(k).view()))) {
        nogis = loss;
        loss = 0.0f;
        ++no_gis;
      }
      // The twelve values in avg:: order, value j at index j - 1, with the moved leakage and the
      // potential ET in their slots.
      const std::array<float, 12> v{acc[cu_slot::req - 2],  acc[cu_slot::div - 2],  loss,
                                    nogis,                  acc[cu_slot::swrf - 2], acc[cu_slot::gwdv - 2],
                                    acc[cu_slot::gwrf - 2], acc[cu_slot::gwsp - 2], acc[cu_slot::gwns - 2],
                                    acc[cu_slot::defs - 2], acc[cu_slot::iwr1 - 2], pet};
      // CUAVG.OUT: the first ten values, the crop shares, the potential ET, the crop areas.
      std::array<float, 30> line{};
      // The line holds 10 + ncrop + 1 + ncrop values, and only those n are written.
      std::size_t n = 0;
      for (std::size_t j = 0; j < 10; ++j) line[n++] = v[j];
      for (std::int32_t c = 0; c < ncrop; ++c) line[n++] = share[static_cast<std::size_t>(c)];
      line[n++] = pet;
      for (std::int32_t c = 0; c < ncrop; ++c) line[n++] = area[static_cast<std::size_t>(c)];
      u_.write(unit::cu_avg, kCuavgLine, isp, cu.cuid(k), std::span<const float>(line.data(), n));

      float share_sum = 0.0f;
      // Each structure's values go to AVGCU and its per-crop shares and areas to SUBETSP and
      // SUBARSP for this period.
      for (std::int32_t j = 1; j <= 12; ++j) av_.avgcu(j, isp, k) = v[static_cast<std::size_t>(j - 1)];
      for (std::int32_t c = 1; c <= ncrop; ++c) {
        av_.subetsp(c, isp, k) = share[static_cast<std::size_t>(c - 1)];
        av_.subarsp(c, isp, k) = area[static_cast<std::size_t>(c - 1)];
        share_sum += share[static_cast<std::size_t>(c - 1)];
      }
      for (std::int32_t j = 1; j <= 12; ++j)
        if (j != avg::iwr1) av_.cusptot(j, isp) += v[static_cast<std::size_t>(j - 1)];
      // Without crops the total adds the structure's IWR of crop 1; with crops it adds the sum of
      // the crop shares of the potential ET.
      av_.cusptot(avg::iwr1, isp) += isir < 1 ? v[avg::iwr1 - 1] : share_sum;
      // These two per-period sums come only from the accumulators, not from AVGCU.
      av_.swswsp(isp) += acc[10];
      av_.sprayssp(isp) += acc[11];
    }
    return no_gis;
  }

  // Picks a totals block by the recharge, sub-irrigation and pumping switches; any other
  // combination, such as neither recharge nor pumping, writes only the heading.
  void totals_report(std::int32_t isp, const Span& sp, std::int32_t no_gis) {
    const int lst = unit::listing;
    const float vf = volume_factor(sp);
    u_.write(lst, st_.nsp == 1 ? kTotalsHeaderYear : kTotalsHeaderMonth, isp);
    const auto t = [&](int j) { return av_.cusptot(j, isp); };
    // The groundwater diversion total is the sum of the sprinkler and no-sprinkler parts, not the
    // averaged GWDV value.
    const float gw_total = t(avg::gwsp) + t(avg::gwns);
    std::vector<float> rows;
    const Format* block = nullptr;
    if (s_.irch == 0 && s_.isir == 0 && s_.ipmp >= 1) {
      block = &kTotalsPumping;
      rows = {t(avg::req), t(avg::div), gw_total, t(avg::gwsp), t(avg::gwns), t(avg::gwrf)};
    } else if (s_.irch == 0 && s_.isir >= 1 && s_.ipmp >= 1) {
      block = &kTotalsPumpingCrops;
      rows = {t(avg::req),  t(avg::div),  gw_total,     t(avg::gwsp), t(avg::gwns),
              t(avg::gwrf), t(avg::defs), t(avg::iwr1), t(avg::pet)};
    } else if (s_.irch >= 1 && s_.isir == 0 && s_.ipmp == 0) {
      block = &kTotalsRecharge;
      rows = {t(avg::req), t(avg::div), t(avg::loss), t(avg::swrf), t(avg::gwrf), t(avg::nogis)};
    } else if (s_.irch >= 1 && s_.isir == 0 && s_.ipmp >= 1) {
      block = &kTotalsRechargePumping;
      rows = {t(avg::req),  t(avg::div),  gw_total,           t(avg::gwsp),        t(avg::gwns),  t(avg::loss),
              t(avg::swrf), t(avg::gwrf), av_.swswsp(isp), av_.sprayssp(isp), t(avg::nogis)};
    } else if (s_.irch >= 1 && s_.isir >= 1 && s_.ipmp >= 1) {
      block = &kTotalsAll;
      rows = {t(avg::req),   t(avg::div),  gw_total,        t(avg::gwsp),      t(avg::gwns),
              t(avg::loss),  t(avg::swrf), t(avg::gwrf),    t(avg::nogis),     t(avg::defs),
              av_.swswsp(isp), av_.sprayssp(isp), t(avg::iwr1), t(avg::pet)};
    }
    if (block != nullptr) {
      textio::ItemList items;
      std::vector<float> volumes(rows.size());
      items.reserve(rows.size() * 3);
      // Each row becomes three items matching the block's 2F15.2,I10 groups: the rate in cubic
      // feet per day, the same times the volume factor, and the stress period.
      for (std::size_t r = 0; r < rows.size(); ++r) {
        volumes[r] = rows[r] * vf;
        items.add(rows[r]);
        items.add(volumes[r]);
        items.add(isp);
      }
      u_.write(lst, *block, items.items());
    }
    // The count of structures with leakage but no overlay canal is written once, at period 1, and
    // only with recharge on.
    if (s_.irch >= 1 && isp == 1) u_.write(unit::check, kNoGisCount, isp, no_gis);
  }

  // Rim area r is averaged over all its yearly records; the total is the sum of the areas' rates,
  // in cubic feet per day.
  void rim_inflow(std::int32_t isp, const Span& sp) {
    const int lst = unit::listing;
    const RimInflowData& rim = m_.rimflux.rim;
    u_.write(lst, kRimHeading);
    u_.write(lst, st_.nsp == 1 ? kRimColumnsYear : kRimColumnsMonth);
    const float vf = volume_factor(sp);
    float total = 0.0f;
    const std::int32_t nyears = rim.rimdat.extent(1);
    for (std::int32_t r = 1; r <= av_.rimavg.extent(1); ++r) {
      // Value 1 of each rim record is its year and values 2 to 13 its monthly acre-feet, as
      // average_yearly expects.
      const float rate = average_yearly(sp, nyears, [&](std::int32_t y, std::int32_t k) { return rim.rimdat(r, y, k); });
      av_.rimavg(isp, r) = rate;
      u_.write(lst, kRimLine, r, rim.rimid(r), rate, rate * vf, isp);
      total += rate;
    }
    u_.write(lst, kRimTotal, total, total * vf, isp);
  }

  void precipitation(std::int32_t isp, const Span& sp) {
    const int lst = unit::listing;
    // The precipitation inputs are read only for recharge, and only the
    // recharge stage uses their averages: without recharge there is nothing
    // to average (the gridded methods would meet empty inputs).
    if (s_.irch < 1) return;
    // Each method fills its own tables: 1 the county/HUC averages, 2 the kriged grids, 3 the
    // orographic grids, 4 the Pluvix data; any other value averages nothing.
    switch (s_.ippt) {
      case 1:
        progress(isp, "Precipitation Data");
        county_huc(isp, sp, m_.precip.countyhuc.ppiid, m_.precip.countyhuc.ppidat, kPptIrrHeading, av_.pptavi);
        county_huc(isp, sp, m_.precip.countyhuc.ppnid, m_.precip.countyhuc.ppndat, kPptNonHeading, av_.pptavn);
        return;
      case 2:
        progress(isp, "Krigged Ppt Data");
        pptave2(u_, st_, isp, m_, av_);
        return;
      case 3:
        progress(isp, "Orographic Ppt Data");
        u_.write(lst, kOrographicHeading);
        pptave3x(u_, st_, isp, m_, av_);
        return;
      case 4:
        progress(isp, "Pluvix Ppt");
        u_.write(lst, kPluvixHeading);
        pptave4(u_, st_, isp, m_);
        return;
      default:
        return;
    }
  }

  // County/HUC precipitation recharge (inches per month) to feet per day.
  // Station s is named by record s; its records are s, s + n, s + 2n, ...
  void county_huc(std::int32_t isp, const Span& sp, const Array2<FString<12>>& ids, const Array2<float>& dat,
                  const Format& heading, Array2<float>& out) {
    // Used twice per period, once for irrigated and once for non-irrigated land, each with its own
    // IDs and data.
    const int lst = unit::listing;
    u_.write(lst, heading);
    u_.write(lst, kPptColumns);
    const std::int32_t nrec = dat.extent(1);
    // Stations are limited to the columns the output table was sized with.
    const std::int32_t n = std::min(out.extent(1), nrec);
    for (std::int32_t s = 1; s <= n; ++s) {
      DayWeighted w;
      // Stations repeat in the same order each year, so with 3 stations station 2 reads records 2,
      // 5, 8 and so on.
      for (std::int32_t r = s; r <= nrec; r += n) {
        if (!sp.has_year(static_cast<std::int32_t>(dat(1, r)))) continue;
        for (std::int32_t mo = sp.first_month(); mo <= sp.last_month(); ++mo) {
          std::int32_t mm = mo;
          const float d = textio::daysmon(mm);
          // Inches per month divided by 12 is feet per month, divided by the days is feet per day;
          // the weighting by d then gives feet per day over the whole span.
          w.sum += dat(mo + 1, r) / 12.0f / d * d;
          w.days += d;
        }
      }
      const float v = w.value();
      out(isp, s) = v;
      // The second figure scales feet per day by DAYSYR and by 12 to inches per year; e.g. 3
      // inches in a 30-day month averages 0.25 / 30 feet per day.
      u_.write(lst, kPptLine, isp, ids(1, s), ids(2, s), v, v * DAYSYR * 12.0f);
    }
  }

  void mi_wells(std::int32_t isp, const Span& sp) {
    if (isp == 1) u_.write(unit::check, kMiCheckHeading);
    u_.write(unit::listing, kSeeMiavg);
    u_.write(unit::mi_avg, kMiavgHeading);
    u_.write(unit::mi_avg, kMiavgColumns);
    float pumping = 0.0f, injection = 0.0f;
    std::int32_t active = 0;
    const auto one_table = [&](const MiWells& w, Array2<float>& out, float sign, float& total, bool warn) {
      for (std::int32_t i = 1; i <= w.nwells; ++i) {
        // Well i's first rec value is its count of yearly records, and dat(i, r, k) is value k of
        // record r, so every well averages its own years.
        const float avg =
            average_yearly(sp, w.rec(1, i), [&](std::int32_t r, std::int32_t k) { return w.dat(i, r, k); });
        float rate = sign * avg;
        const std::int32_t lay = w.rec(2, i), row = w.rec(3, i), col = w.rec(4, i);
        // A well in a cell with IBOUND below 1 (inactive or constant head) gets rate 0 in every
        // period.
        if (m_.grid.ibound(lay, row, col) < 1) {
          // Such wells are listed in the check file only at period 1, and the log warning appears
          // once per run and only for the pumping table.
          if (isp == 1) {
            u_.write(unit::check, kMiDeleted, w.id(i), lay, row, col, rate);
            if (warn && !warned_) {
              u_.write(unit::log, kMiLogWarning);
              warned_ = true;
            }
          }
          rate = 0.0f;
        }
        out(isp, i) = rate;
        total += rate;
        // Active counts wells of both tables together whose rate is not 0, including a well whose
        // average is 0 in an active cell as inactive.
        if (rate != 0.0f) ++active;
        u_.write(unit::mi_avg, kMiavgLine, w.id(i), isp, lay, row, col, rate);
      }
    };
    // Pumping first, so in MIAVG.OUT each period lists the pumping wells before the injection
    // wells.
    one_table(m_.wells.mip, av_.qmipav, -1.0f, pumping, true);
    one_table(m_.wells.mii, av_.qmiiav, 1.0f, injection, false);
    u_.write(unit::mi_avg, kMiavgTotals, isp, pumping, injection);
    // Row 1 holds the pumping total (negative) and row 2 the injection total.
    av_.qmitot(1, isp) = pumping;
    av_.qmitot(2, isp) = injection;
    av_.nmiact(isp) = active;
  }

  Units& u_;
  const RunState& st_;
  const InputModel& m_;
  Averages& av_;
  const Switches& s_;
  // Views into the model's canal IDs; they stay valid as long as the model they point into.
  std::unordered_set<std::string_view> canal_ids_;
  bool warned_ = false;  // the log warning of M&I wells in inactive or constant-head cells
};

}  // namespace

// Every table is sized from the run's counts; resize is relied on to start the summed tables at
// zero.
void allocate_averages(Averages& av, const RunState& st, const InputModel& m) {
  const std::int32_t nsp = nonneg(st.nsp), ndc = nonneg(m.cu.ndc);
  // The same crop cap as cu_averages, so SUBETSP and SUBARSP have exactly the crops written there.
  const std::int32_t ncrop = std::min(nonneg(st.sw.isir), m.cu.siriwr.extent(0));
  av.avgcu.resize(12, nsp, ndc);
  av.cusptot.resize(12, nsp);
  av.swswsp.resize(nsp);
  av.sprayssp.resize(nsp);
  av.subetsp.resize(ncrop, nsp, ndc);
  av.subarsp.resize(ncrop, nsp, ndc);
  av.sw2gwav.resize(nonneg(m.rimflux.returns.nswst), nsp);
  av.rimavg.resize(nsp, m.rimflux.rim.rimid.extent(0));
  // The county/HUC tables get columns only for precipitation method 1, and no more than their data
  // has stations.
  const std::int32_t nchp = st.sw.ippt == 1 ? nonneg(st.dims.nchp) : 0;
  av.pptavi.resize(nsp, std::min(nchp, m.precip.countyhuc.ppidat.extent(1)));
  av.pptavn.resize(nsp, std::min(nchp, m.precip.countyhuc.ppndat.extent(1)));
  av.qmipav.resize(nsp, m.wells.mip.nwells);
  av.qmiiav.resize(nsp, m.wells.mii.nwells);
  av.qmitot.resize(2, nsp);
  av.nmiact.resize(nsp);
  // Only the orographic method uses grid_of; each period starts at -1, which no index into grids
  // can equal.
  if (st.sw.ippt == 3) av.orog.grid_of.assign(static_cast<std::size_t>(nsp), -1);
  if (st.sw.ippt == 2) {
    // Only the kriged method uses KPI and KPN, each a full grid for every stress period.
    av.kpi.resize(st.nrow, st.ncol, nsp);
    av.kpn.resize(st.nrow, st.ncol, nsp);
  }
}

// Sums each station's monthly returns over the span's months and turns them into a rate per
// station for this period.
void sw2gwave(Units& u, const RunState& st, std::int32_t isp, const SwReturns& r, Averages& av) {
  const Span sp = span_of(st, isp);
  const FString<5> units(st.nsp == 1 ? "af/yr" : "af/mo");
  const std::int32_t n = av.sw2gwav.extent(0);
  // The period's column is zeroed first, so calling again for the same period replaces rather than
  // adds.
  for (std::int32_t s = 1; s <= n; ++s) av.sw2gwav(s, isp) = 0.0f;
  float total = 0.0f, days = 0.0f;
  const std::int32_t nmonths = r.sw2gwm.extent(1);
  for (std::int32_t y = sp.b_year; y <= sp.e_year; ++y) {
    for (std::int32_t mo = sp.first_month(); mo <= sp.last_month(); ++mo) {
      std::int32_t mm = mo;
      // Days are counted for every month of the span, even months that fall outside the monthly
      // table below.
      days += textio::daysmon(mm);
      // Months are numbered from January of the run's first year; e.g. with iyrbeg 1980, March
      // 1982 is (1982 - 1980) x 12 + 3 = 27.
      const std::int32_t pos = (y - st.ctl.iyrbeg) * 12 + mo;
      if (pos < 1 || pos > nmonths) continue;
      for (std::int32_t s = 1; s <= n; ++s) {
        av.sw2gwav(s, isp) += r.sw2gwm(s, pos);
        total += r.sw2gwm(s, pos);
      }
    }
  }
  // The summed volumes times kAcreFt over the days give cubic feet per day for each station.
  for (std::int32_t s = 1; s <= n; ++s) av.sw2gwav(s, isp) = days > 0.0f ? av.sw2gwav(s, isp) * (kAcreFt / days) : 0.0f;
  // The total here is the raw sum over stations and months, labelled af/yr for a single period and
  // af/mo otherwise.
  u.write(unit::check, kSw2GwTime, isp, total, units);
  // The range line is written for every twelfth stress period, or for the only one.
  if (st.nsp == 1 || isp % 12 == 0) u.write(unit::check, kSw2GwRange, std::max(isp - 11, 1), isp, total);
  if (isp == st.nsp) {
    const std::int32_t years = st.ctl.iyrend - st.ctl.iyrbeg + 1;
    // Years come from the run's first and last year; a zero span writes 0 instead of dividing by
    // zero.
    const float per_year = years != 0 ? total / static_cast<float>(years) : 0.0f;
    u.write(unit::log, kSw2GwAnnual, years, per_year);
    u.write(unit::check, kSw2GwAnnual, years, per_year);
  }
}

// A fresh AvgData per call, so its canal set and its once-per-run log warning last only for this
// call.
void avgdata(Units& u, const RunState& st, const InputModel& m, Averages& av) {
  AvgData(u, st, m, av).run();
}

}  // namespace varnock
