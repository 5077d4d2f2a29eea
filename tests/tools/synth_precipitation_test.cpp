// The precipitation family of the scenario generator, read back with the
// record layouts and counters the program itself uses on these files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "control/counters.hpp"
#include "synth_test_util.hpp"
#include "textio/routines.hpp"

namespace varnock::synth {
namespace {

using namespace synth_test;

// Layouts the readers use on these files.
const Format kZoneHead{"(A8,A3,A12,1X,I12,2F12.0)"};
// Zone cell record: layer, 12 skipped columns, row and column, then acres and a factor, every
// field 12 columns wide.
const Format kZoneCell{"(I12,12X,2I12,2F12.0)"};
// County-HUC record: year in 4 columns, 6 skipped, a 10-character county name, an 8-character HUC,
// then twelve monthly values of 10 columns each.
const Format kCountyHuc{"(I4,6X,A10,A8,12F10.0)"};
// Station names: 7 skipped columns, then up to twenty names of 10 characters.
const Format kStationNames{"(7X,20A10)"};
// Station record: 4 skipped columns, a year, then up to 999 values of six columns with two
// decimals.
const Format kStationRecord{"(4X,I4,999F6.2)"};

// The ten keys write_precipitation binds. The binding test expects exactly this many.
const std::vector<std::string> kKeys = {"GIS_PrecipZone_Data",   "CountyHucPpt_Irr",       "CountyHucPpt_Non",
                                        "Krigged_Precipitation", "GIS_Sand_Dunes",         "Orographic_Ground_Data",
                                        "Orographic_Ppt_Data",   "Orographic_Ppt_Weights", "Orographic_Irrig_Land",
                                        "Orographic_NonIrr_Land"};

// A 14 by 18 valley over three years from 1998, with 5 structures, 3 counties, 2 HUCs and 5
// stations. The zone test still expects every HUC and county to appear in it.
Options small_options() {
  return {
      .nrow = 14, .ncol = 18, .first_year = 1998, .years = 3, .structures = 5, .counties = 3, .hucs = 2, .stations = 5};
}

// The number of comment lines at the top of a file, counted from its text.
int leading_hash_lines(const std::string& path) { return leading_comments(read_file(path)); }

// Removes trailing spaces only; leading spaces are kept.
std::string trim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// One zone block as read. Layer, row and column are stored as floats in each cell and cast back to
// int by callers.
struct ZoneRead {
  std::string huc, abbrev, code;
  std::int32_t n = 0;
  float total = 0, weighted = 0;
  std::vector<std::array<float, 5>> cells;  // layer, row, column, acres, factor
};

// Skips comments, then reads zone headers until end of file. Any other failed read is recorded and
// ends the list early, so the result may be short.
std::vector<ZoneRead> read_zones(const std::string& path, int comments) {
  std::vector<ZoneRead> zones;
  Units u;
  EXPECT_TRUE(u.open_old(16, path));
  std::string_view rec;
  for (int k = 0; k < comments; ++k) EXPECT_TRUE(u.next_record(16, rec));
  for (;;) {
    FString<8> huc;
    FString<3> ab;
    FString<12> code;
    ZoneRead z;
    const ReadStatus st = u.read(16, kZoneHead, huc, ab, code, z.n, z.total, z.weighted);
    // End of file before a header is the normal way out.
    if (st == ReadStatus::end) break;
    EXPECT_EQ(st, ReadStatus::ok);
    if (st != ReadStatus::ok) break;
    z.huc = trim(huc.view());
    z.abbrev = trim(ab.view());
    z.code = trim(code.view());
    // A block's cells are read n times even if one read fails. Each failure is recorded, and the
    // zone keeps whatever was read.
    for (std::int32_t c = 0; c < z.n; ++c) {
      std::int32_t lay = 0, row = 0, col = 0;
      float acres = 0, factor = 0;
      EXPECT_EQ(u.read(16, kZoneCell, lay, row, col, acres, factor), ReadStatus::ok);
      z.cells.push_back({static_cast<float>(lay), static_cast<float>(row), static_cast<float>(col), acres, factor});
    }
    zones.push_back(z);
  }
  return zones;
}

TEST(SynthPrecipitation, BindsEveryKeyOfTheFamilyToAFile) {
  TempDir dir;
  const Model m = generate(small_options(), dir.path() / "model", write_precipitation).m;
  // Bound files must number exactly the keys; each must be a regular, non-empty file.
  ASSERT_EQ(m.bound.size(), std::size(kKeys));
  for (const std::string& key : kKeys) {
    SCOPED_TRACE(key);
    const std::string path = file_of(m, key);
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_GT(fs::file_size(path), 0u);
  }
}

TEST(SynthPrecipitation, PrecipitationZonesCoverTheValleyAndMatchTheCounter) {
  TempDir dir;
  const auto [s, m] = generate(small_options(), dir.path() / "model", write_precipitation);
  const std::string path = file_of(m, "GIS_PrecipZone_Data");
  const int comments = leading_hash_lines(path);
  const std::vector<ZoneRead> zones = read_zones(path, comments);

  Dims d;
  {
    Units u;
    open_check_and_log(u);
    ASSERT_TRUE(u.open_old(16, path));
    // pcpcnt must report the zone blocks, their total cells and the comment lines.
    pcpcnt(u, d);
  }
  std::int32_t cells = 0;
  for (const ZoneRead& z : zones) cells += z.n;
  EXPECT_EQ(d.nch, static_cast<std::int32_t>(zones.size()));
  EXPECT_EQ(d.npcl, cells);
  EXPECT_EQ(d.nhdpcp, comments);

  // The known HUCs, irrigated and native land codes, and county abbreviations a zone may name.
  std::set<std::string> hucs(s.hucs.begin(), s.hucs.end()), irrigated(s.irrigated_codes.begin(), s.irrigated_codes.end()),
      native(s.native_codes.begin(), s.native_codes.end()), abbrevs;
  for (const County& c : s.counties) abbrevs.insert(c.abbrev);
  // Acres of each cell over all zones, its irrigated acres, and the
  // (HUC, county) it was given.
  std::map<std::pair<int, int>, double> acres, irr_acres;
  std::map<std::pair<int, int>, std::pair<std::string, std::string>> place;
  std::set<std::tuple<std::string, std::string, std::string>> seen;
  for (const ZoneRead& z : zones) {
    SCOPED_TRACE(z.huc + " " + z.abbrev + " " + z.code);
    EXPECT_TRUE(hucs.count(z.huc));
    EXPECT_TRUE(abbrevs.count(z.abbrev));
    // The code decides whether a zone's acres count toward a cell's irrigated part.
    const bool irr = irrigated.count(z.code) > 0;
    EXPECT_TRUE(irr || native.count(z.code));
    // A (HUC, county, code) triple may head only one zone.
    EXPECT_TRUE(seen.insert({z.huc, z.abbrev, z.code}).second) << "zone listed twice";
    ASSERT_GT(z.n, 0);
    double total = 0, weighted = 0;
    for (const auto& c : z.cells) {
      const int row = static_cast<int>(c[1]), col = static_cast<int>(c[2]);
      EXPECT_EQ(c[0], 1.0f);
      ASSERT_TRUE(row >= 1 && row <= s.nrow && col >= 1 && col <= s.ncol);
      EXPECT_GT(s.ib(1, row, col), 0) << row << "," << col;
      EXPECT_GT(c[3], 0.0f);
      EXPECT_TRUE(c[4] > 0.0f && c[4] <= 1.0f);
      total += c[3];
      weighted += c[3] * c[4];
      acres[{row, col}] += c[3];
      if (irr) irr_acres[{row, col}] += c[3];
      // place holds the first (HUC, county) seen for each cell. Any later zone listing that cell
      // must agree with it.
      const auto [it, fresh] = place.insert({{row, col}, {z.huc, z.abbrev}});
      if (!fresh) {
        EXPECT_EQ(it->second, std::make_pair(z.huc, z.abbrev)) << "a cell in two HUCs or counties";
      }
    }
    // Totals must agree to 0.005 per cell plus 0.01. The weighted total allows 0.01 per cell plus
    // 0.01.
    EXPECT_NEAR(z.total, total, 0.005 * z.n + 0.01);
    EXPECT_NEAR(z.weighted, weighted, 0.01 * z.n + 0.01);
  }
  // Every active cell is covered once in full; its irrigated part is the land
  // the structures irrigate there.
  std::map<std::pair<int, int>, double> land;
  for (const Structure& st : s.structures)
    for (const OverlayCell& c : st.land) land[{c.cell.row, c.cell.col}] += c.size;
  const std::vector<Cell> active = s.active_cells();
  // Every listed cell is active, so equal counts mean every active cell appears in some zone.
  EXPECT_EQ(acres.size(), active.size());
  for (const Cell& c : active) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    const std::pair<int, int> at{c.row, c.col};
    // Each cell's zones sum to a full cell within 0.011; its irrigated zones sum to the
    // structures' land there within 0.006.
    EXPECT_NEAR(acres[at], s.cell_acres(), 0.011);
    EXPECT_NEAR(irr_acres[at], land[at], 0.006);
  }
  // The small valley still holds every HUC and county.
  std::set<std::string> zone_hucs, zone_counties;
  for (const ZoneRead& z : zones) {
    zone_hucs.insert(z.huc);
    zone_counties.insert(z.abbrev);
  }
  EXPECT_EQ(zone_hucs, hucs);
  EXPECT_EQ(zone_counties, abbrevs);
}

TEST(SynthPrecipitation, CountyHucRecordsNameEveryPairEachYear) {
  TempDir dir;
  const auto [s, m] = generate(small_options(), dir.path() / "model", write_precipitation);
  // One record per county-HUC pair a year, e.g. 3 counties by 2 HUCs gives 6 pairs and 18 records
  // over three years.
  const std::size_t nchp = s.counties.size() * s.hucs.size();
  const std::string files[2] = {file_of(m, "CountyHucPpt_Irr"), file_of(m, "CountyHucPpt_Non")};

  Dims d;
  {
    Units u;
    open_check_and_log(u);
    ASSERT_TRUE(u.open_old(17, files[0]));
    ASSERT_TRUE(u.open_old(18, files[1]));
    // pptcnt counts both files at once, with the irrigated file on 17 and the non-irrigated file
    // on 18.
    pptcnt(u, d);
  }
  EXPECT_EQ(d.npi, static_cast<std::int32_t>(nchp) * s.years());
  EXPECT_EQ(d.npn, static_cast<std::int32_t>(nchp) * s.years());
  EXPECT_EQ(d.nhdpi, leading_hash_lines(files[0]));
  EXPECT_EQ(d.nhdpn, leading_hash_lines(files[1]));

  std::set<std::pair<std::string, std::string>> pairs;  // (county name, HUC) of the control file
  for (const County& c : s.counties)
    for (const std::string& h : s.hucs) pairs.insert({c.name, h});

  double annual[2] = {0, 0}, winter[2] = {0, 0}, summer[2] = {0, 0};
  for (int t = 0; t < 2; ++t) {
    SCOPED_TRACE(files[t]);
    Units u;
    // Each file is read in turn on unit 17 through a fresh Units.
    ASSERT_TRUE(u.open_old(17, files[t]));
    std::string_view rec;
    for (int k = 0; k < leading_hash_lines(files[t]); ++k) ASSERT_TRUE(u.next_record(17, rec));
    std::vector<std::pair<std::string, std::string>> stations;
    // The loop runs npi times for both files; npn was checked equal to it above.
    for (std::int32_t r = 0; r < d.npi; ++r) {
      std::int32_t year = 0;
      FString<10> county;
      FString<8> huc;
      std::vector<float> v(12);
      ASSERT_EQ(u.read(17, kCountyHuc, year, county, huc, v), ReadStatus::ok);
      const auto id = std::make_pair(trim(county.view()), trim(huc.view()));
      // Year by year, the pairs in the order the first year names them.
      EXPECT_EQ(year, s.first_year + r / static_cast<std::int32_t>(nchp));
      // The first year's records fix the order of pairs. Each later record must repeat the pair at
      // r % nchp.
      if (static_cast<std::size_t>(r) < nchp) {
        EXPECT_TRUE(pairs.count(id)) << id.first << " " << id.second;
        stations.push_back(id);
      } else {
        EXPECT_EQ(id, stations[static_cast<std::size_t>(r) % nchp]);
      }
      for (int mo = 0; mo < 12; ++mo) {
        EXPECT_GE(v[static_cast<std::size_t>(mo)], 0.0f);
        annual[t] += v[static_cast<std::size_t>(mo)];
        // Winter is January to March plus December; summer is June to August.
        if (mo <= 2 || mo == 11) winter[t] += v[static_cast<std::size_t>(mo)];
        if (mo >= 5 && mo <= 7) summer[t] += v[static_cast<std::size_t>(mo)];
      }
    }
    // nchp records of the first year cover the nchp pairs, so each pair is named exactly once.
    EXPECT_EQ(std::set(stations.begin(), stations.end()), pairs);
    std::string_view rest;
    EXPECT_FALSE(u.next_record(17, rest));
  }
  // Inches of recharge a year: more on irrigated land, mostly in winter.
  const double per = static_cast<double>(nchp) * s.years();
  EXPECT_GT(annual[0] / per, 1.5);
  EXPECT_LT(annual[0] / per, 8.0);
  EXPECT_GT(annual[1] / per, 0.3);
  EXPECT_LT(annual[1] / per, annual[0] / per);
  for (int t = 0; t < 2; ++t) EXPECT_GT(winter[t], 2.0 * summer[t]);

  // Every precipitation zone finds its station: the zone's county
  // abbreviation stands for the control-file name the records carry.
  const std::string zpath = file_of(m, "GIS_PrecipZone_Data");
  std::map<std::string, std::string> names;
  // Maps each abbreviation to the full county name the records carry.
  for (const County& c : s.counties) names[c.abbrev] = c.name;
  for (const ZoneRead& z : read_zones(zpath, leading_hash_lines(zpath)))
    EXPECT_TRUE(pairs.count({names[z.abbrev], z.huc})) << z.abbrev << " " << z.huc;
}

// Reads the kriged file: the header of the prepared form when `prepared`,
// then every month's grid; checks the record structure as it goes.
struct Kriged {
  // The four values of the prepared header, which must read 1, first year, 12, last year.
  std::array<std::int32_t, 4> head{};
  std::vector<std::pair<std::int32_t, std::int32_t>> months;  // month, year
  std::vector<std::vector<float>> grids;                      // (row, col) row by row
};

// Skips comments and reads the optional header, then reads blocks of a month-and-year record and
// nrow grid rows until end of file. Grids are stored row by row, and a failed month read stops the
// reading.
Kriged read_kriged(const Scenario& s, const std::string& path, bool prepared) {
  Kriged k;
  Units u;
  EXPECT_TRUE(u.open_old(103, path));
  textio::skipn(u, 103);
  if (prepared) {
    EXPECT_EQ(u.read_free(103, k.head[0], k.head[1], k.head[2], k.head[3]), ReadStatus::ok);
  }
  for (;;) {
    std::int32_t mo = 0, yr = 0;
    const ReadStatus st = u.read_free(103, mo, yr);
    if (st == ReadStatus::end) break;
    EXPECT_EQ(st, ReadStatus::ok);
    if (st != ReadStatus::ok) break;
    k.months.push_back({mo, yr});
    std::vector<float> grid;
    std::vector<float> row(static_cast<std::size_t>(s.ncol));
    for (std::int32_t i = 1; i <= s.nrow; ++i) {
      // One record per row: the read takes exactly one record.
      const std::size_t before = u.record_number(103);
      EXPECT_EQ(u.read_free(103, row), ReadStatus::ok);
      EXPECT_EQ(u.record_number(103), before + 1);
      grid.insert(grid.end(), row.begin(), row.end());
    }
    k.grids.push_back(std::move(grid));
  }
  return k;
}

TEST(SynthPrecipitation, KrigedGridsInTheFormTheMethodAsksFor) {
  struct Case {
    std::int32_t ippt;
    bool prepared;
  };
  // Methods 1 to 3 write the plain form; method 4 writes the prepared form with its header.
  const Case cases[] = {{1, false}, {2, false}, {3, false}, {4, true}};
  std::map<std::int32_t, Kriged> read;
  for (const Case& c : cases) {
    SCOPED_TRACE("ippt " + std::to_string(c.ippt));
    TempDir dir;
    Options o = small_options();
    o.ippt = c.ippt;
    const auto [s, m] = generate(o, dir.path() / "model", write_precipitation);
    const std::string path = file_of(m, "Krigged_Precipitation");
    const Kriged k = read_kriged(s, path, c.prepared);
    if (c.prepared) {
      EXPECT_EQ(k.head, (std::array<std::int32_t, 4>{1, s.first_year, 12, s.last_year}));
    }
    // Twelve months a year, January first, over the whole run.
    ASSERT_EQ(k.months.size(), static_cast<std::size_t>(12 * s.years()));
    for (std::size_t r = 0; r < k.months.size(); ++r) {
      EXPECT_EQ(k.months[r].first, static_cast<std::int32_t>(r % 12) + 1);
      EXPECT_EQ(k.months[r].second, s.first_year + static_cast<std::int32_t>(r / 12));
    }
    // Each month takes NROW + 1 records after the comments (and the header).
    const std::size_t records = lines_of(read_file(path)).size() - static_cast<std::size_t>(leading_hash_lines(path));
    EXPECT_EQ(records, (c.prepared ? 1u : 0u) + k.months.size() * static_cast<std::size_t>(s.nrow + 1));

    double valley = 0, winter = 0, summer = 0;
    std::size_t n_active = 0;
    for (std::size_t r = 0; r < k.grids.size(); ++r)
      for (std::int32_t i = 1; i <= s.nrow; ++i)
        for (std::int32_t j = 1; j <= s.ncol; ++j) {
          const float v = k.grids[r][static_cast<std::size_t>((i - 1) * s.ncol + (j - 1))];
          if (s.ib(1, i, j) == 0) {
            // Cells outside the valley hold -1 in the plain form and 0 in the prepared one.
            EXPECT_EQ(v, c.prepared ? 0.0f : -1.0f) << "outside the valley";
            continue;
          }
          // A kriged value of 0 would read as no data.
          if (c.prepared) {
            EXPECT_GE(v, 0.0f);
          } else {
            EXPECT_GT(v, 0.0f);
          }
          // Active cells are counted in the first month only, so n_active counts each cell once.
          if (r == 0) ++n_active;
          valley += v;
          const std::size_t mo = r % 12 + 1;
          if (mo <= 3 || mo == 12) winter += v;
          if (mo >= 6 && mo <= 8) summer += v;
        }
    EXPECT_GT(winter, 2.0 * summer);
    // Total over all months divided by active cells and years, giving the average yearly inches
    // per active cell. The plain forms must lie within 8 to 14.
    const double inches_a_year = valley / static_cast<double>(n_active) / s.years();
    if (!c.prepared) {
      EXPECT_GE(inches_a_year, 8.0);
      EXPECT_LE(inches_a_year, 14.0);
    }
    // Each method's grids are kept for the checks that compare methods below.
    read[c.ippt] = k;
  }
  // The prepared grids are the same precipitation, less what does not recharge.
  const Kriged& ppt = read[2];
  const Kriged& rch = read[4];
  ASSERT_EQ(ppt.grids.size(), rch.grids.size());
  for (std::size_t r = 0; r < ppt.grids.size(); ++r)
    for (std::size_t c = 0; c < ppt.grids[r].size(); ++c)
      if (ppt.grids[r][c] > 0.0f) {
        // Where method 2 has precipitation, the prepared value may be at most 45% of it plus
        // 0.006.
        EXPECT_LE(rch.grids[r][c], 0.45f * ppt.grids[r][c] + 0.006f);
      }
  // Methods 1 to 3 get the same monthly grids.
  EXPECT_EQ(read[1].grids, ppt.grids);
  EXPECT_EQ(read[3].grids, ppt.grids);
}

TEST(SynthPrecipitation, SandDunesAreActiveCellsWithAcres) {
  struct Case {
    std::int32_t rows, cols;
    std::size_t least, most;
  };
  // Each case gives the grid size and the allowed range of dune cells. The 2 by 2 grid must have
  // exactly one.
  const Case cases[] = {{14, 18, 1, 10}, {2, 2, 1, 1}, {60, 90, 30, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols));
    TempDir dir;
    Options o = small_options();
    o.nrow = c.rows;
    o.ncol = c.cols;
    const auto [s, m] = generate(o, dir.path() / "model", write_precipitation);
    Units u;
    ASSERT_TRUE(u.open_old(105, file_of(m, "GIS_Sand_Dunes")));
    textio::skipn(u, 105);
    std::set<std::pair<int, int>> cells;
    for (;;) {
      std::int32_t row = 0, col = 0;
      float acres = 0;
      const ReadStatus st = u.read_free(105, row, col, acres);
      if (st == ReadStatus::end) break;
      ASSERT_EQ(st, ReadStatus::ok);
      ASSERT_TRUE(row >= 1 && row <= s.nrow && col >= 1 && col <= s.ncol);
      EXPECT_GT(s.ib(1, row, col), 0);
      EXPECT_GT(acres, 0.0f);
      EXPECT_LE(acres, s.cell_acres());
      // A cell may be listed only once in the file.
      EXPECT_TRUE(cells.insert({row, col}).second) << "cell listed twice";
    }
    EXPECT_GE(cells.size(), c.least);
    EXPECT_LE(cells.size(), c.most);
  }
}

