// The consumptive-use file: for every structure, the report a surface-water
// consumptive-use model prints for it. A block holds a title, the years of
// record, an annual and a monthly-average summary, then per year the year's
// crop areas and twelve monthly water budgets, and closes with two records.
//
// Varnock reads only a few columns of it; the rest is there so the file reads
// like the model's own report, and the record counts are what the reader and
// the counter rely on (21 n + 41 records for n years).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "synth/writers.hpp"

namespace varnock::synth {

using textio::Format;
using textio::FString;

namespace {

// Random streams: the structures' traits and budgets; the weather of a
// calendar year comes from a stream of its own so every structure sees the
// same year.
constexpr std::uint64_t kCuStream = 210;
constexpr std::uint64_t kWeatherStream = 2'100'000;

// The structure line: ID in columns 12-23, name in 24-47.
const Format kIdRecord{"(A11,A12,A24,2X,A)"};
// The years of record: first year in columns 17-20, last in 24-27.
const Format kYearsRecord{"('Years of record ',I4,' - ',I4)"};
const Format kAnnualRow{"(I6,F10.1,9F11.1)"};
const Format kSummaryRow{"(A6,F10.1,9F11.1)"};
const Format kSummaryValue{"(A38,F12.1)"};
// The year that opens each year of data (columns 1-4).
const Format kYearRecord{"(I4,'  Water budget of ',A12,2X,A)"};
// The two percentages of a year, read from columns 33-40.
const Format kPercent{"(A32,F8.1)"};
// The area label, read from columns 15-21.
const Format kAreaLabel{"(A14,A7,A)"};
// Ten areas from column 8, eleven columns each.
const Format kAreas{"(A7,10F11.1)"};
// A monthly record. The reader takes the requirement (columns 39-49), the
// diversion (73-83), the loss (90-97), the surface-water return (144-152),
// the pumping (164-175), the groundwater return (194-202) and, from column
// 256 on, nine columns each: sprinkler and other pumping, deficit, the pairs
// of sub-irrigated crop requirement and area, and one more value.
const Format kMonthRecord{
    "(A5,3F11.1,F11.1,F11.1,F12.1,F11.1,F6.1,F8.1,4F9.1,F10.1,F9.1,F11.1,F12.1,2F9.1,F9.1,5F9.1,F8.2,20F9.1)"};

const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Potential ET of irrigated crops (ft per month) in an average year, and the
// precipitation that reaches the root zone.
constexpr std::array<double, 12> kPet{0.05, 0.08, 0.16, 0.27, 0.40, 0.54, 0.63, 0.54, 0.36, 0.20, 0.07, 0.05};
constexpr std::array<double, 12> kPrecip{0.09, 0.08, 0.09, 0.08, 0.07, 0.04, 0.02, 0.02, 0.03, 0.05, 0.07, 0.09};
// River supply through the season: snowmelt in May and June, low in the fall.
constexpr std::array<double, 12> kRiver{0.0, 0.0, 0.0, 0.9, 1.1, 1.1, 0.9, 0.75, 0.65, 0.55, 0.0, 0.0};
// Crop columns of the area records.
const char* const kCrops[10] = {"ALFALFA", "GRAIN", "POTATOES", "PASTURE", "BEETS",
                                "CORN",    "BEANS", "ONIONS",   "ORCHARD", "TURF"};

bool in_season(std::size_t m) { return m >= 3 && m <= 9; }  // April to October, 0-based

double r1(double v) { return std::round(v * 10.0) / 10.0; }

// Weather of one calendar year: a demand factor on potential ET, a factor on
// precipitation and a factor on the river supply (dry years are hot).
struct Weather {
  double et = 1.0, precip = 1.0, river = 1.0;
};

Weather weather(std::uint64_t seed, std::int32_t year) {
  Rng rng(seed, kWeatherStream + static_cast<std::uint64_t>(year));
  const double dry = rng.uniform(-1.0, 1.0);  // -1 wet, +1 dry
  Weather w;
  w.et = 1.0 + 0.08 * dry + rng.uniform(-0.03, 0.03);
  w.precip = std::max(0.2, 1.0 - 0.5 * dry + rng.uniform(-0.1, 0.1));
  w.river = std::max(0.4, 1.0 - 0.35 * dry + rng.uniform(-0.05, 0.05));
  return w;
}

// What a structure is like; drawn once.
struct Traits {
  double acres = 0;       // irrigated acres of the CU model
  double sprinkler = 0;   // share of the land under sprinklers
  double wells = 0;       // share of the land with wells (at least the sprinkler land)
  double loss = 0;        // canal loss, share of the diversion
  double sw_share = 0;    // share of the full headgate demand the river usually gives
  double pump_cover = 0;  // share of the remaining need of the well land the wells meet
  double eff_flood = 0, eff_sprinkler = 0;
  double stock_water = 0;  // winter stock-water diversion, ft over the land per month (0: none)
  std::int32_t crops = 0;  // crop columns in the area records
  std::array<double, 10> crop_share{};
  std::vector<double> sir_share;  // share of the land in each sub-irrigated crop
};

// One monthly record (or the year's total).
struct Budget {
  double pet = 0, eff_precip = 0, soil = 0, req = 0, demand = 0, short_div = 0;
  double div = 0, loss = 0, delivered = 0, sw_flood = 0, sw_sprinkler = 0, sw_cu = 0, swrf = 0;
  double gwsp = 0, gwns = 0, gw_cu = 0, gwrf = 0, defs = 0;
  std::vector<double> sir;  // requirement, area per sub-irrigated crop
  double sir_total = 0;

