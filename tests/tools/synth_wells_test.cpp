// The well family of the generator: irrigation wells, well adjustments and
// the M&I pumping and injection tables, read back with their input layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "control/counters.hpp"
#include "synth_test_util.hpp"
#include "textio/routines.hpp"

namespace varnock {
namespace {

using namespace synth_test;

// Builds a small model for the well tests: a 14 x 18 x 3 grid, three years, five structures, and
// seed 7. The mnwflag value picks the well-record layout the tests read back. With 0, a well
// record ends at its year. With any other value, it also carries the well ID, top and bottom
// layers and the multi-parcel flag.
synth::Options small_options(std::int32_t mnwflag) {
  return {.nrow = 14,
          .ncol = 18,
          .nlay = 3,
          .years = 3,
          .structures = 5,
          .parcels = 3,
          .wells = 2,
          .mi_wells = 4,
          .mi_injection_wells = 2,
          .seed = 7,
          .mnwflag = mnwflag};
}

// Exactly these four keys are expected from write_wells. BindsItsFourKeys checks that no others
// are bound, and the seed check uses this list as every key the family binds.
const std::vector<std::string> kKeys = {"GIS_Well_Data", "Well_Adjustment_Data", "M&I_Pumping_Data",
                                        "M&I_Recharge_Data"};

// Arguments come in the file's order (layer, row, column), so a record's three integers can be
// passed as read.
bool same_cell(const synth::Cell& a, std::int32_t l, std::int32_t r, std::int32_t c) {
  return a.lay == l && a.row == r && a.col == c;
}

// file_of adds a failure and returns an empty path for a missing key, so the ASSERT stops that key
// before fs::exists is asked about an empty path.
TEST(SynthWells, BindsItsFourKeys) {
  TempDir dir;
  const synth::Model m = generate(small_options(0), dir.path() / "model", synth::write_wells).m;
  for (const std::string& key : kKeys) {
    const std::string file = file_of(m, key);
    ASSERT_FALSE(file.empty()) << key;
    EXPECT_TRUE(fs::exists(file)) << key;
  }
  EXPECT_EQ(m.bound.size(), 4u);
}

// The well file walked with its layouts: every structure, parcel and well of
// the model in order, and the counter's dimensions agree.
class WellFile : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(WellFile, HoldsTheModelsStructuresParcelsAndWells) {
  const std::int32_t mnw = GetParam();
  TempDir dir;
  const auto [s, m] = generate(small_options(mnw), dir.path() / "model", synth::write_wells);
  const std::string path = file_of(m, "GIS_Well_Data");

  Units u;
  // welcnt is the sizing step: it reads unit 40 to fill d, and the test compares those dimensions
  // with counts taken straight from the scenario.
  ASSERT_TRUE(u.open_new(unit::check, "run.chk"));
  ASSERT_TRUE(u.open_old(40, path));
  Dims d;
  welcnt(u, d);
  // zero_year counts wells whose year is 0, a value the file accepts alongside the years 1950 to
  // last_year.
  std::int32_t parcels = 0, wells = 0, zero_year = 0;
  for (const auto& st : s.structures) {
    parcels += static_cast<std::int32_t>(st.parcels.size());
    for (const auto& p : st.parcels) {
      wells += static_cast<std::int32_t>(p.wells.size());
      for (const auto& w : p.wells) zero_year += w.year == 0 ? 1 : 0;
    }
  }
  ASSERT_GT(wells, 0);
  EXPECT_GT(zero_year, 0) << "the model should hold a well whose year is 0";
  EXPECT_EQ(d.ndw, static_cast<std::int32_t>(s.structures.size()));
  EXPECT_EQ(d.ndpa, parcels);
  EXPECT_EQ(d.nwell, wells);
  // nhdwel is the number of leading comment records, each checked below to start with '#'.
  EXPECT_GE(d.nhdwel, 1);

