// Rim inflow data and areas, boundary flux cells and surface-water returns of
// the generator, read back with their input layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "control/counters.hpp"
#include "synth/options.hpp"
#include "synth_test_util.hpp"
#include "textio/routines.hpp"

namespace varnock {
namespace {

using namespace synth_test;

synth::Options small_options() {
  return {.nrow = 16, .ncol = 22, .nlay = 3, .years = 3, .rim_zones = 3, .sw_stations = 4, .seed = 11, .ibflx = 3};
}

const std::vector<std::string> kKeys = {"Rim_Inflow_Data", "GIS_RimInflow_Data", "Constant_Boundary_Data",
                                        "SurfaceWater_GroundWater"};

TEST(SynthRimFlux, BindsItsFourKeys) {
  TempDir dir;
  const synth::Model m = generate(small_options(), dir.path() / "model", synth::write_rim_flux_returns).m;
  EXPECT_EQ(m.bound.size(), 4u);
  for (const std::string& key : kKeys) EXPECT_TRUE(fs::exists(file_of(m, key))) << key;
}

// Per zone: the ID in columns 41-60, eight description records, and one
// record per year of the run (the control file's NRIMY) with a spring peak.
TEST(SynthRimFlux, RimInflowHasOneBlockPerZoneWithEveryYearOfTheRun) {
  TempDir dir;
  const auto [s, m] = generate(small_options(), dir.path() / "model", synth::write_rim_flux_returns);
  const int unit = 50;
  Units u;
  ASSERT_TRUE(u.open_old(unit, file_of(m, "Rim_Inflow_Data")));
  // skipn steps past the file's leading comment records, so the next read lands on the first
  // zone's ID record.
  textio::skipn(u, unit);
  // kZone skips 40 columns and reads a 20-character ID, kSkip takes a description record whole,
  // and kYear reads a 10-column year followed by twelve monthly values 10 columns wide.
  const Format kZone{"(40X,A20)"}, kSkip{"(A72)"}, kYear{"(I10,12F10.0)"};
  ASSERT_EQ(s.rim_zones.size(), 3u);
  for (const auto& z : s.rim_zones) {
    FString<20> id;
    ASSERT_EQ(u.read(unit, kZone, id), ReadStatus::ok);
    EXPECT_EQ(id.trimmed(), z.id);
    FString<72> text;
    for (int k = 0; k < 8; ++k) ASSERT_EQ(u.read(unit, kSkip, text), ReadStatus::ok);
    double spring = 0, winter = 0;
    for (std::int32_t y = s.first_year; y <= s.last_year; ++y) {
      std::int32_t year = 0;
      // The values are preset to -1 so that a month the read leaves unset fails the lower bound
      // below.
      std::vector<float> v(12, -1.0f);
      ASSERT_EQ(u.read(unit, kYear, year, v), ReadStatus::ok);
      EXPECT_EQ(year, y);
      for (float x : v) {
        EXPECT_GE(x, 50.0f);
        EXPECT_LT(x, 10000.0f);  // hundreds to thousands of acre-feet a month
      }
      // Indices 4 and 5 are May and June, and 0 and 1 are January and February; the sums run over
      // every year of one zone before they are compared.
      spring += v[4] + v[5];
      winter += v[0] + v[1];
    }
    EXPECT_GT(spring, 2.0 * winter) << "snowmelt peak in May and June";
  }
  std::string_view rec;
  // A false from next_record shows that the last zone's last year record ends the file.
  EXPECT_FALSE(u.next_record(unit, rec)) << "records after the last zone";
}

// The rim area overlay: counted by its counter, blocks and cells as in the model.
TEST(SynthRimFlux, RimAreasHoldTheZonesCells) {
  TempDir dir;
  const auto [s, m] = generate(small_options(), dir.path() / "model", synth::write_rim_flux_returns);
  Units u;
  ASSERT_TRUE(u.open_new(unit::check, "run.chk"));
  ASSERT_TRUE(u.open_old(45, file_of(m, "GIS_RimInflow_Data")));
  Dims d;
  // rmacnt counts the overlay on unit 45 into d: nrz zones, nrzcel cells in total and nhdrma
  // header records.
  rmacnt(u, d);
  std::int32_t cells = 0;
  // The expected cell count is the sum over zones, e.g. zones of 5, 7 and 4 cells give 16.
  for (const auto& z : s.rim_zones) cells += static_cast<std::int32_t>(z.cells.size());
  ASSERT_GT(cells, 0);
  EXPECT_EQ(d.nrz, static_cast<std::int32_t>(s.rim_zones.size()));
  EXPECT_EQ(d.nrzcel, cells);
  EXPECT_GE(d.nhdrma, 1);

  // kArea reads a 20-character zone ID, a 4-digit cell count, the total acres and the weighted
  // total; kCell reads layer, row and column, then acres and factor.
  const Format kArea{"(A20,I4,2F12.0)"}, kCell{"(3I12,2F12.0)"};
  // rmacnt has already read unit 45, so it is rewound and the nhdrma header records are skipped
  // before the zone blocks.
  u.rewind(45);
  std::string_view rec;
  for (std::int32_t k = 0; k < d.nhdrma; ++k) ASSERT_TRUE(u.next_record(45, rec));
  for (const auto& z : s.rim_zones) {
    FString<20> id;
    std::int32_t n = -1;
    float total = 0, weighted = 0;
    ASSERT_EQ(u.read(45, kArea, id, n, total, weighted), ReadStatus::ok);
    EXPECT_EQ(id.trimmed(), z.id);
    ASSERT_EQ(n, static_cast<std::int32_t>(z.cells.size()));
    double sum = 0, wsum = 0;
    for (const auto& c : z.cells) {
      std::int32_t l = 0, r = 0, col = 0;
      float acres = 0, factor = 0;
      ASSERT_EQ(u.read(45, kCell, l, r, col, acres, factor), ReadStatus::ok);
      EXPECT_EQ(l, c.cell.lay);
      EXPECT_EQ(r, c.cell.row);
      EXPECT_EQ(col, c.cell.col);
      // Every listed cell must be active in the scenario's ib array.
      EXPECT_GT(s.ib(l, r, col), 0);
      EXPECT_NEAR(acres, c.size, 0.006);
      EXPECT_GT(acres, 0.0f);
      // A cell's area may be a part of a grid cell but never more than a whole one, with 0.01 of
      // slack for rounding.
      EXPECT_LE(acres, s.cell_acres() + 0.01);
      EXPECT_NEAR(factor, c.factor, 0.006);
      sum += acres;
      wsum += acres * factor;
    }
    // The header totals must match the sums of their own cells; the tolerances are wider than per
    // cell because each cell's rounding adds up.
    EXPECT_NEAR(total, sum, 0.02);
    EXPECT_NEAR(weighted, wsum, 0.05);
  }
  EXPECT_FALSE(u.next_record(45, rec));
}

// True when no active cell lies beyond (l, r, c) in the named direction.
bool on_edge(const synth::Scenario& s, std::int32_t l, std::int32_t r, std::int32_t c, const std::string& dir) {
  // di and dj are the row and column steps: North goes up a row, South down, West left a column
  // and East right.
  const int di = dir == "North" ? -1 : dir == "South" ? 1 : 0;
  const int dj = dir == "West" ? -1 : dir == "East" ? 1 : 0;
  // The walk starts at the neighbour and runs to the grid border in the same layer; for North from
  // row 5 it checks rows 4, 3, 2 and 1 of that column.
  for (std::int32_t i = r + di, j = c + dj; i >= 1 && i <= s.nrow && j >= 1 && j <= s.ncol; i += di, j += dj)
    if (s.ib(l, i, j) > 0) return false;
  return true;
}

// trim_name drops leading blanks, cuts at the first double blank, then drops trailing blanks; "
// North  x" becomes "North  x", then "North".
std::string trim_name(std::string_view v) {
  std::string t(v);
  // For an all-blank string find_first_not_of gives npos, so the whole string is erased.
  t.erase(0, t.find_first_not_of(' ') == std::string::npos ? t.size() : t.find_first_not_of(' '));
  const auto dbl = t.find("  ");
  if (dbl != std::string::npos) t.erase(dbl);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

// name becomes the test suffix, and ibflx sets how many flux directions the scenario gets.
struct FluxCase {
  const char* name;
  std::int32_t nrow, ncol, nlay, ibflx;
};

class BoundaryFile : public ::testing::TestWithParam<FluxCase> {};

// Every direction of the control file gets edge cells in every layer that can
// carry flux; one "N/A" record and one unknown direction come along; the file
// never holds more records than the reader takes.
TEST_P(BoundaryFile, CellsOnTheValleyEdgeByDirection) {
  const FluxCase& fc = GetParam();
  TempDir dir;
  synth::Options o = small_options();
  o.nrow = fc.nrow;
  o.ncol = fc.ncol;
  o.nlay = fc.nlay;
  o.ibflx = fc.ibflx;
  o.structures = 3;
  const auto [s, m] = generate(o, dir.path() / "model", synth::write_rim_flux_returns);
  ASSERT_EQ(s.flux_directions.size(), static_cast<std::size_t>(fc.ibflx));
  const int unit = 104;
  Units u;
  ASSERT_TRUE(u.open_old(unit, file_of(m, "Constant_Boundary_Data")));
  textio::skipn(u, unit);
  std::int32_t mxbnd = -1, second = -1, itmp = -1;
  // The first data record gives mxbnd, the number of boundary records, and a second value that is
  // read but not checked; itmp follows after more comments.
  ASSERT_EQ(u.read_free(unit, mxbnd, second), ReadStatus::ok);
  textio::skipn(u, unit);
  ASSERT_EQ(u.read_free(unit, itmp), ReadStatus::ok);
  EXPECT_GT(mxbnd, 0);
  EXPECT_LE(mxbnd, 2000);

  const Format kRec{"(3I10,2F10.0,A10)"};
  // Flux records may lie in at most the first five layers, so six-layer grids use five and the
  // one-layer grid uses one.
  const std::int32_t layers = std::min(5, s.nlay);
  std::map<std::pair<std::string, std::int32_t>, int> per;  // (direction, layer) -> cells
  int na = 0, unknown = 0, matched = 0;
  // Exactly mxbnd records are read; the check after the loop shows that none follow.
  for (std::int32_t k = 0; k < mxbnd; ++k) {
    std::int32_t l = 0, r = 0, c = 0;
    float head = 0, cond = 0;
    FString<10> name;
    ASSERT_EQ(u.read(unit, kRec, l, r, c, head, cond, name), ReadStatus::ok) << "record " << k + 1;
    ASSERT_TRUE(l >= 1 && l <= layers && r >= 1 && r <= s.nrow && c >= 1 && c <= s.ncol);
    EXPECT_GT(cond, 0.0f);
    // The head must lie below ground at that cell and less than 100 below it.
    EXPECT_LT(head, s.ground(r, c));
    EXPECT_GT(head, s.ground(r, c) - 100.0f);
    const std::string dn = trim_name(name.view());
    // N/A and unknown-direction records are only counted; the active-cell and edge checks apply to
    // matched directions alone.
    if (dn == "N/A") {
      ++na;
      continue;
    }
    if (std::find(s.flux_directions.begin(), s.flux_directions.end(), dn) == s.flux_directions.end()) {
      ++unknown;
      continue;
    }
    ++matched;
    EXPECT_GT(s.ib(l, r, c), 0);
    EXPECT_TRUE(on_edge(s, l, r, c, dn)) << dn << " " << r << " " << c;
    // The tally per (direction, layer) lets the final loop require cells for each direction in
    // every flux layer.
    ++per[{dn, l}];
  }
  std::string_view rec;
  EXPECT_FALSE(u.next_record(unit, rec)) << "records past mxbnd";
  EXPECT_EQ(na, 1);
  EXPECT_EQ(unknown, 1);
  EXPECT_EQ(matched + na + unknown, mxbnd);
  for (const auto& d : s.flux_directions)
    for (std::int32_t l = 1; l <= layers; ++l) EXPECT_GT((per[{d, l}]), 0) << d << " layer " << l;
}

// The three grids are the small default, a 12 by 12 one-layer grid with one direction, and a 200
// by 400 six-layer grid with four directions.
INSTANTIATE_TEST_SUITE_P(Grids, BoundaryFile,
                         ::testing::Values(FluxCase{"Small", 16, 22, 3, 3}, FluxCase{"OneDirection", 12, 12, 1, 1},
                                           FluxCase{"LargeSixLayers", 200, 400, 6, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// Surface-water returns: after the comments one header record, then records
// grouped by year ascending, every station once a year, covering the run.
TEST(SynthRimFlux, ReturnsAreGroupedByYearAndCoverTheRun) {
  TempDir dir;
  const auto [s, m] = generate(small_options(), dir.path() / "model", synth::write_rim_flux_returns);
  const int unit = 112;
  Units u;
  ASSERT_TRUE(u.open_old(unit, file_of(m, "SurfaceWater_GroundWater")));
  textio::skipn(u, unit);
  std::string_view rec;
  // The first record after the comments is the header, so it must not start with '#'.
  ASSERT_TRUE(u.next_record(unit, rec));
  EXPECT_NE(rec.substr(0, 1), "#");
  // The layout is a 4-column year, a blank, a 12-character station ID, twelve monthly volumes 8
  // wide and a 13-wide annual total.
  const Format kRec{"(I4,1X,A12,12F8.0,F13.0)"};
  std::map<std::int32_t, std::vector<std::string>> by_year;
  std::int32_t prev = 0;
  for (;;) {
    std::int32_t year = 0;
    FString<12> id;
    std::vector<float> v(12);
    float total = 0;
    const ReadStatus st = u.read(unit, kRec, year, id, v, total);
    // Only end of file stops the loop; any other status besides ok fails the test.
    if (st == ReadStatus::end) break;
    ASSERT_EQ(st, ReadStatus::ok);
    EXPECT_GE(year, prev) << "years ascending";
    prev = year;
    by_year[year].emplace_back(id.trimmed());
    double sum = 0;
    for (float x : v) {
      EXPECT_GT(x, 0.0f);
      EXPECT_LT(x, 1000.0f);  // tens to hundreds of acre-feet a month
      sum += x;
    }
    EXPECT_NEAR(total, sum, 0.2);
    // Index 6 is July and index 0 is January.
    EXPECT_GT(v[6], v[0]) << "returns follow the irrigation season";
  }
  ASSERT_FALSE(by_year.empty());
  // The returns may start before the run's first year but must end at its last year.
  EXPECT_LE(by_year.begin()->first, s.first_year);
  EXPECT_EQ(by_year.rbegin()->first, s.last_year);
  // For a missing year by_year[y] inserts an empty list, which fails; each year must list the
  // stations in the order of s.sw_stations.
  for (std::int32_t y = by_year.begin()->first; y <= s.last_year; ++y)
    EXPECT_EQ(by_year[y], s.sw_stations) << y;
}

// Stations named after structures: the first N stations take the IDs of the
// first N structures (so their returns reach those structures' land); every
// other byte of the file stays as without the option, whose default names no
// structure.
TEST(SynthRimFlux, ReturnStationsNamedAfterStructures) {
  TempDir dir;
  synth::Options o = small_options();
  const auto plain = generate(o, dir.path() / "plain", synth::write_rim_flux_returns);
  o.sw_return_structures = 2;
  const auto named = generate(o, dir.path() / "named", synth::write_rim_flux_returns);
  // With four default stations and no ID shared with a structure, any renaming shows up in the
  // comparison.
  ASSERT_EQ(plain.s.sw_stations.size(), 4u);
  for (const std::string& id : plain.s.sw_stations) {
    for (const synth::Structure& st : plain.s.structures) EXPECT_NE(id, st.id);
  }
  // With the option at 2, stations 0 and 1 take the IDs of structures 0 and 1, while stations 2
  // and 3 keep their plain names.
  const std::vector<std::string> want = {plain.s.structures[0].id, plain.s.structures[1].id,
                                         plain.s.sw_stations[2], plain.s.sw_stations[3]};
  EXPECT_EQ(named.s.sw_stations, want);

  const auto a = lines_of(read_file(file_of(plain.m, "SurfaceWater_GroundWater")));
  const auto b = lines_of(read_file(file_of(named.m, "SurfaceWater_GroundWater")));
  ASSERT_EQ(a.size(), b.size());
  // heading counts the leading comment lines plus the one header record; these lines must be
  // identical in both files.
  const int heading = leading_comments(read_file(file_of(plain.m, "SurfaceWater_GroundWater"))) + 1;
  int records = 0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (static_cast<int>(k) < heading) {
      EXPECT_EQ(a[k], b[k]);
      continue;
    }
    // Year (columns 1-4), ID (6-17), then the volumes.
    ASSERT_GE(a[k].size(), 17u);
    ASSERT_GE(b[k].size(), 17u);
    // The first five characters are the year and its blank, and from the eighteenth character on
    // come the volumes.
    EXPECT_EQ(a[k].substr(0, 5), b[k].substr(0, 5));
    EXPECT_EQ(a[k].substr(17), b[k].substr(17));
    // Records cycle through the four stations in the same order every year, so records % 4 gives
    // the station index.
    const std::size_t station = static_cast<std::size_t>(records % 4);
    EXPECT_EQ(trim_name(a[k].substr(5, 12)), plain.s.sw_stations[station]);
    EXPECT_EQ(trim_name(b[k].substr(5, 12)), want[station]);
    ++records;
  }
  // With years = 3 this makes 16 records, four stations in each of years + 1 yearly groups.
  EXPECT_EQ(records, 4 * (o.years + 1));
  // The other families do not depend on the station names.
  for (const char* key : {"Rim_Inflow_Data", "GIS_RimInflow_Data", "Constant_Boundary_Data"}) {
    EXPECT_EQ(read_file(file_of(plain.m, key)), read_file(file_of(named.m, key))) << key;
  }
}

// The accepted values run from 0 up to the smaller of the station and structure counts; 5 exceeds
// the four default stations, and with 9 stations and 3 structures the limit is 3.
TEST(SynthRimFlux, ReturnStructuresOptionTakesUpToTheStationsAndStructures) {
  const struct {
    std::vector<std::string> args;
    bool ok;
  } cases[] = {{{"--sw-return-structures", "0"}, true},
               {{"--sw-return-structures", "4"}, true},  // 4 stations and 12 structures by default
               {{"--sw-return-structures", "5"}, false},
               {{"--sw-return-structures", "-1"}, false},
               {{"--sw-stations", "9", "--structures", "3", "--sw-return-structures", "3"}, true},
               {{"--sw-stations", "9", "--structures", "3", "--sw-return-structures", "4"}, false}};
  for (const auto& c : cases) {
    // The trace labels each case by its last argument, the option's value.
    SCOPED_TRACE(c.args.back());
    synth::Options o;
    std::string dir, error;
    EXPECT_EQ(synth::parse_options(c.args, o, dir, error), c.ok);
    // A failed parse must leave an error message, and a successful parse must leave the message
    // empty.
    EXPECT_EQ(error.empty(), c.ok) << error;
  }
  // A default of zero means plain station names, which the previous test relies on.
  EXPECT_EQ(synth::Options{}.sw_return_structures, 0);
}

TEST(SynthRimFlux, SameSeedSameBytesOtherSeedOtherBytes) {
  TempDir dir;
  // Seed 11 from small_options is compared against seed 12 across all four kKeys files.
  expect_seed_determinism(
      dir.path(),
      {.write = synth::write_rim_flux_returns, .options = small_options(), .other_seed = 12, .keys = kKeys});
}

}  // namespace
}  // namespace varnock