  double gwdv() const { return gwsp + gwns; }
  double cu_met() const { return sw_cu + gw_cu; }
  double applied() const { return delivered + gwdv(); }

  void add(const Budget& b) {
    pet += b.pet, eff_precip += b.eff_precip, soil += b.soil, req += b.req, demand += b.demand;
    short_div += b.short_div, div += b.div, loss += b.loss, delivered += b.delivered;
    sw_flood += b.sw_flood, sw_sprinkler += b.sw_sprinkler, sw_cu += b.sw_cu, swrf += b.swrf;
    gwsp += b.gwsp, gwns += b.gwns, gw_cu += b.gw_cu, gwrf += b.gwrf, defs += b.defs;
    sir.resize(b.sir.size(), 0.0);
    for (std::size_t j = 0; j < b.sir.size(); j += 2) {
      sir[j] += b.sir[j];
      sir[j + 1] = std::max(sir[j + 1], b.sir[j + 1]);  // areas do not add up over months
    }
    sir_total += b.sir_total;
  }
};

// A year of data.
struct Year {
  std::int32_t year = 0;
  double p1 = 0, p2 = 0;  // % of land with wells; % of that under sprinklers
  std::array<double, 10> areas{};
  double acres = 0;
  std::array<Budget, 12> month;
  Budget total;
};

double pct(double part, double whole) { return whole > 0.001 ? 100.0 * part / whole : 0.0; }

Traits draw_traits(const Scenario& s, const Structure& st, Rng& rng) {
  Traits t;
  // The CU model's acreage follows the mapped land; a structure with no mapped
  // land still irrigates a little (its land lies outside the mapped cells).
  t.acres = st.acres > 0 ? st.acres * rng.uniform(0.96, 1.04) : s.cell_acres() * rng.uniform(0.5, 1.0);
  t.sprinkler = std::clamp(st.sprinkler, 0.0, 0.95);
  t.wells = std::min(1.0, std::max(t.sprinkler + 0.05, rng.uniform(0.55, 1.0)));
  t.loss = rng.uniform(0.12, 0.28);
  t.sw_share = rng.uniform(0.45, 1.0);
  t.pump_cover = rng.uniform(0.75, 1.0);
  t.eff_flood = rng.uniform(0.45, 0.60);
  t.eff_sprinkler = rng.uniform(0.75, 0.85);
  t.stock_water = rng.uniform() < 0.3 ? rng.uniform(0.01, 0.03) : 0.0;
  t.crops = rng.uniform() < 0.05 ? 10 : rng.integer(2, 5);
  double sum = 0;
  for (std::int32_t c = 0; c < t.crops; ++c) sum += t.crop_share[static_cast<std::size_t>(c)] = rng.uniform(0.2, 1.0);
  for (std::int32_t c = 0; c < t.crops; ++c) t.crop_share[static_cast<std::size_t>(c)] /= sum;
  for (std::int32_t j = 0; j < std::clamp(s.opt.isir, 0, 5); ++j)
    t.sir_share.push_back(rng.uniform() < 0.3 ? 0.0 : rng.uniform(0.01, 0.08));
  return t;
}

Year draw_year(const Traits& t, std::int32_t year, const Weather& w, Rng& rng) {
  Year y;
  y.year = year;
  y.acres = r1(t.acres * rng.uniform(0.95, 1.02));
  const double sprinkler = std::clamp(t.sprinkler * rng.uniform(0.97, 1.03), 0.0, t.wells);
  y.p1 = r1(100.0 * t.wells);
  y.p2 = y.p1 > 0 ? std::min(100.0, r1(100.0 * 100.0 * sprinkler / y.p1)) : 0.0;
  const double sp = y.p1 * y.p2 / 10000.0;  // the sprinkler share the reader derives
  // Running totals of the crop acres; the last positive one is the year's area.
  double run = 0;
  for (std::int32_t c = 0; c < t.crops; ++c) {
    run += t.crop_share[static_cast<std::size_t>(c)] * y.acres;
    y.areas[static_cast<std::size_t>(c)] = c + 1 == t.crops ? y.acres : r1(run);
  }
  for (std::size_t m = 0; m < 12; ++m) {
    Budget& b = y.month[m];
    const double jitter = rng.uniform(0.97, 1.03);
    b.pet = r1(y.acres * kPet[m] * w.et * jitter);
    b.eff_precip = r1(std::min(b.pet, y.acres * kPrecip[m] * w.precip * rng.uniform(0.7, 1.3)));
    if (in_season(m)) {
      // Winter moisture left in the soil helps the first months of the season.
      b.soil = m == 3 || m == 4 ? r1(std::min(0.5 * (b.pet - b.eff_precip), y.acres * rng.uniform(0.02, 0.08))) : 0.0;
      b.req = std::max(0.0, b.pet - b.eff_precip - b.soil);
      const double loss = std::clamp(t.loss + rng.uniform(-0.02, 0.02), 0.10, 0.30);
      b.demand = r1(b.req * ((1.0 - sp) / t.eff_flood + sp / t.eff_sprinkler) / (1.0 - loss));
      const double supply = t.sw_share * kRiver[m] * w.river * rng.uniform(0.9, 1.1);
      b.div = r1(std::max(std::min(b.demand * supply, b.demand * 1.15), b.req * t.sw_share));
      b.loss = r1(b.div * loss);
    } else if (t.stock_water > 0) {
      // Stock water through the winter: no crop use, most of it lost or returned.
      b.div = r1(y.acres * t.stock_water * rng.uniform(0.8, 1.2));
      b.loss = r1(b.div * rng.uniform(0.25, 0.30));
    }
    b.short_div = std::max(0.0, b.demand - b.div);
    b.delivered = b.div - b.loss;
    b.sw_flood = b.delivered * (1.0 - sp);
    b.sw_sprinkler = b.delivered - b.sw_flood;
    const double req_flood = b.req * (1.0 - sp), req_sprinkler = b.req * sp;
    const double cu_flood = std::min(req_flood, t.eff_flood * b.sw_flood);
    const double cu_sprinkler = std::min(req_sprinkler, t.eff_sprinkler * b.sw_sprinkler);
    b.sw_cu = r1(cu_flood + cu_sprinkler);
    b.swrf = std::max(0.0, b.delivered - b.sw_cu);
    // Wells make up what the river does not, as far as their capacity goes;
    // the sprinkler share of the well land takes its share of the pumping.
    if (in_season(m)) {
      const double need = std::max(0.0, b.req - b.sw_cu);
      const double on_sprinklers = y.p2 / 100.0;
      const double eff = on_sprinklers * t.eff_sprinkler + (1.0 - on_sprinklers) * t.eff_flood;
      const double pumped = r1(need * t.wells * t.pump_cover / eff);
      b.gwsp = r1(pumped * on_sprinklers);
      b.gwns = pumped - b.gwsp;
    }
    b.gw_cu = r1(std::min(std::max(0.0, b.req - b.sw_cu), b.gwsp * t.eff_sprinkler + b.gwns * t.eff_flood));
    b.gwrf = std::max(0.0, b.gwdv() - b.gw_cu);
    b.defs = std::max(0.0, b.req - b.cu_met());
    // Sub-irrigated crops draw on the water table through the season.
    const double sub_depth = in_season(m) ? 0.8 * std::max(0.0, kPet[m] * w.et - kPrecip[m] * w.precip) : 0.0;
    for (double share : t.sir_share) {
      const double area = r1(share * y.acres), iwr = r1(area * sub_depth);
      b.sir.push_back(iwr);
      b.sir.push_back(area);
      b.sir_total += iwr;
    }
    y.total.add(b);
  }
  return y;
}

void write_budget(OutFile& f, const char* label, double acres, const Budget& b) {
  std::vector<float> tail{static_cast<float>(b.gwsp), static_cast<float>(b.gwns), static_cast<float>(b.defs)};
  for (double v : b.sir) tail.push_back(static_cast<float>(v));
  tail.push_back(static_cast<float>(b.sir_total));
  const double returns = b.swrf + b.gwrf;
  f.write(kMonthRecord, FString<5>(label),
          std::vector<float>{static_cast<float>(b.pet), static_cast<float>(b.eff_precip), static_cast<float>(b.soil)},
          static_cast<float>(b.req), static_cast<float>(b.demand), static_cast<float>(b.short_div),
          static_cast<float>(b.div), static_cast<float>(pct(b.loss, b.div)), static_cast<float>(b.loss),
          std::vector<float>{static_cast<float>(b.delivered), static_cast<float>(b.sw_flood),
                             static_cast<float>(b.sw_sprinkler), static_cast<float>(b.sw_cu)},
          static_cast<float>(pct(b.sw_cu, b.delivered)), static_cast<float>(b.swrf),
          static_cast<float>(std::max(0.0, b.req - b.sw_cu)), static_cast<float>(b.gwdv()),
          std::vector<float>{static_cast<float>(b.gw_cu), static_cast<float>(pct(b.gw_cu, b.gwdv()))},
          static_cast<float>(b.gwrf),
          std::vector<float>{static_cast<float>(b.cu_met()), static_cast<float>(b.applied()),
                             static_cast<float>(returns), static_cast<float>(pct(b.cu_met(), b.applied())),
                             static_cast<float>(b.req > 0 ? pct(b.cu_met(), b.req) : 100.0)},
          static_cast<float>(acres > 0 ? b.applied() / acres : 0.0), tail);
}

std::vector<float> summary_values(const Budget& b) {
  return {static_cast<float>(b.req),  static_cast<float>(b.div),    static_cast<float>(b.loss),
          static_cast<float>(b.swrf), static_cast<float>(b.gwdv()), static_cast<float>(b.gwrf),
          static_cast<float>(b.gwsp), static_cast<float>(b.gwns),   static_cast<float>(b.defs)};
}

std::string fmt(const char* f, double a, double b = 0.0, double c = 0.0) {
  char buf[256];
  std::snprintf(buf, sizeof buf, f, a, b, c);
  return buf;
}

const char* const kSummaryHeader =
    "  Year     Acres     CU Req  Diversion  Cnl Loss      SW RF  GW Pumped      GW RF   GW Sprnk  GW Other    Deficit";
const char* const kSummaryRule =
    "------ --------- ---------- ---------- ---------- ---------- ---------- ---------- ---------- ---------- "
    "----------";

// Title, years of record and the summaries: 8 + (n + 31) records.
void write_head(OutFile& f, const Structure& st, const Traits& t, const std::vector<Year>& years) {
  const auto n = static_cast<double>(years.size());
  std::size_t wells = 0;
  for (const Parcel& p : st.parcels) wells += p.wells.size();
  f.write(kIdRecord, FString<11>("Structure: "), FString<12>(st.id), FString<24>(st.name),
          "Water supply and CU report");
  f.line("  Consumptive use and water supply of an irrigation structure, by month");
  f.line("  Volumes in acre-feet per month, areas in acres; irrigation season April to October");
  f.line("  CU requirement = potential ET - effective precipitation - winter soil moisture");
  f.line(fmt("  Mapped irrigated land %.2f acres; sprinklers on %.0f%% of the land", st.acres, 100.0 * t.sprinkler) +
         fmt(", wells on %.0f%%", 100.0 * t.wells));
  f.line(fmt("  %.0f wells in %.0f parcels; canal loss about %.0f%% of the diversion", static_cast<double>(wells),
             static_cast<double>(st.parcels.size()), 100.0 * t.loss));
  f.line(std::string(110, '='));
  f.write(kYearsRecord, years.front().year, years.back().year);

  Budget all;
  double acres = 0;
  f.line("");
  f.line("  ANNUAL SUMMARY (acre-feet)");
  f.line(kSummaryHeader);
  f.line(kSummaryRule);
  for (const Year& y : years) {
    f.write(kAnnualRow, y.year, static_cast<float>(y.acres), summary_values(y.total));
    all.add(y.total);
    acres += y.acres;
  }
  f.line(kSummaryRule);
  f.write(kSummaryRow, FString<6>(" Total"), static_cast<float>(acres / n), summary_values(all));
  Budget mean = all;
  for (double* v : {&mean.req, &mean.div, &mean.loss, &mean.swrf, &mean.gwsp, &mean.gwns, &mean.gwrf, &mean.defs})
    *v /= n;
  f.write(kSummaryRow, FString<6>("  Avg"), static_cast<float>(acres / n), summary_values(mean));

  f.line("");
  f.line("  MONTHLY AVERAGES (acre-feet)");
  f.line(std::string(kSummaryHeader).replace(0, 6, " Month"));
  f.line(kSummaryRule);
  for (std::size_t m = 0; m < 12; ++m) {
    Budget b;
    for (const Year& y : years) b.add(y.month[m]);
    std::vector<float> v = summary_values(b);
    for (float& x : v) x = static_cast<float>(x / n);
    f.write(kSummaryRow, FString<6>(std::string("   ") + kMonthNames[m]), static_cast<float>(acres / n), v);
  }
  f.line(kSummaryRule);
  f.write(kSummaryRow, FString<6>(" Year"), static_cast<float>(acres / n), summary_values(mean));

  f.line("");
  f.write(kSummaryValue, FString<38>("  Average irrigated acres"), static_cast<float>(acres / n));
  f.write(kSummaryValue, FString<38>("  Average CU requirement (ft/yr)"),
          static_cast<float>(acres > 0 ? mean.req / (acres / n) : 0.0));
  f.write(kSummaryValue, FString<38>("  Average diversion (af/yr)"), static_cast<float>(mean.div));
  f.write(kSummaryValue, FString<38>("  Average canal loss (% of diversion)"),
          static_cast<float>(pct(mean.loss, mean.div)));
  f.write(kSummaryValue, FString<38>("  Groundwater share of supply (%)"),
          static_cast<float>(pct(mean.gwdv(), mean.gwdv() + mean.div - mean.loss)));
}

// A year: the year, six area records, twelve months and the year's total.
void write_year(OutFile& f, const Structure& st, const Year& y) {
  f.write(kYearRecord, y.year, FString<12>(st.id), st.name);
  f.write(kPercent, FString<32>("  Land with wells (%)"), static_cast<float>(y.p1));
  f.write(kPercent, FString<32>("  Well land under sprinklers (%)"), static_cast<float>(y.p2));
  f.line(fmt("  Sprinkler acres %.1f, flood acres %.1f", y.acres * y.p1 * y.p2 / 10000.0,
             y.acres * (1.0 - y.p1 * y.p2 / 10000.0)));
  f.write(kAreaLabel, FString<14>("  Crop areas: "), FString<7>("CUMUL"), " acres, running total over the crops");
  std::string head = "       ";
  for (const char* crop : kCrops) head += std::string(11 - std::string(crop).size(), ' ') + crop;
  f.line(head);
  std::vector<float> areas;
  for (double a : y.areas) areas.push_back(static_cast<float>(a));
  f.write(kAreas, FString<7>(" Acres "), areas);
  for (std::size_t m = 0; m < 12; ++m) write_budget(f, kMonthNames[m], y.acres, y.month[m]);
  write_budget(f, "Total", y.acres, y.total);
}

}  // namespace

void write_cu(const Scenario& s, Model& m) {
  Rng rng(s.opt.seed, kCuStream);
  OutFile f(m.path("cu_data.dat"));
  for (const Structure& st : s.structures) {
    const Traits t = draw_traits(s, st, rng);
    // Most records start with the run; some go back a few years before it
    // or run on past it (the reader skips those years).
    const std::int32_t first = s.first_year - (rng.uniform() < 0.4 ? rng.integer(1, 4) : 0);
    const std::int32_t last = s.last_year + (rng.uniform() < 0.15 ? rng.integer(1, 2) : 0);
    std::vector<Year> years;
    for (std::int32_t y = first; y <= last; ++y) years.push_back(draw_year(t, y, weather(s.opt.seed, y), rng));
    write_head(f, st, t, years);
    for (const Year& y : years) write_year(f, st, y);
    f.line(std::string(110, '='));
    f.line("  End of structure " + st.id);
  }
  f.close();
  m.bind("CU_Data", "cu_data.dat");
}

}  // namespace varnock::synth
