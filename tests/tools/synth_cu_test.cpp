// The generated consumptive-use file, read back with the layouts Varnock
// reads it with: block structure, years, areas and monthly water budgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "control/counters.hpp"
#include "synth_test_util.hpp"

namespace varnock::synth {
namespace {

using namespace synth_test;

constexpr int kCuUnit = 30;

const Format kId{"(11X,A12,A24)"};
const Format kYears{"(16X,I4,3X,I4)"};
const Format kYear{"(I4)"};
const Format kPercent{"(32X,F8.0)"};
const Format kLabel{"(14X,A7)"};
const Format kAreas{"(7X,20F11.0)"};
const Format kMonth{"(38X,F11.0,23X,F11.0,6X,F8.0,46X,F9.0,11X,F12.0,18X,F9.0,53X,20F9.0)"};

// One monthly record as the reader takes it.
struct Month {
  float req = 0, div = 0, loss = 0, swrf = 0, gwdv = 0, gwrf = 0;
  std::vector<float> tail;  // GWSP, GWNS, DEFS, the crop pairs, the ignored value
  std::size_t length = 0;   // characters in the record
  float gwsp() const { return tail[0]; }
  float gwns() const { return tail[1]; }
  float defs() const { return tail[2]; }
};

struct YearData {
  std::int32_t year = 0;
  float p1 = 0, p2 = 0;
  std::array<float, 10> areas{};
  std::array<Month, 12> month;
  // The irrigated area: the last area before the first one of 0.001 or less.
  float at() const {
    float a = areas[0];
    for (std::size_t i = 1; i < areas.size() && areas[i] > 0.001f; ++i) a = areas[i];
    return a;
  }
};

struct Block {
  std::string id, name;
  std::int32_t first = 0, last = 0;
  std::vector<YearData> years;
};

// Reads `n` records without looking at them; false at end of file.
bool skip(Units& u, int n) {
  std::string_view rec;
  for (int i = 0; i < n; ++i)
    if (!u.next_record(kCuUnit, rec)) return false;
  return true;
}

// Walks the whole file block by block, with `isir` crop pairs per month.
// Every read must succeed and the file must end after the last block.
std::vector<Block> read_cu(const std::string& path, std::int32_t isir) {
  std::vector<Block> blocks;
  Units u;
  EXPECT_TRUE(u.open_old(kCuUnit, path));
  for (;;) {
    Block b;
    FString<12> id;
    FString<24> name;
    const ReadStatus s = u.read(kCuUnit, kId, id, name);
    if (s == ReadStatus::end) break;
    if (s != ReadStatus::ok) {
      ADD_FAILURE() << "structure record of block " << blocks.size() + 1;
      break;
    }
    b.id = std::string(id.trimmed());
    b.name = std::string(name.trimmed());
    if (!skip(u, 6) || u.read(kCuUnit, kYears, b.first, b.last) != ReadStatus::ok ||
        !skip(u, b.last - b.first + 1 + 31)) {
      ADD_FAILURE() << "head of block " << b.id;
      break;
    }
    for (std::int32_t y = b.first; y <= b.last; ++y) {
      YearData d;
      FString<7> label;
      std::vector<float> areas(10);
      const bool ok = u.read(kCuUnit, kYear, d.year) == ReadStatus::ok &&
                      u.read(kCuUnit, kPercent, d.p1) == ReadStatus::ok &&
                      u.read(kCuUnit, kPercent, d.p2) == ReadStatus::ok && skip(u, 1) &&
                      u.read(kCuUnit, kLabel, label) == ReadStatus::ok && skip(u, 1) &&
                      u.read(kCuUnit, kAreas, areas) == ReadStatus::ok;
      if (!ok) {
        ADD_FAILURE() << "areas of " << b.id << " " << y;
        return blocks;
      }
      std::copy(areas.begin(), areas.end(), d.areas.begin());
      for (Month& m : d.month) {
        std::string_view rec;
        if (!u.next_record(kCuUnit, rec)) {
          ADD_FAILURE() << "monthly records of " << b.id << " " << y;
          return blocks;
        }
        m.length = rec.size();
        m.tail.assign(static_cast<std::size_t>(3 + 2 * isir + 1), -1.0f);
        textio::RecordCursor cur(rec);
        const auto items = textio::in_items(m.req, m.div, m.loss, m.swrf, m.gwdv, m.gwrf, m.tail);
        EXPECT_EQ(textio::read_records(kMonth, cur, items), ReadStatus::ok) << rec;
      }
      EXPECT_TRUE(skip(u, 1));
      b.years.push_back(d);
    }
    EXPECT_TRUE(skip(u, 2)) << "closing records of " << b.id;
    blocks.push_back(b);
  }
  return blocks;
}

Options small_options() {
  return {.nrow = 14, .ncol = 20, .first_year = 1998, .years = 3, .structures = 12, .isir = 2};
}

const std::vector<std::pair<std::string, std::string>> kBound{{"CU_Data", "cu_data.dat"}};

// Writes the file of `s` into `dir` and returns its path.
std::string write_into(const Scenario& s, const TempDir& dir) {
  const Model m = write_family(s, dir.path(), write_cu);
  EXPECT_EQ(m.bound, kBound);
  return m.path("cu_data.dat").string();
}

TEST(SynthCu, BlocksFollowTheStructuresAndCoverTheRun) {
  TempDir dir;
  Scenario s = build_scenario(small_options());
  // A structure with no mapped land still gets a block with a positive area.
  Structure bare = s.structures.front();
  bare.id = "WD09999";
  bare.name = "Dry Bench Ditch";
  bare.land.clear();
  bare.acres = 0;
  s.structures.insert(s.structures.begin() + 1, bare);
  const std::vector<Block> blocks = read_cu(write_into(s, dir), s.opt.isir);
  ASSERT_EQ(blocks.size(), s.structures.size());
  bool starts_early = false;
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    const Block& b = blocks[k];
    SCOPED_TRACE(b.id);
    EXPECT_EQ(b.id, s.structures[k].id);
    EXPECT_EQ(b.name, s.structures[k].name);
    EXPECT_LE(b.first, s.first_year);
    EXPECT_GE(b.first, s.first_year - 4);
    EXPECT_GE(b.last, s.last_year);
    EXPECT_LE(b.last, s.last_year + 2);
    starts_early = starts_early || b.first < s.first_year;
    ASSERT_EQ(b.years.size(), static_cast<std::size_t>(b.last - b.first + 1));
    for (std::size_t y = 0; y < b.years.size(); ++y) {
      const YearData& d = b.years[y];
      EXPECT_EQ(d.year, b.first + static_cast<std::int32_t>(y));
      EXPECT_GT(d.at(), 10.0f);
      // Running totals over the crops: rising to the total, then zeros.
      std::size_t positive = 0;
      while (positive < 10 && d.areas[positive] > 0.001f) ++positive;
      EXPECT_GE(positive, 2u);
      for (std::size_t i = 1; i < positive; ++i) EXPECT_GE(d.areas[i], d.areas[i - 1]);
      for (std::size_t i = positive; i < 10; ++i) EXPECT_EQ(d.areas[i], 0.0f);
      const Structure& st = s.structures[k];
      if (st.acres > 0) {
        EXPECT_NEAR(d.at() / st.acres, 1.0, 0.1);
        // The sprinkler area the reader derives follows the structure's share.
        EXPECT_NEAR(d.p1 * d.p2 / 10000.0, std::min(st.sprinkler, 0.95), 0.04);
      }
      EXPECT_GE(d.p1, 0.0f);
      EXPECT_LE(d.p1, 100.0f);
      EXPECT_GE(d.p2, 0.0f);
      EXPECT_LE(d.p2, 100.0f);
    }
  }
  EXPECT_TRUE(starts_early);
}

TEST(SynthCu, MonthlyBudgetsAreThoseOfAnIrrigationSeason) {
  TempDir dir;
  const Scenario s = build_scenario(small_options());
  const std::vector<Block> blocks = read_cu(write_into(s, dir), s.opt.isir);
  ASSERT_EQ(blocks.size(), s.structures.size());
  double depth = 0;
  int years = 0;
  for (const Block& b : blocks) {
    for (const YearData& d : b.years) {
      SCOPED_TRACE(b.id + " " + std::to_string(d.year));
      double req = 0;
      for (int m = 0; m < 12; ++m) {
        SCOPED_TRACE(m + 1);
        const Month& r = d.month[static_cast<std::size_t>(m)];
        const bool season = m >= 3 && m <= 9;
        for (float v : {r.req, r.div, r.loss, r.swrf, r.gwdv, r.gwrf}) EXPECT_GE(v, 0.0f);
        for (float v : r.tail) EXPECT_GE(v, 0.0f);
        if (!season) {
          EXPECT_EQ(r.req, 0.0f);
          EXPECT_EQ(r.gwdv, 0.0f);
        } else {
          EXPECT_GT(r.req, 0.0f);
          // The river covers at least part of the requirement.
          EXPECT_GE(r.div, 0.45f * r.req - 0.1f);
          EXPECT_LE(r.req, d.month[6].req) << "the requirement peaks in July";
        }
        if (r.div > 20.0f) {
          EXPECT_GE(r.loss / r.div, 0.095f);
          EXPECT_LE(r.loss / r.div, 0.305f);
        }
        EXPECT_NEAR(r.gwdv, r.gwsp() + r.gwns(), 0.11f);
        if (r.gwdv > 5.0f) {
          EXPECT_NEAR(r.gwsp() / r.gwdv, d.p2 / 100.0f, 0.03f);
        }
        EXPECT_LE(r.defs(), r.req + 0.1f);
        // Water in (delivered and pumped) = crop use met + returns.
        EXPECT_NEAR(r.div - r.loss + r.gwdv, r.req - r.defs() + r.swrf + r.gwrf, 0.5f);
        // Sub-irrigated crops: requirement and area per crop, then their total.
        float sir = 0;
        for (std::int32_t j = 0; j < s.opt.isir; ++j) {
          const float iwr = r.tail[static_cast<std::size_t>(3 + 2 * j)];
          const float area = r.tail[static_cast<std::size_t>(4 + 2 * j)];
          if (area == 0.0f || !season) {
            EXPECT_EQ(iwr, 0.0f);
          }
          EXPECT_LE(iwr, area);  // under a foot a month
          sir += iwr;
        }
        EXPECT_NEAR(r.tail.back(), sir, 0.11f);
        req += r.req;
      }
      depth += req / d.at();
      ++years;
    }
  }
  // About two and a half feet of crop requirement a year.
  EXPECT_NEAR(depth / years, 2.5, 0.4);
}

TEST(SynthCu, MonthlyRecordsCarryTheCropPairsTheOptionsAskFor) {
  for (std::int32_t isir : {0, 1, 3, 5}) {
    SCOPED_TRACE(isir);
    TempDir dir;
    Options o = small_options();
    o.structures = 3;
    o.isir = isir;
    const Scenario s = build_scenario(o);
    const std::vector<Block> blocks = read_cu(write_into(s, dir), isir);
    ASSERT_EQ(blocks.size(), 3u);
    for (const Block& b : blocks)
      for (const YearData& d : b.years)
        for (const Month& m : d.month) {
          // GWSP, GWNS, DEFS, the pairs and one more value, nine columns each from column 256.
          EXPECT_EQ(m.length, static_cast<std::size_t>(255 + 9 * (4 + 2 * isir)));
          EXPECT_EQ(m.tail.size(), static_cast<std::size_t>(4 + 2 * isir));
        }
  }
}

TEST(SynthCu, CounterFindsEveryStructureAndTheYearsOfTheLast) {
  struct Case {
    std::int32_t structures, first_year, years;
  };
  for (const Case& c : {Case{12, 1998, 3}, Case{1, 2010, 1}, Case{5, 1985, 12}}) {
    SCOPED_TRACE(c.structures);
    TempDir dir;
    Options o = small_options();
    o.structures = c.structures;
    o.first_year = c.first_year;
    o.years = c.years;
    const Scenario s = build_scenario(o);
    const std::string path = write_into(s, dir);
    const std::vector<Block> blocks = read_cu(path, s.opt.isir);
    ASSERT_EQ(blocks.size(), static_cast<std::size_t>(c.structures));
    Dims d;
    {
      Units u;
      ASSERT_TRUE(u.open_new(26, "run.chk"));
      ASSERT_TRUE(u.open_old(kCuUnit, path));
      cucnt(u, d);
    }
    EXPECT_EQ(d.ndc, c.structures);
    EXPECT_EQ(d.nyrs, blocks.back().last - blocks.back().first + 1);
    EXPECT_GE(d.nyrs, c.years);
  }
}

TEST(SynthCu, SameSeedSameBytes) {
  TempDir dir;
  const Model first = expect_seed_determinism(
      dir.path(), {.write = write_cu, .options = small_options(), .other_seed = 2, .keys = {"CU_Data"}});
  // Every run binds what this one does, so each binds the file under its name.
  EXPECT_EQ(first.bound, kBound);
}

}  // namespace
}  // namespace varnock::synth