  // Each structure record gives its ID, parcel count and the two acreages. Each parcel record adds
  // the sprinkler flag. Each well record gives layer, row, column, capacity and year, and the MNW
  // form appends ID, top, bottom and the multi-parcel flag.
  const Format kStructure{"(A12,I12,2F12.0)"};
  const Format kParcel{"(A12,I12,2F12.0,I12)"};
  const Format kWell{"(3I12,F12.0,I12)"};
  const Format kWellMnw{"(3I12,F12.0,I12,A20,3I10)"};
  // The sizing step has already read through unit 40, so the file is walked again from its first
  // record.
  u.rewind(40);
  std::string_view rec;
  for (std::int32_t c = 0; c < d.nhdwel; ++c) {
    ASSERT_TRUE(u.next_record(40, rec));
    ASSERT_EQ(rec.substr(0, 1), "#");
  }
  for (const auto& st : s.structures) {
    FString<12> id;
    std::int32_t np = -1;
    float acres = 0, wacres = 0;
    ASSERT_EQ(u.read(40, kStructure, id, np, acres, wacres), ReadStatus::ok);
    EXPECT_EQ(id.trimmed(), st.id);
    // The parcel count is asserted because the nested loop below reads exactly that many parcel
    // records; a wrong count would misalign every later read.
    ASSERT_EQ(np, static_cast<std::int32_t>(st.parcels.size()));
    double sum_a = 0, sum_w = 0;
    for (const auto& p : st.parcels) {
      sum_a += p.acres;
      sum_w += p.weighted_acres;
    }
    EXPECT_NEAR(acres, sum_a, 0.011);
    EXPECT_NEAR(wacres, sum_w, 0.011);
    for (const auto& p : st.parcels) {
      std::int32_t nw = -1, spr = -1;
      float pa = 0, pw = 0;
      ASSERT_EQ(u.read(40, kParcel, id, nw, pa, pw, spr), ReadStatus::ok);
      EXPECT_EQ(id.trimmed(), p.id);
      ASSERT_EQ(nw, static_cast<std::int32_t>(p.wells.size()));
      EXPECT_NEAR(pa, p.acres, 0.006);
      EXPECT_NEAR(pw, p.weighted_acres, 0.006);
      EXPECT_EQ(spr, p.sprinkler);
      for (const auto& w : p.wells) {
        std::int32_t l = 0, r = 0, c = 0, year = -1;
        float gpm = 0;
        // mnw 0 reads the plain well layout; any other value reads the MNW layout and checks its
        // extra fields against the scenario well.
        if (mnw == 0) {
          ASSERT_EQ(u.read(40, kWell, l, r, c, gpm, year), ReadStatus::ok);
        } else {
          FString<20> wid;
          std::int32_t top = 0, bot = 0, multi = -1;
          ASSERT_EQ(u.read(40, kWellMnw, l, r, c, gpm, year, wid, top, bot, multi), ReadStatus::ok);
          EXPECT_EQ(wid.trimmed(), w.id);
          EXPECT_EQ(top, w.top);
          EXPECT_EQ(bot, w.bottom);
          EXPECT_EQ(multi, w.multi_parcel);
        }
        EXPECT_TRUE(same_cell(w.cell, l, r, c));
        EXPECT_GE(l, 1);
        EXPECT_LE(l, s.nlay);
        // An ASSERT here rather than an EXPECT, since a well outside the grid makes the rest of
        // the walk meaningless.
        ASSERT_TRUE(r >= 1 && r <= s.nrow && c >= 1 && c <= s.ncol) << "well outside the grid";
        EXPECT_FLOAT_EQ(gpm, static_cast<float>(w.gpm));
        // A capacity of 0 marks an out-of-service well; working wells lie between 20 and 3000.
        EXPECT_TRUE(gpm == 0.0f || (gpm >= 20.0f && gpm <= 3000.0f)) << gpm;
        EXPECT_EQ(year, w.year);
        // Year 0 and years from 1950 to the last year of the run are the only values allowed.
        EXPECT_TRUE(year == 0 || (year >= 1950 && year <= s.last_year)) << year;
      }
    }
  }
  // The layout must account for every record: nothing may follow the last well of the last
  // structure.
  EXPECT_FALSE(u.next_record(40, rec)) << "records after the last structure";
}

INSTANTIATE_TEST_SUITE_P(Mnw, WellFile, ::testing::Values(0, 1));

// One M&I table read as the sizing step and the reader read it.
struct MiCase {
  // Used as the suffix of the instantiated test's name.
  const char* name;
  const char* key;
  // Unit number the table is opened on: 80 for pumping, 85 for injection in the cases below.
  int unit;
  std::int32_t mnwflag;
  // Chooses s.mi_wells when true and s.mi_injection_wells when false.
  bool pumping;
};

class MiFile : public ::testing::TestWithParam<MiCase> {};

// The table is a header of well count and year count, then per well an ID record followed by its
// yearly records. Each yearly record is a year and twelve monthly values.
TEST_P(MiFile, HeaderWellsAndYearsAgreeWithTheModel) {
  const MiCase& mc = GetParam();
  TempDir dir;
  const auto [s, m] = generate(small_options(mc.mnwflag), dir.path() / "model", synth::write_wells);
  const auto& wells = mc.pumping ? s.mi_wells : s.mi_injection_wells;
  ASSERT_FALSE(wells.empty());

  Units u;
  ASSERT_TRUE(u.open_old(mc.unit, file_of(m, mc.key)));
  textio::skipn(u, mc.unit);
  std::int32_t nwells = -1, nyears = -1;
  ASSERT_EQ(u.read_free(mc.unit, nwells, nyears), ReadStatus::ok);
  EXPECT_EQ(nwells, static_cast<std::int32_t>(wells.size()));
  // lowest starts at 9999 so that any year read lowers it.
  std::int32_t most = 0, lowest = 9999, highest = 0;
  double summer = 0, winter = 0;
  for (const auto& w : wells) {
    FString<12> id;
    std::int32_t n = -1, l = 0, r = 0, c = 0, fifth = -1, top = 0, bot = 0;
    if (mc.mnwflag == 0) {
      ASSERT_EQ(u.read_free(mc.unit, id, n, l, r, c, fifth), ReadStatus::ok);
    } else {
      ASSERT_EQ(u.read_free(mc.unit, id, n, l, r, c, fifth, top, bot), ReadStatus::ok);
      EXPECT_GE(top, 1);
      EXPECT_LE(top, bot);
      EXPECT_LE(bot, s.nlay);
    }
    EXPECT_EQ(id.trimmed(), w.id);
    EXPECT_TRUE(same_cell(w.cell, l, r, c));
    EXPECT_GT(s.ib(l, r, c), 0);
    // A well may carry records from before the first year of the run, but never fewer than the
    // run's years, and its last record is the run's last year.
    ASSERT_GE(n, s.years());
    most = std::max(most, n);
    std::int32_t prev = 0;
    for (std::int32_t k = 0; k < n; ++k) {
      std::int32_t year = 0;
      // The twelve values start at -1 so that a month left unread fails the check that every value
      // exceeds 1.
      std::vector<float> v(12, -1.0f);
      ASSERT_EQ(u.read_free(mc.unit, year, v), ReadStatus::ok);
      if (k > 0) {
        // Yearly records run consecutively, with no gaps or repeats after the first.
        EXPECT_EQ(year, prev + 1);
      }
      prev = year;
      lowest = std::min(lowest, year);
      highest = std::max(highest, year);
      for (float x : v) {
        EXPECT_GT(x, 1.0f);
        EXPECT_LT(x, 1000.0f);  // tens to hundreds of acre-feet a month
      }
      // Indices 6 and 7 are the seventh and eighth months and 0 and 1 the first two; summed over
      // all wells, the former must be larger.
      summer += v[6] + v[7];
      winter += v[0] + v[1];
    }
    EXPECT_EQ(prev, s.last_year);
  }
  // The header's year count is the largest record count of any one well, not the run's length.
  EXPECT_EQ(nyears, most) << "the header states the most yearly records of one well";
  EXPECT_LE(lowest, s.first_year);
  EXPECT_EQ(highest, s.last_year);
  EXPECT_GT(summer, winter) << "use peaks in summer";
  std::string_view rec;
  EXPECT_FALSE(u.next_record(mc.unit, rec)) << "records after the last well";
}

INSTANTIATE_TEST_SUITE_P(Tables, MiFile,
                         ::testing::Values(MiCase{"Pumping", "M&I_Pumping_Data", 80, 0, true},
                                           MiCase{"PumpingMnw", "M&I_Pumping_Data", 80, 1, true},
                                           MiCase{"Injection", "M&I_Recharge_Data", 85, 0, false},
                                           MiCase{"InjectionMnw", "M&I_Recharge_Data", 85, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no injection wells the recharge table is still written, and its header reads 0 wells and 0
// years.
TEST(SynthWells, NoMiWellsGiveAnEmptyTableWithItsHeader) {
  TempDir dir;
  synth::Options o = small_options(0);
  o.mi_injection_wells = 0;
  const synth::Model m = generate(o, dir.path() / "model", synth::write_wells).m;
  Units u;
  ASSERT_TRUE(u.open_old(85, file_of(m, "M&I_Recharge_Data")));
  textio::skipn(u, 85);
  std::int32_t n = -1, y = -1;
  ASSERT_EQ(u.read_free(85, n, y), ReadStatus::ok);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(y, 0);
}

// Adjustment records move existing wells to a neighbouring active cell; one
// moves an M&I well under the parcel ID 99999.
TEST(SynthWells, AdjustmentsMoveExistingWellsToNeighbouringActiveCells) {
  // Records are read until read_free returns anything but ok, so the count of adjustments is
  // however many records read cleanly.
  TempDir dir;
  const auto [s, m] = generate(small_options(0), dir.path() / "model", synth::write_wells);
  Units u;
  ASSERT_TRUE(u.open_old(unit::well_adjust, file_of(m, "Well_Adjustment_Data")));
  textio::skipn(u, unit::well_adjust);
  int irrigation = 0, mi = 0;
  for (;;) {
    FString<12> sid, pid;
    std::int32_t ol = 0, orow = 0, oc = 0, nl = 0, nr = 0, nc = 0;
    if (u.read_free(unit::well_adjust, sid, pid, ol, orow, oc, nl, nr, nc) != ReadStatus::ok) break;
    // A move stays in its layer and goes one step along a row or a column: the row and column
    // offsets sum to exactly 1.
    EXPECT_EQ(nl, ol);
    EXPECT_GT(s.ib(ol, orow, oc), 0) << "a well placed outside the active valley is left there";
    EXPECT_EQ(std::abs(nr - orow) + std::abs(nc - oc), 1) << "moved to a neighbouring cell";
    ASSERT_TRUE(nr >= 1 && nr <= s.nrow && nc >= 1 && nc <= s.ncol);
    EXPECT_GT(s.ib(nl, nr, nc), 0);
    if (pid.trimmed() == "99999") {
      ++mi;
      const bool found = std::any_of(s.mi_wells.begin(), s.mi_wells.end(), [&](const synth::MiWell& w) {
        return w.id == sid.trimmed() && same_cell(w.cell, ol, orow, oc);
      });
      EXPECT_TRUE(found) << sid.trimmed();
      continue;
    }
    ++irrigation;
    int matches = 0;
    // An irrigation adjustment must name exactly one existing well: its structure, its parcel and
    // its old cell.
    for (const auto& st : s.structures)
      for (const auto& p : st.parcels)
        for (const auto& w : p.wells)
          if (st.id == sid.trimmed() && p.id == pid.trimmed() && same_cell(w.cell, ol, orow, oc)) ++matches;
    EXPECT_EQ(matches, 1) << sid.trimmed() << " " << pid.trimmed();
  }
  EXPECT_EQ(irrigation, 2);
  EXPECT_EQ(mi, 1);
}

// What the pumping stage meets in a generated well overlay, in a model of a
// few structures and in the example model: sprinkler-only, flood-only and
// mixed structures, a structure whose wells are all out of service, out-of-
// service and small wells among working ones, a parcel whose every well lies
// on an inactive cell, a well on a constant-head cell, and wells that come
// into use during the run. Every other well stands on its structure's land.
struct CoverCase {
  const char* name;
  synth::Options options;
};

// Lets gtest print a case by its name instead of dumping the bytes of its Options.
void PrintTo(const CoverCase& c, std::ostream* os) { *os << c.name; }

class WellCover : public ::testing::TestWithParam<CoverCase> {};

// Builds the scenario only, without writing files, and counts each pumping case across all
// structures, parcels and wells.
TEST_P(WellCover, WellsExerciseEveryPumpingCase) {
  const synth::Scenario s = synth::build_scenario(GetParam().options);
  int sprinkler_only = 0, flood_only = 0, mixed = 0, dead_structures = 0, outages = 0, small = 0;
  int off_grid_parcels = 0, inactive = 0, constant_head = 0, before = 0, during = 0, wells = 0;
  for (const auto& st : s.structures) {
    int spr = 0, working = 0, stopped = 0;
    for (const auto& p : st.parcels) {
      spr += p.sprinkler;
      ASSERT_TRUE(p.sprinkler == 0 || p.sprinkler == 1);
      int parcel_inactive = 0;
      for (const auto& w : p.wells) {
        ++wells;
        (w.gpm > 0 ? working : stopped) += 1;
        if (w.gpm > 0 && w.gpm < 300) ++small;
        (w.year > s.first_year ? during : before) += 1;
        // An ibound of 0 is inactive, a negative value is constant head, and only wells on active
        // cells must stand on their structure's land.
        const std::int32_t ib = s.ib(w.cell.lay, w.cell.row, w.cell.col);
        if (ib == 0) ++parcel_inactive;
        if (ib < 0) ++constant_head;
        if (ib > 0) {
          const bool on_land = std::any_of(st.land.begin(), st.land.end(), [&](const synth::OverlayCell& c) {
            return c.cell.row == w.cell.row && c.cell.col == w.cell.col;
          });
          EXPECT_TRUE(on_land) << st.id << " " << p.id;
        }
      }
      inactive += parcel_inactive;
      // A parcel counts as off the grid when it has wells and all of them are on inactive cells.
      if (!p.wells.empty() && parcel_inactive == static_cast<int>(p.wells.size())) ++off_grid_parcels;
    }
    const int np = static_cast<int>(st.parcels.size());
    // Only structures with two or more parcels are classed, since a single parcel can never be
    // mixed.
    if (np >= 2) {
      if (spr == np) ++sprinkler_only;
      else if (spr == 0) ++flood_only;
      else ++mixed;
    }
    if (working == 0 && stopped > 0) ++dead_structures;
    // Outages count stopped wells only in structures that also have a working well; a structure
    // whose wells are all stopped counts as dead instead.
    if (working > 0) outages += stopped;
  }
  EXPECT_GE(sprinkler_only, 1);
  EXPECT_GE(flood_only, 1);
  EXPECT_GE(mixed, 1);
  EXPECT_GE(dead_structures, 1);
  EXPECT_GE(outages, 1) << "out-of-service wells next to working ones";
  EXPECT_GE(small, 1);
  EXPECT_GE(off_grid_parcels, 1);
  EXPECT_GE(constant_head, 1);
  EXPECT_GE(during, 1);
  EXPECT_GT(before, during);
  // Wells off the active valley are the exception.
  EXPECT_LE(inactive + constant_head, wells / 5);
}

// FewStructures uses the small model with plain layouts; Example uses the default Options.
INSTANTIATE_TEST_SUITE_P(Models, WellCover,
                         ::testing::Values(CoverCase{"FewStructures", small_options(0)},
                                           CoverCase{"Example", synth::Options{}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The share of its capacity a working well on an active cell gives in a
// stress period from begin year B to end year E, for first year Y (0 stands
// for 1950): none before Y, the years from Y on of a stress period that spans
// it, all of it once it runs.
double active_fraction(std::int32_t y, std::int32_t b, std::int32_t e) {
  // For first year Y = 2002 in the period 2000 to 2004, the share is (2004 - 2002 + 1) / (2004 -
  // 2000 + 1) = 0.6. Y = 2005 gives 0, and Y = 2000 or earlier gives 1.
  if (y == 0) y = 1950;
  if (y > e) return 0.0;
  return y > b ? static_cast<double>(e - y + 1) / static_cast<double>(e - b + 1) : 1.0;
}

// The first years give the stress periods of monthly and single-period runs
// every kind of share: a well that pumps nothing in the first months and all
// its capacity later, and, in one stress period over five years, a part.
TEST(SynthWells, FirstYearsGiveNoPartAndAllOfAWellsCapacity) {
  // Each stress period is given as its begin year at [0] and end year at [1]; both the first and
  // the last stress period are examined.
  for (const synth::Periods periods : {synth::Periods::monthly, synth::Periods::single}) {
    synth::Options o = small_options(0);
    o.years = 5;
    o.periods = periods;
    const synth::Scenario s = synth::build_scenario(o);
    int none_then_all = 0, part = 0, whole = 0;
    for (const auto& st : s.structures)
      for (const auto& p : st.parcels)
        for (const auto& w : p.wells) {
          // Only working wells on active cells pump, so all others are passed over.
          if (w.gpm <= 0 || s.ib(w.cell.lay, w.cell.row, w.cell.col) <= 0) continue;
          const double first = active_fraction(w.year, s.periods.front()[0], s.periods.front()[1]);
          const double last = active_fraction(w.year, s.periods.back()[0], s.periods.back()[1]);
          // With monthly periods, a well starting after the first year pumps nothing in the first
          // stress period and all of its capacity in the last.
          if (first == 0.0 && last == 1.0) ++none_then_all;
          if (first > 0.0 && first < 1.0) ++part;
          if (first == 1.0) ++whole;
        }
    if (periods == synth::Periods::monthly) {
      EXPECT_GE(none_then_all, 1);
    } else {
      // A single run has one stress period spanning all five years, so a well starting inside it
      // gets a part strictly between 0 and 1.
      ASSERT_EQ(s.periods.size(), 1u);
      EXPECT_GE(part, 1);
    }
    EXPECT_GE(whole, 1);
  }
}

// Uses the MNW layout and seed 8 as the other seed; with no seed_free keys, every one of the four
// files must change with the seed.
TEST(SynthWells, SameSeedSameBytesOtherSeedOtherBytes) {
  TempDir dir;
  expect_seed_determinism(dir.path(),
                          {.write = synth::write_wells, .options = small_options(1), .other_seed = 8, .keys = kKeys});
}

}  // namespace
}  // namespace varnock