// f(z) = (c2 z + c1) z + c0
double elevation_function(const std::array<float, 3>& c, double z) { return (c[2] * z + c[1]) * z + c[0]; }

TEST(SynthPrecipitation, OrographicGridsWeightsAndStationRecords) {
  TempDir dir;
  Options o = small_options();
  // Method 3 is set for this run.
  o.ippt = 3;
  const auto [s, m] = generate(o, dir.path() / "model", write_precipitation);
  const auto ncol = static_cast<std::size_t>(s.ncol);

  // Ground, then the two land-use grids: one record per row.
  {
    Units u;
    ASSERT_TRUE(u.open_old(106, file_of(m, "Orographic_Ground_Data")));
    textio::skipn(u, 106);
    std::vector<float> row(ncol);
    for (std::int32_t i = 1; i <= s.nrow; ++i) {
      // Ground rows must equal the scenario's ground values exactly, one record per row.
      ASSERT_EQ(u.read_free(106, row), ReadStatus::ok);
      for (std::int32_t j = 1; j <= s.ncol; ++j) EXPECT_EQ(row[static_cast<std::size_t>(j - 1)], s.ground(i, j));
    }
    std::string_view rest;
    EXPECT_FALSE(u.next_record(106, rest));
  }
  std::vector<float> planes[2];
  for (int t = 0; t < 2; ++t) {
    const char* key = t == 0 ? "Orographic_Irrig_Land" : "Orographic_NonIrr_Land";
    SCOPED_TRACE(key);
    Units u;
    ASSERT_TRUE(u.open_old(109, file_of(m, key)));
    textio::skipn(u, 109);
    std::vector<float> row(ncol);
    for (std::int32_t i = 1; i <= s.nrow; ++i) {
      const std::size_t before = u.record_number(109);
      ASSERT_EQ(u.read_free(109, row), ReadStatus::ok);
      EXPECT_EQ(u.record_number(109), before + 1);
      for (std::int32_t j = 1; j <= s.ncol; ++j) {
        const float v = row[static_cast<std::size_t>(j - 1)];
        // Land-use values are 0 outside the valley and in (0, 1] on active cells.
        if (s.ib(1, i, j) == 0) {
          EXPECT_EQ(v, 0.0f);
        } else {
          EXPECT_TRUE(v > 0.0f && v <= 1.0f) << v;
        }
      }
      planes[t].insert(planes[t].end(), row.begin(), row.end());
    }
  }

  // Weights: coefficients, names, elevations, then one record per cell.
  std::array<float, 3> coef{};
  std::vector<float> elev(s.stations.size());
  {
    Units u;
    ASSERT_TRUE(u.open_old(108, file_of(m, "Orographic_Ppt_Weights")));
    textio::skipn(u, 108);
    // Runs of comments separate the coefficients, the names, the elevations and the per-cell
    // weights, and skipn passes over each run.
    ASSERT_EQ(u.read_free(108, coef[0], coef[1], coef[2]), ReadStatus::ok);
    textio::skipn(u, 108);
    // Twenty name slots match the format's count. Blank slots are dropped, and the names left must
    // equal the scenario's stations in order.
    std::vector<FString<10>> names(20);
    ASSERT_EQ(u.read(108, kStationNames, std::span<FString<10>>(names)), ReadStatus::ok);
    std::vector<std::string> given;
    for (const auto& n : names)
      if (!n.blank()) given.push_back(std::string(n.trimmed()));
    EXPECT_EQ(given, s.stations);
    textio::skipn(u, 108);
    // One free read fills one elevation per station.
    ASSERT_EQ(u.read_free(108, elev), ReadStatus::ok);
    textio::skipn(u, 108);
    // f is positive at every station and every cell, so every ratio exists.
    for (float z : elev) {
      EXPECT_GT(z, 3000.0f);
      EXPECT_GT(elevation_function(coef, z), 0.0);
    }
    for (std::int32_t i = 1; i <= s.nrow; ++i)
      for (std::int32_t j = 1; j <= s.ncol; ++j) EXPECT_GT(elevation_function(coef, s.ground(i, j)), 0.0);
    // Higher ground gets more precipitation.
    EXPECT_GT(elevation_function(coef, 6000.0), elevation_function(coef, 4500.0));
    std::vector<float> w(s.stations.size());
    for (std::int32_t i = 1; i <= s.nrow; ++i)
      for (std::int32_t j = 1; j <= s.ncol; ++j) {
        std::int32_t r = 0, c = 0;
        // Weights follow row by row, one record per cell. Each weight is at least 0, and a cell's
        // weights sum to 1 within 1e-4.
        ASSERT_EQ(u.read_free(108, r, c, w), ReadStatus::ok);
        EXPECT_EQ(r, i);
        EXPECT_EQ(c, j);
        double sum = 0;
        for (float x : w) {
          EXPECT_GE(x, 0.0f);
          sum += x;
        }
        EXPECT_NEAR(sum, 1.0, 1e-4);
      }
    std::string_view rest;
    EXPECT_FALSE(u.next_record(108, rest));
  }

  // Station records: one skipped record between the comments, then twelve
  // records a year from before the run to its last year.
  {
    Units u;
    ASSERT_TRUE(u.open_old(107, file_of(m, "Orographic_Ppt_Data")));
    textio::skipn(u, 107);
    std::string_view rec;
    // After the first comment run, one record is read and dropped; a second comment run follows.
    ASSERT_TRUE(u.next_record(107, rec));
    textio::skipn(u, 107);
    std::vector<std::int32_t> years;
    std::vector<double> sums(s.stations.size(), 0.0);
    for (;;) {
      std::int32_t year = 0;
      std::vector<float> v(s.stations.size());
      // Records are read until end of file; each holds a year and one value per station.
      const ReadStatus st = u.read(107, kStationRecord, year, v);
      if (st == ReadStatus::end) break;
      ASSERT_EQ(st, ReadStatus::ok);
      years.push_back(year);
      for (std::size_t t = 0; t < v.size(); ++t) {
        EXPECT_GE(v[t], 0.0f);
        // Only years from the first year of the run count toward the station sums.
        if (year >= s.first_year) sums[t] += v[t];
      }
    }
    ASSERT_FALSE(years.empty());
    // Records start at or before the run's first year and end with its last year. They come in
    // whole years of twelve records, with the year advancing every twelve.
    EXPECT_LE(years.front(), s.first_year);
    EXPECT_EQ(years.back(), s.last_year);
    EXPECT_EQ(years.size() % 12, 0u);
    for (std::size_t r = 0; r < years.size(); ++r)
      EXPECT_EQ(years[r], years.front() + static_cast<std::int32_t>(r / 12));
    // Inches a year at each station: valley amounts, more at the higher ones.
    for (double& x : sums) {
      // Station sums become yearly averages over the run's years, between 7 and 17 inches.
      x /= s.years();
      EXPECT_GE(x, 7.0);
      EXPECT_LE(x, 17.0);
    }
    const auto lo = std::min_element(elev.begin(), elev.end()) - elev.begin();
    const auto hi = std::max_element(elev.begin(), elev.end()) - elev.begin();
    // The highest station must get more than the lowest.
    EXPECT_GT(sums[static_cast<std::size_t>(hi)], sums[static_cast<std::size_t>(lo)]);
  }
}

TEST(SynthPrecipitation, SameSeedSameBytesOtherSeedOtherValues) {
  // Every key is compared. seed_free lists the files exempt from having to differ with the other
  // seed.
  TempDir dir;
  // Files with values of their own differ with the seed; the ground grid
  // follows the shared model, and the land-use grids are not held to differ.
  expect_seed_determinism(dir.path(),
                          {.write = write_precipitation,
                           .options = small_options(),
                           .other_seed = 7,
                           .keys = kKeys,
                           .seed_free = {"Orographic_Ground_Data", "Orographic_Irrig_Land", "Orographic_NonIrr_Land"}});
}

}  // namespace
}  // namespace varnock::synth
