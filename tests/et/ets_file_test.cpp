// The ETS1 package file written by the ET stage in its two forms, the
// high-rate records of the check file, the two ET tables of the log, a run
// without ET data, the free-format rows, and the same output whatever the
// number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "et_fixture.hpp"
#include "textio/buffer.hpp"

namespace varnock::testing {
namespace {

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

const std::string kFixed = "        19       1.0            (7f11.0)         2";
const std::string kFixedRate = "        19       1.0      (7f11.0)         2";
const std::string kFree = "INTERNAL     1.0      (FREE)       2";
const std::string k8(8, ' ');

// A 2 x 8 grid of 363 ft x 120 ft cells (43560 ft2, one acre), so a zone
// with one acre in a cell covers it exactly (fraction 1) and the cell's
// maximum rate is the zone's first rate. Land surface 5000 + 10 r + c + 0.25.
// Points 0, 3, 12 ft; every zone's second rate is half its first, so PETM = 0.5
// wherever MAXET >= 0.000001.
//   row 1: LOW 0.0000009, EDGE 0.0136, HIGH 0.01361, BIG 0.4375, TINY 0.0000054757,
//          none, none, BIG
//   row 2: BIG on a cell inactive in layer 1, six cells without vegetation, EDGE
void rate_grid(EtModel& s) {
  s.cell_sizes(std::vector<float>(8, 363.0f), {120.0f, 120.0f});
  s.m.grid.ibound(1, 2, 1) = 0;
  s.surface([](std::int32_t i, std::int32_t j) { return 5000.0f + 10.0f * static_cast<float>(i) + static_cast<float>(j) + 0.25f; });
  s.points({0.0f, 3.0f, 12.0f});
  std::vector<EtModel::Zone> zones;
  for (const auto& [name, y] : std::vector<std::pair<std::string, float>>{
           {"LOW", 0.0000009f}, {"EDGE", 0.0136f}, {"HIGH", 0.01361f}, {"BIG", 0.4375f}, {"TINY", 0.0000054757f}})
    zones.push_back({name, {name}, {y, y / 2.0f, 0.0f}});
  s.zones(zones);
  s.vegetation({{"LOW", {{1, 1, 1.0f}}},
                {"EDGE", {{1, 2, 1.0f}, {2, 8, 1.0f}}},
                {"HIGH", {{1, 3, 1.0f}}},
                {"BIG", {{1, 4, 1.0f}, {1, 8, 1.0f}, {2, 1, 1.0f}}},
                {"TINY", {{1, 5, 1.0f}}}});
}

// MODFLOW-1998 form: 8 columns take two lines per row (7 + 1 values); rates
// at or below 0.000001 are written as 0; stress period 100 fills the I3 fields.
TEST(EtsFile, FixedFormRowsClampAndStressPeriod100) {
  EtModel s(2, 8, 100);
  rate_grid(s);
  s.st.sw.im2k = 0;
  s.run();
  const auto ets = s.lines("run.ets");
  ASSERT_EQ(ets.size(), 27u + 99u * 16u);

  const std::string zero = "   0.000000", twelve = "  12.000000", quarter = "   0.250000", half = "   0.500000";
  const std::vector<std::string> first{
      "         1        40         0         2",
      "         1         1         1        -1         1",
      kFixed + "               SURF ELEV",
      "    5011.25    5012.25    5013.25    5014.25    5015.25    5016.25    5017.25",
      "    5018.25",
      "    5021.25    5022.25    5023.25    5024.25    5025.25    5026.25    5027.25",
      "    5028.25",
      kFixedRate + k8 + " MAX ET STR PER " + "  1",
      // 0.0000009 -> 0; 0.0136; 0.01361; 0.4375; 0.0000054757 -> 0.000005
      zero + "   0.013600" + "   0.013610" + "   0.437500" + "   0.000005" + zero + zero,
      "   0.437500",
      repeat(zero, 7),
      "   0.013600",
      kFixed + "               EXT. DEPTH",
      repeat(twelve, 7),
      twelve,
      zero + repeat(twelve, 6),  // (2,1) is inactive in layer 1
      twelve,
      kFixed + k8 + " PXDP ARRAY " + " 1" + " STR PER " + "  1",
      repeat(quarter, 7),  // 3 / 12
      quarter,
      zero + repeat(quarter, 6),
      quarter,
      kFixed + k8 + " PETM ARRAY " + " 1" + " STR PER " + "  1",
      zero + repeat(half, 4) + zero + zero,  // LOW: MAXET below 0.000001 gives 0
      half,
      repeat(zero, 7),
      half,
  };
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(ets[i], first[i]) << "record " << i + 1;

  // Later stress periods: flags, rates, and the segment arrays again.
  EXPECT_EQ(ets[27], "        -1         1        -1        -1         1");
  EXPECT_EQ(ets[28], kFixedRate + k8 + " MAX ET STR PER " + "  2");
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(ets[29 + i], first[8 + i]);
  EXPECT_EQ(ets[33], kFixed + k8 + " PXDP ARRAY " + " 1" + " STR PER " + "  2");
  EXPECT_EQ(ets[34], first[18]);
  EXPECT_EQ(ets[38], kFixed + k8 + " PETM ARRAY " + " 1" + " STR PER " + "  2");
  EXPECT_EQ(ets[39], first[23]);
  const std::size_t sp100 = 27 + 98 * 16;
  EXPECT_EQ(ets[sp100], "        -1         1        -1        -1         1");
  EXPECT_EQ(ets[sp100 + 1], kFixedRate + k8 + " MAX ET STR PER " + "100");
  EXPECT_EQ(ets[sp100 + 6], kFixed + k8 + " PXDP ARRAY " + " 1" + " STR PER " + "100");
  EXPECT_EQ(ets[sp100 + 11], kFixed + k8 + " PETM ARRAY " + " 1" + " STR PER " + "100");

  // Check file: a rate of 0.0136 (EDGE) is no warning, 0.01361 (HIGH) and
  // 0.4375 (BIG) are, in every stress period, in row and column order.
  const auto chk = s.lines("run.chk");
  const auto high = lines_with(chk, "high et warning");
  ASSERT_EQ(high.size(), 300u);
  struct High {
    const char *row, *col;
    float rate;
  };
  const High want[] = {{"1", "3", 0.01361f}, {"1", "4", 0.4375f}, {"1", "8", 0.4375f}};
  for (std::size_t i = 0; i < high.size(); ++i) {
    const auto w = words(high[i]);
    ASSERT_EQ(w.size(), 8u) << high[i];
    EXPECT_EQ(w[5], want[i % 3].row) << high[i];
    EXPECT_EQ(w[6], want[i % 3].col) << high[i];
    EXPECT_EQ(std::stof(w[7]), want[i % 3].rate) << high[i];
  }
  // Without crops the crop-cell heading is still written, in stress period 1.
  EXPECT_EQ(lines_with(chk, " THE FOLLOWING SUB-IRRIGATED CROP CELLS FALL ON").size(), 1u);
  EXPECT_EQ(lines_with(chk, " SUBROUTINE ETSUB2").size(), 100u);
  for (const char* name : {"run.su1", "run.ir1", "IRMAVG.OUT", "run.out"}) EXPECT_EQ(s.text(name), "") << name;

  // Log, stress period 1: MAXET x 363 x 120 x 365.25 / 43560 = MAXET x 365.25 af/yr.
  //   0.0136 -> 4.9674; 0.01361 -> 4.97105; 0.4375 -> 159.796875; 0.0000054757 -> 0.002
  const auto log = s.lines("run.log");
  EXPECT_EQ(lines_with(log, " MaxET af/yr").size(), 1u);
  EXPECT_EQ(after_line(log, " MaxET af/yr"),
            std::string(10, ' ') + "         1         2         3         4         5         6         7         8");
  EXPECT_EQ(after_line(log, " MaxET af/yr", 2), std::string("         1") + "     0.000" + "     4.967" + "     4.971" +
                                                    "   159.797" + "     0.002" + "     0.000" + "     0.000" +
                                                    "   159.797");
  EXPECT_EQ(after_line(log, " MaxET af/yr", 3), "         2" + repeat("     0.000", 7) + "     4.967");

  // By source, every stress period; stress period 1 lists the cells whose
  // parts add up to more than 0.001 af/yr (LOW: 0.0000009 x 365.25 = 0.0003
  // is not listed; TINY, native only, 0.002 is). Columns: Sub(0)..Sub(5), total
  // af/yr, ft/yr, in/yr (x 12): 0.0136 -> 59.6088 in; 0.01361 -> 59.6526 in;
  // 0.4375 -> 159.796875 ft, 1917.5625 in; TINY 0.002 ft, 0.024 in.
  const std::string rule = " ____ ____ ____ ____ _________ _________ _________ _________ _________ _________ _________ "
                           "_________ _________";
  EXPECT_EQ(std::count(log.begin(), log.end(), rule), 100);
  const std::string title = "Etsub2; Maximum ET rate (af/yr) Sub(0)=native, Sub(1)=subirrigation #1... ";
  EXPECT_EQ(after_line(log, title), "        Note data and totals are for cells with subirrigation only");
  EXPECT_EQ(after_line(log, title, 2), "");
  EXPECT_EQ(after_line(log, title, 3), std::string("    # Time  Row  Col") + "    Sub(0)    Sub(1)    Sub(2)    Sub(3)" +
                                           "    Sub(4)    Sub(5) Tot af/yr Tot ft/yr Tot in/yr");
  EXPECT_EQ(after_line(log, title, 4), rule);
  const std::string z5 = repeat("      0.00", 5);
  const std::vector<std::string> rows{
      "    1    1    1    2" + std::string("      4.97") + z5 + "      4.97" + "      4.97" + "     59.61",
      "    2    1    1    3" + std::string("      4.97") + z5 + "      4.97" + "      4.97" + "     59.65",
      "    3    1    1    4" + std::string("    159.80") + z5 + "    159.80" + "    159.80" + "   1917.56",
      "    4    1    1    5" + std::string("      0.00") + z5 + "      0.00" + "      0.00" + "      0.02",
      "    5    1    1    8" + std::string("    159.80") + z5 + "    159.80" + "    159.80" + "   1917.56",
      "    6    1    2    8" + std::string("      4.97") + z5 + "      4.97" + "      4.97" + "     59.61",
      "",
      // 2 x 4.9674 + 4.97105 + 2 x 159.796875 + 0.002 = 334.5016
      "Total" + std::string(15, ' ') + "      335." + repeat("        0.", 5) + "      335.",
  };
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(after_line(log, rule, i + 1), rows[i]) << i;
}

// MODFLOW-2000 form of the same grid: one free-format record per row,
// "(1000F16.10)", and internal-array control records.
TEST(EtsFile, FreeFormRowsAndControlRecords) {
  EtModel s(2, 8, 2);
  rate_grid(s);
  s.st.sw.im2k = 1;
  s.run();
  const auto ets = s.lines("run.ets");
  ASSERT_EQ(ets.size(), 27u);
  const std::string zero = "    0.0000000000", half = "    0.5000000000", quarter = "    0.2500000000";
  // F16.10 of the floats: 0.0136 is 0.01360000018..., 0.01361 is 0.01360999979...,
  // 0.0000054757 is 0.00000547570016...
  const std::string rates1 = zero + "    0.0136000002" + "    0.0136099998" + "    0.4375000000" + "    0.0000054757" +
                             zero + zero + "    0.4375000000";
  const std::string rates2 = repeat(zero, 7) + "    0.0136000002";
  const std::vector<std::string> want{
      "    1    0    0    2",
      "    1    1    1    0    1",
      kFree + k8 + " SURF ELEV",
      " 5011.2500000000 5012.2500000000 5013.2500000000 5014.2500000000 5015.2500000000 5016.2500000000 "
      "5017.2500000000 5018.2500000000",
      " 5021.2500000000 5022.2500000000 5023.2500000000 5024.2500000000 5025.2500000000 5026.2500000000 "
      "5027.2500000000 5028.2500000000",
      kFree + k8 + " MAX ET STR PER " + "  1",
      rates1,
      rates2,
      kFree + k8 + " EXT. DEPTH",
      repeat("   12.0000000000", 8),
      zero + repeat("   12.0000000000", 7),
      kFree + k8 + " PXDP ARRAY " + " 1" + " STR PER " + "  1",
      repeat(quarter, 8),
      zero + repeat(quarter, 7),
      kFree + k8 + " PETM ARRAY " + " 1" + " STR PER " + "  1",
      zero + repeat(half, 4) + zero + zero + half,
      repeat(zero, 7) + half,
      "   -1    1   -1   -1    1",
      kFree + k8 + " MAX ET STR PER " + "  2",
      rates1,
      rates2,
      kFree + k8 + " PXDP ARRAY " + " 1" + " STR PER " + "  2",
      repeat(quarter, 8),
      zero + repeat(quarter, 7),
      kFree + k8 + " PETM ARRAY " + " 1" + " STR PER " + "  2",
      zero + repeat(half, 4) + zero + zero + half,
      repeat(zero, 7) + half,
  };
  EXPECT_EQ(ets, want);
}

// A run without ET data (no zones, no points, no vegetation, no crops, no
// land surface) still writes the file in every stress period: the header
// with NPTS - 1 = -1 segments and arrays of zeros.
TEST(EtsFile, RunWithoutEtData) {
  struct Form {
    int im2k;
    std::string header, first_flags, later_flags, surface_ctl, max1, max2, depth_ctl, surface_row, rate_row;
  };
  const Form forms[] = {
      {0, "         1        40         0        -1", "         1         1         1        -1         1",
       "        -1         1        -1        -1         1", kFixed + "               SURF ELEV",
       kFixedRate + k8 + " MAX ET STR PER " + "  1", kFixedRate + k8 + " MAX ET STR PER " + "  2",
       kFixed + "               EXT. DEPTH", repeat("       0.00", 3), repeat("   0.000000", 3)},
      {1, "    1    0    0   -1", "    1    1    1    0    1", "   -1    1   -1   -1    1", kFree + k8 + " SURF ELEV",
       kFree + k8 + " MAX ET STR PER " + "  1", kFree + k8 + " MAX ET STR PER " + "  2", kFree + k8 + " EXT. DEPTH",
       repeat("    0.0000000000", 3), repeat("    0.0000000000", 3)},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE("Im2K = " + std::to_string(f.im2k));
    EtModel s(2, 3, 2);
    s.st.sw.ievt = 0;
    s.st.sw.im2k = f.im2k;
    s.m.et.etarea = Array2<float>();
    s.m.et.etadj = Array1<float>();
    s.run();
    EXPECT_EQ(s.lines("run.ets"),
              (std::vector<std::string>{f.header, f.first_flags, f.surface_ctl, f.surface_row, f.surface_row, f.max1,
                                        f.rate_row, f.rate_row, f.depth_ctl, f.rate_row, f.rate_row, f.later_flags,
                                        f.max2, f.rate_row, f.rate_row}));
    const auto chk = s.lines("run.chk");
    EXPECT_EQ(lines_with(chk, " SUBROUTINE ETSUB2").size(), 2u);
    EXPECT_EQ(lines_with(chk, " THE FOLLOWING SUB-IRRIGATED CROP CELLS FALL ON").size(), 1u);
    for (const char* name : {"run.su1", "run.ir1", "IRMAVG.OUT", "run.out"}) EXPECT_EQ(s.text(name), "") << name;
    const auto log = s.lines("run.log");
    EXPECT_EQ(lines_with(log, "Total").size(), 2u);
    EXPECT_EQ(lines_with(log, "Total" + std::string(15, ' ') + repeat("        0.", 7)).size(), 2u);
  }
}

// One free-format row: every value in 16 columns. A value of 10000 or more,
// or -1000 or less, would fill all 16 columns in F16.10, so it is written as
// a blank and F15.d with the most decimals d that fit; the others keep their
// F16.10 text.
TEST(EtsFile, FreeRowValues) {
  struct Case {
    std::vector<float> v;
    std::string text;
  };
  const Case cases[] = {
      {{0.5f}, "    0.5000000000"},
      {{-0.125f}, "   -0.1250000000"},
      {{9999.5f}, " 9999.5000000000"},    // 15 characters in F16.10
      {{-999.5f}, " -999.5000000000"},
      {{10000.0f}, " 10000.000000000"},   // "10000." leaves 9 decimals in 15
      {{12345.5f}, " 12345.500000000"},
      {{10000.1f}, " 10000.099609375"},   // the float is 10000.099609375
      {{-1000.0f}, " -1000.000000000"},
      {{-1234.25f}, " -1234.250000000"},
      {{-123456.75f}, " -123456.7500000"},  // "-123456." leaves 7
      {{1.0e9f}, " 1000000000.0000"},       // "1000000000." leaves 4
      {{0.25f, 12345.5f, -0.125f}, "    0.2500000000 12345.500000000   -0.1250000000"},
  };
  for (const Case& c : cases) {
    textio::TextBuffer out;
    format_free_row(out, c.v.data(), c.v.size(), 1);
    EXPECT_EQ(out.view(), c.text + "\n") << c.v[0];
  }
  // Every second value of an interleaved array.
  const float pairs[] = {1.5f, 7.0f, 20000.0f, 7.0f};
  textio::TextBuffer out;
  format_free_row(out, pairs, 2, 2);
  EXPECT_EQ(out.view(), "    1.5000000000 20000.000000000\n");
}

// A row of more than 1000 values goes on in a new record after every 1000,
// with or without a wide value in it.
TEST(EtsFile, FreeRowWrapsAfter1000Values) {
  for (const float last : {0.5f, 12345.5f}) {
    std::vector<float> v(1001, 0.5f);
    v.back() = last;
    textio::TextBuffer out;
    format_free_row(out, v.data(), v.size(), 1);
    const auto records = lines_of(std::string(out.view()));
    ASSERT_EQ(records.size(), 2u) << last;
    EXPECT_EQ(records[0], repeat("    0.5000000000", 1000)) << last;
    EXPECT_EQ(records[1], last == 0.5f ? "    0.5000000000" : " 12345.500000000");
  }
  // A wide value in the first record.
  std::vector<float> v(1001, 0.5f);
  v[0] = -2000.0f;
  textio::TextBuffer out;
  format_free_row(out, v.data(), v.size(), 1);
  const auto records = lines_of(std::string(out.view()));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0], " -2000.000000000" + repeat("    0.5000000000", 999));
  EXPECT_EQ(records[1], "    0.5000000000");
}

// A model with some of everything: three native zones over a grid of
// uneven cells, inactive and constant-head cells, two layers, one crop with
// a structure twice in the CU list, one in layer 2 and one without a match.
void busy_model(EtModel& s) {
  for (std::int32_t j = 1; j <= s.st.ncol; ++j) s.m.grid.delr(j) = 90.0f + 10.0f * static_cast<float>(j);
  for (std::int32_t i = 1; i <= s.st.nrow; ++i) s.m.grid.delc(i) = 80.0f + 15.0f * static_cast<float>(i);
  for (std::int32_t i = 1; i <= s.st.nrow; ++i)
    for (std::int32_t j = 1; j <= s.st.ncol; ++j) {
      if ((i + j) % 7 == 0) s.m.grid.ibound(1, i, j) = 0;
      if ((i * j) % 11 == 5) s.m.grid.ibound(1, i, j) = -1;
    }
  s.surface([](std::int32_t i, std::int32_t j) { return 4500.0f + 3.5f * static_cast<float>(i * j); });
  s.points({0.0f, 2.5f, 5.0f, 9.0f});
  s.zones({{"Z1", {"A", "B"}, {0.012f, 0.008f, 0.003f, 0.0f}},
           {"Z2", {"C"}, {0.02f, 0.011f, 0.004f, 0.0f}},
           {"Z3", {"A", "C"}, {0.006f, 0.005f, 0.001f, 0.0f}},
           {"ZC", {}, {0.015f, 0.01f, 0.005f, 0.0f}}});
  std::vector<EtModel::VegCell> a, b, c;
  for (std::int32_t i = 1; i <= s.st.nrow; ++i)
    for (std::int32_t j = 1; j <= s.st.ncol; ++j) {
      if ((i + 2 * j) % 3 == 0) a.push_back({i, j, 0.05f * static_cast<float>((i + j) % 4 + 1)});
      if (i % 2 == 0) b.push_back({i, j, 0.1f});
      if (j % 3 == 1) c.push_back({i, j, 0.07f * static_cast<float>(i)});
    }
  s.vegetation({{"A", a}, {"B", b}, {"C", c}});
  std::vector<EtModel::CropCell> p1, p2;
  for (std::int32_t i = 1; i <= s.st.nrow; i += 2)
    for (std::int32_t j = 2; j <= s.st.ncol; j += 3) p1.push_back({1, i, j, 0.03f * static_cast<float>(i + j)});
  for (std::int32_t j = 1; j <= s.st.ncol; ++j) p2.push_back({2, 4, j, 0.11f});
  s.crops({{{"P1", p1}, {"P2", p2}, {"NOPE", {{1, 1, 1, 0.2f}}}}});
  s.cu_ids({"P1", "P2", "X", "P1"});
  for (std::int32_t isp = 1; isp <= s.st.nsp; ++isp) {
    s.av.subetsp(1, isp, 1) = 300.0f * static_cast<float>(isp);
    s.av.subarsp(1, isp, 1) = 2.0f;
    s.av.subetsp(1, isp, 2) = 450.0f;
    s.av.subetsp(1, isp, 4) = 120.0f + static_cast<float>(isp);
    s.av.subarsp(1, isp, 4) = 0.5f;
  }
}

TEST(EtsFile, SameOutputWithOneAndTwoThreads) {
#ifdef _OPENMP
  const int threads = omp_get_max_threads();
#endif
  const char* names[] = {"run.ets", "run.chk", "run.log", "run.out", "run.su1", "run.ir1", "IRMAVG.OUT"};
  std::vector<std::vector<std::string>> files;
  for (const int n : {1, 2}) {
#ifdef _OPENMP
    omp_set_num_threads(n);
#else
    (void)n;
#endif
    EtModel s(9, 11, 3, 2);
    s.st.sw.im2k = 1;
    busy_model(s);
    screen_of(s, [&] { s.run(); });  // coverage warnings
    std::vector<std::string> texts;
    for (const char* name : names) texts.push_back(s.text(name));
    files.push_back(texts);
  }
#ifdef _OPENMP
  omp_set_num_threads(threads);
#endif
  for (std::size_t f = 0; f < std::size(names); ++f) {
    EXPECT_FALSE(files[0][f].empty()) << names[f];
    EXPECT_TRUE(files[0][f] == files[1][f]) << names[f];
  }
}

}  // namespace
}  // namespace varnock::testing
