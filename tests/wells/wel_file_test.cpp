// The well file, the pumping summaries and the pumping trace on small
// hand-made models. Rates in ft3/day, pumping negative; acre-feet are
// rate x days / 43560.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "pump_fixture.hpp"

namespace varnock::testing {
namespace {

// One record built with C's printf: an independent rendering of the layouts
// ("%10.2f" is F10.2, "%-8s" an A8 of a shorter text, "%23s" with "" is 23X).
std::string rec(const char* fmt, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

std::string blanks(std::size_t n) { return std::string(n, ' '); }

// `lines` must hold `block` where the first record equal to block[anchor] is
// its record `anchor`.
void expect_block(const std::vector<std::string>& lines, const std::vector<std::string>& block,
                  std::size_t anchor = 0) {
  const auto at = std::find(lines.begin(), lines.end(), block[anchor]);
  ASSERT_NE(at, lines.end()) << "missing: [" << block[anchor] << "]";
  ASSERT_GE(static_cast<std::size_t>(at - lines.begin()), anchor) << block[anchor];
  const std::size_t first = static_cast<std::size_t>(at - lines.begin()) - anchor;
  for (std::size_t k = 0; k < block.size(); ++k) {
    ASSERT_LT(first + k, lines.size()) << "ends before [" << block[k] << "]";
    EXPECT_EQ(lines[first + k], block[k]) << "record " << k << " of the block of [" << block[anchor] << "]";
  }
}

// A free-format record with its blanks squeezed: the widths of its numbers
// are ours to choose, the words and values are not.
std::string squeezed(const std::string& line) {
  std::istringstream in(line);
  std::string word, out;
  while (in >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

using Cell = std::array<std::int32_t, 3>;  // layer, row, column

// One CU structure per cell ("S1", "S2", ...), each with one parcel holding
// one well of ample capacity in that cell: the well pumps exactly the
// structure's ground water (share 10/10 of the acres, capacity k/k).
void ag_wells(PumpModel& s, const std::vector<Cell>& cells, std::int32_t sprinkler = 0) {
  std::vector<std::string> ids;
  std::vector<PumpModel::StructureSpec> ss;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    const Cell& c = cells[i];
    ids.push_back("S" + n);
    ss.push_back({"S" + n, {{"P" + n, 10.0f, sprinkler, {{c[0], c[1], c[2], 1.0e9f}}}}});
  }
  s.structures(ids);
  s.well_structures(ss);
}

// Ground water g of CU structure j in stress period isp (all of it in the
// sprinkler amount; the standard allocation pumps the sum of both).
void gw(Averages& a, std::int32_t isp, std::int32_t j, float g) {
  a.avgcu(avg::gwsp, isp, j) = g;
  a.avgcu(avg::gwns, isp, j) = 0.0f;
  a.avgcu(avg::gwdv, isp, j) = g;
}

// The M&I rates of stress period isp as the averaging leaves them: each
// well's rate, the two totals and the number of wells with a rate.
void mi_rates(Averages& a, std::int32_t isp, const std::vector<float>& pump, const std::vector<float>& rech) {
  float tp = 0.0f, tr = 0.0f;
  std::int32_t active = 0;
  for (std::size_t w = 0; w < pump.size(); ++w) {
    a.qmipav(isp, static_cast<std::int32_t>(w + 1)) = pump[w];
    tp += pump[w];
    if (pump[w] != 0.0f) ++active;
  }
  for (std::size_t w = 0; w < rech.size(); ++w) {
    a.qmiiav(isp, static_cast<std::int32_t>(w + 1)) = rech[w];
    tr += rech[w];
    if (rech[w] != 0.0f) ++active;
  }
  a.qmitot(1, isp) = tp;
  a.qmitot(2, isp) = tr;
  a.nmiact(isp) = active;
}

// M&I wells at the given cells; their rates come from mi_rates.
void mi_wells(PumpModel& s, MiWells& t, const std::string& prefix, const std::vector<Cell>& cells) {
  std::vector<PumpModel::MiSpec> w;
  for (std::size_t i = 0; i < cells.size(); ++i)
    w.push_back({prefix + std::to_string(i + 1), cells[i][0], cells[i][1], cells[i][2], 0.0f});
  s.mi(t, w);
}

// Two monthly stress periods on a 3-layer grid of 2 x 3 cells.
//   Irrigation wells S1 (2,1,1), S2 (1,2,1), S3 (1,1,3), S4 (1,1,2), S5 (1,1,2).
//   Stress period 1: ground water 100, 200.5, 300.25, 400 and 50; S4 and S5
//     share a cell: -450. Cells in layer, row, column order: (1,1,2) -450,
//     (1,1,3) -300.25, (1,2,1) -200.5, (2,1,1) -100.
//     M&I pumping P1 (2,2,3) -1234.5, P2 (1,1,1) 0, P3 (1,2,2) -50.25: P1, P3
//     in input order (not cell order). Injection I1 given in layer 3 at
//     (3,2,1) 75.5 -> written in layer 1; I2 0. Count 4 + 2 + 1 = 7.
//   Stress period 2: S2 12.5 -> (1,2,1) -12.5; P2 -20; I2 (given in layer 2
//     at (2,1,2)) 30 -> (1,1,2). Count 1 + 1 + 1 = 3. MXACTW = 7.
struct TwoPeriods : PumpModel {
  explicit TwoPeriods(std::int32_t im2k) : PumpModel(2, 3, 2000, 2000) {
    st.sw.im2k = im2k;
    periods({{2000, 2000, 1, 1}, {2000, 2000, 2, 2}});
    layers(3);
    ag_wells(*this, {{2, 1, 1}, {1, 2, 1}, {1, 1, 3}, {1, 1, 2}, {1, 1, 2}});
    mi_wells(*this, m.wells.mip, "P", {{2, 2, 3}, {1, 1, 1}, {1, 2, 2}});
    mi_wells(*this, m.wells.mii, "I", {{3, 2, 1}, {2, 1, 2}});
    run_pumping([](Averages& a) {
      const float g1[] = {100.0f, 200.5f, 300.25f, 400.0f, 50.0f};
      for (std::int32_t j = 1; j <= 5; ++j) gw(a, 1, j, g1[j - 1]);
      for (std::int32_t j = 1; j <= 5; ++j) gw(a, 2, j, j == 2 ? 12.5f : 0.0f);
      mi_rates(a, 1, {-1234.5f, 0.0f, -50.25f}, {75.5f, 0.0f});
      mi_rates(a, 2, {0.0f, -20.0f, 0.0f}, {0.0f, 30.0f});
    });
  }
};

// "(200I10)" MXACTW, IWELCB; "(I10,20X,'STRESS PERIOD ',I5)"; records
// "(3I10,F10.2,1X,A8,I5)" (MODFLOW 1998) or "(3I10,F15.2,1X,A8,I5)" (2000).
TEST(WelFile, BothFormsHoldTheRecordsOfEveryStressPeriod) {
  {
    TwoPeriods s(0);
    EXPECT_EQ(s.text("run.wel"),
              "         7        40\n"
              "         7                    STRESS PERIOD     1\n"
              "         1         1         2   -450.00 Ag_Pump     1\n"
              "         1         1         3   -300.25 Ag_Pump     2\n"
              "         1         2         1   -200.50 Ag_Pump     3\n"
              "         2         1         1   -100.00 Ag_Pump     4\n"
              "         2         2         3  -1234.50 M&I_Pump    5\n"
              "         1         2         2    -50.25 M&I_Pump    6\n"
              "         1         2         1     75.50 M&I_Rech    7\n"
              "         3                    STRESS PERIOD     2\n"
              "         1         2         1    -12.50 Ag_Pump     1\n"
              "         1         1         1    -20.00 M&I_Pump    2\n"
              "         1         1         2     30.00 M&I_Rech    3\n");
  }
  {
    TwoPeriods s(1);
    EXPECT_EQ(s.text("run.wel"),
              "         7         0\n"
              "         7                    STRESS PERIOD     1\n"
              "         1         1         2        -450.00 Ag_Pump     1\n"
              "         1         1         3        -300.25 Ag_Pump     2\n"
              "         1         2         1        -200.50 Ag_Pump     3\n"
              "         2         1         1        -100.00 Ag_Pump     4\n"
              "         2         2         3       -1234.50 M&I_Pump    5\n"
              "         1         2         2         -50.25 M&I_Pump    6\n"
              "         1         2         1          75.50 M&I_Rech    7\n"
              "         3                    STRESS PERIOD     2\n"
              "         1         2         1         -12.50 Ag_Pump     1\n"
              "         1         1         1         -20.00 M&I_Pump    2\n"
              "         1         1         2          30.00 M&I_Rech    3\n");
  }
}

// The trace of the same run: per stress period a blank record, the count,
// then the agricultural, M&I pumping and injection records "(4I10,F15.2)",
// each group numbered from 1 and closed by its count.
TEST(WelFile, TraceListsEveryRecordOfTheStressPeriod) {
  TwoPeriods s(0);
  const std::vector<std::string> temp = s.lines("temp");
  const std::vector<std::string> want = {
      "",
      "Pump; Time step (isp) 1 icntsp 7",
      "",
      "Pump; Agrucultural (ft^3/day)",
      "1 1 1 2 -450.00",
      "2 1 1 3 -300.25",
      "3 1 2 1 -200.50",
      "4 2 1 1 -100.00",
      "Pump; Non zero ag pumping = 4",
      "",
      "Pump; M&I Pumping (ft^3/day) nmip 3",
      "1 2 2 3 -1234.50",
      "2 1 2 2 -50.25",
      "Pump; Non zero M&I pumping = 2 of 3",
      "",
      "Pump; M&I Recharge (ft^3/day) nmii = 2",
      "1 1 2 1 75.50",
      "Pump; Non zero M&I Recharge = 1 of 2",
      "",
      "Pump; Time step (isp) 2 icntsp 3",
      "",
      "Pump; Agrucultural (ft^3/day)",
      "1 1 2 1 -12.50",
      "Pump; Non zero ag pumping = 1",
      "",
      "Pump; M&I Pumping (ft^3/day) nmip 3",
      "1 1 1 1 -20.00",
      "Pump; Non zero M&I pumping = 1 of 3",
      "",
      "Pump; M&I Recharge (ft^3/day) nmii = 2",
      "1 1 1 2 30.00",
      "Pump; Non zero M&I Recharge = 1 of 2",
  };
  ASSERT_EQ(temp.size(), want.size());
  for (std::size_t k = 0; k < temp.size(); ++k) {
    EXPECT_EQ(squeezed(temp[k]), want[k]) << "record " << k + 1;
    // A free-format write of no items is an empty record; other free-format
    // records start with a blank; the cell records are fixed.
    if (want[k].empty()) {
      EXPECT_EQ(temp[k], "") << "record " << k + 1;
    } else if (!std::isdigit(static_cast<unsigned char>(want[k][0]))) {
      EXPECT_EQ(temp[k][0], ' ') << "record " << k + 1;
    }
  }
  EXPECT_EQ(temp[4], "         1         1         1         2        -450.00");
  EXPECT_EQ(temp[11], "         1         2         2         3       -1234.50");
  EXPECT_EQ(temp[16], "         1         1         2         1          75.50");
  EXPECT_EQ(temp[3], "   Pump; Agrucultural (ft^3/day)");
}

// No agricultural pumping and two M&I wells, one with rate 0: one record.
TEST(WelFile, OnlyWellsWithARateAreListed) {
  PumpModel s(2, 2, 2000, 2000);
  s.periods({{2000, 2000, 1, 1}});
  ag_wells(s, {{1, 2, 2}});
  mi_wells(s, s.m.wells.mip, "P", {{1, 1, 1}, {1, 2, 1}});
  s.run_pumping([](Averages& a) {
    gw(a, 1, 1, 0.0f);
    mi_rates(a, 1, {-500.0f, 0.0f}, {});
  });
  EXPECT_EQ(s.text("run.wel"),
            "         1        40\n"
            "         1                    STRESS PERIOD     1\n"
            "         1         1         1   -500.00 M&I_Pump    1\n");
}

// MXACTW is the largest count of any stress period, not the first or last.
// 64 cells of one layer, 30 irrigation wells on cells 1..30, 25 M&I pumping
// wells and 5 injection wells:
//   stress period 1: 20 ag + 15 pumping + 5 injection = 40
//   stress period 2: 30 ag + 20 pumping + 5 injection = 55
//   stress period 3: 25 ag + 20 pumping + 3 injection = 48
TEST(WelFile, MxactwIsTheLargestCount) {
  PumpModel s(8, 8, 2000, 2000);
  s.periods({{2000, 2000, 1, 1}, {2000, 2000, 2, 2}, {2000, 2000, 3, 3}});
  const auto cell = [](std::int32_t n) { return Cell{1, (n - 1) / 8 + 1, (n - 1) % 8 + 1}; };
  std::vector<Cell> ag, pump, rech;
  for (std::int32_t n = 1; n <= 30; ++n) ag.push_back(cell(n));
  for (std::int32_t n = 1; n <= 25; ++n) pump.push_back(cell(64 - n));
  for (std::int32_t n = 1; n <= 5; ++n) rech.push_back(cell(n));
  ag_wells(s, ag);
  mi_wells(s, s.m.wells.mip, "P", pump);
  mi_wells(s, s.m.wells.mii, "I", rech);
  const std::int32_t n_ag[] = {20, 30, 25}, n_pump[] = {15, 20, 20}, n_rech[] = {5, 5, 3};
  s.run_pumping([&](Averages& a) {
    for (std::int32_t isp = 1; isp <= 3; ++isp) {
      for (std::int32_t j = 1; j <= 30; ++j) gw(a, isp, j, j <= n_ag[isp - 1] ? 100.0f : 0.0f);
      std::vector<float> p(25, 0.0f), r(5, 0.0f);
      for (std::int32_t w = 0; w < n_pump[isp - 1]; ++w) p[static_cast<std::size_t>(w)] = -10.0f;
      for (std::int32_t w = 0; w < n_rech[isp - 1]; ++w) r[static_cast<std::size_t>(w)] = 10.0f;
      mi_rates(a, isp, p, r);
    }
  });
  const std::vector<std::string> wel = s.lines("run.wel");
  ASSERT_FALSE(wel.empty());
  EXPECT_EQ(wel[0], "        55        40");
  // Each block: its count line, then that many records numbered 1, 2, ...
  std::size_t at = 1;
  const std::int32_t counts[] = {40, 55, 48};
  for (std::int32_t isp = 1; isp <= 3; ++isp) {
    const std::int32_t n = counts[isp - 1];
    ASSERT_LT(at, wel.size());
    EXPECT_EQ(wel[at], rec("%10d%20sSTRESS PERIOD %5d", n, "", isp));
    for (std::int32_t k = 1; k <= n; ++k) {
      ASSERT_LT(at + static_cast<std::size_t>(k), wel.size());
      const std::string& r = wel[at + static_cast<std::size_t>(k)];
      ASSERT_EQ(r.size(), 54u) << r;
      EXPECT_EQ(r.substr(41), rec("%-8s%5d",
                                  k <= n_ag[isp - 1]                      ? "Ag_Pump"
                                  : k <= n_ag[isp - 1] + n_pump[isp - 1] ? "M&I_Pump"
                                                                          : "M&I_Rech",
                                  k))
          << "stress period " << isp;
    }
    at += static_cast<std::size_t>(n) + 1;
  }
  EXPECT_EQ(at, wel.size());
}

// A rate too wide for F10.2 (below -999999.99 or above 9999999.99) keeps the
// 10 columns of the MODFLOW-1998 record: F10.1 when that fits, else F10.0,
// else E form; never asterisks. Values that fit keep F10.2. The MODFLOW-2000
// record writes every one of them with F15.2. All rates are exact in single
// precision, so no rounding tie is involved.
// The well and trace records are written field by field; they must be what
// their layouts write, for rates of every size and sign, integers of every
// width (a record number of six digits is asterisks in I5).
TEST(WelFile, RecordsAreWhatTheirLayoutsWrite) {
  const textio::Format mf98{"(3I10,F10.2,1X,A8,I5)"}, mf2k{"(3I10,F15.2,1X,A8,I5)"}, trace{"(4I10,F15.2)"};
  const float rates[] = {0.0f,       -0.0f,      0.004f,    -0.005f,     1.0f / 3.0f, -2.675f,    -131071.99f,
                         131072.5f,  -999999.9f, 9999999.0f, 262144.03f, 1.0e-30f,    -7.25e5f,   4.0e6f};
  const std::int32_t ints[] = {1, 9, 10, 1000, -1, -99999, 99999, 100000, 2147483647, -2147483647};
  const textio::FString<8> label{"Ag_Pump "};
  for (const float q : rates) {
    for (const std::int32_t n : ints) {
      SCOPED_TRACE(std::to_string(q) + " " + std::to_string(n));
      textio::TextBuffer got;
      std::string want;
      put_well_record(got, true, n, 2, 3, q, label, n);
      textio::write_records(mf98, textio::out_items(n, 2, 3, q, label, n), want);
      EXPECT_EQ(got.view(), want);
      got.clear();
      want.clear();
      put_well_record(got, false, 1, n, 3, q, label, n);
      textio::write_records(mf2k, textio::out_items(1, n, 3, q, label, n), want);
      EXPECT_EQ(got.view(), want);
      got.clear();
      want.clear();
      put_trace_record(got, n, 1, 2, n, q);
      textio::write_records(trace, textio::out_items(n, 1, 2, n, q), want);
      EXPECT_EQ(got.view(), want);
    }
  }
}

TEST(WelFile, WideRatesKeepTheirTenColumns) {
  struct Case {
    float rate;
    const char* f10;  // columns 31-40 with Im2K = 0
    const char* f15;  // columns 31-45 with Im2K = 1
  };
  const Case pumping[] = {
      {-123456.78125f, "-123456.78", "     -123456.78"},
      {-999999.9375f, "-999999.94", "     -999999.94"},    // F10.2 still fits
      {-1000000.0f, "-1000000.0", "    -1000000.00"},      // first that needs F10.1
      {-1048576.875f, "-1048576.9", "    -1048576.88"},    // rounded, not cut
      {-9999999.0f, "-9999999.0", "    -9999999.00"},      // last for F10.1
      {-10000000.0f, "-10000000.", "   -10000000.00"},     // F10.0
      {-98765432.0f, "-98765432.", "   -98765432.00"},     // last width for F10.0
      {-123456784.0f, nullptr, "  -123456784.00"},         // E form
      {-1.5e9f, nullptr, " -1500000000.00"},               // E form
  };
  const Case injection[] = {
      {9999999.0f, "9999999.00", "     9999999.00"},       // F10.2 still fits
      {10000000.0f, "10000000.0", "    10000000.00"},      // F10.1
      {123456784.0f, "123456784.", "   123456784.00"},     // F10.0
      {2.5e9f, nullptr, "  2500000000.00"},                // E form
  };
  for (const std::int32_t im2k : {0, 1}) {
    PumpModel s(4, 4, 2000, 2000);
    s.st.sw.im2k = im2k;
    s.periods({{2000, 2000, 1, 1}});
    std::vector<Cell> pc, ic;
    std::vector<float> pr, ir;
    for (std::size_t k = 0; k < std::size(pumping); ++k) {
      pc.push_back({1, static_cast<std::int32_t>(k / 4 + 1), static_cast<std::int32_t>(k % 4 + 1)});
      pr.push_back(pumping[k].rate);
    }
    for (std::size_t k = 0; k < std::size(injection); ++k) {
      ic.push_back({1, 4, static_cast<std::int32_t>(k + 1)});
      ir.push_back(injection[k].rate);
    }
    mi_wells(s, s.m.wells.mip, "P", pc);
    mi_wells(s, s.m.wells.mii, "I", ic);
    s.run_pumping([&](Averages& a) { mi_rates(a, 1, pr, ir); });
    const std::vector<std::string> wel = s.lines("run.wel");
    ASSERT_EQ(wel.size(), 2 + std::size(pumping) + std::size(injection));
    for (std::size_t k = 0; k < std::size(pumping) + std::size(injection); ++k) {
      const Case& c = k < std::size(pumping) ? pumping[k] : injection[k - std::size(pumping)];
      const std::string& r = wel[2 + k];
      const char* label = k < std::size(pumping) ? "M&I_Pump" : "M&I_Rech";
      if (im2k == 1) {
        EXPECT_EQ(r.substr(30), rec("%s %s%5zu", c.f15, label, k + 1)) << c.rate;
        continue;
      }
      ASSERT_EQ(r.size(), 54u) << r;
      EXPECT_EQ(r.substr(40), rec(" %s%5zu", label, k + 1)) << r;
      const std::string field = r.substr(30, 10);
      EXPECT_EQ(field.find('*'), std::string::npos) << c.rate;
      if (c.f10 != nullptr) {
        EXPECT_EQ(field, c.f10) << c.rate;
      } else {
        // E form: an exponent, and the value to the digits the field holds
        // (at least three significant digits: within half a unit of the third).
        EXPECT_NE(field.find('E'), std::string::npos) << field;
        const double back = std::strtod(field.c_str(), nullptr);
        EXPECT_NEAR(back, c.rate, 5.0e-3 * std::fabs(c.rate)) << field;
      }
    }
  }
}

// Agricultural pumping: layer 1 one well of -43560 ft3/day, layer 2 two wells
// of -21780 on two cells (-43560, 2 wells); M&I pumping -87120, injection
// 43560; the same in every stress period. In a stress period of D days a layer
// converts to -43560 x D / 43560 = -D acre-feet, the total and the M&I pumping
// to -2D, the injection to D. The annual summaries divide the sums over the
// run by N = NSP / 12 (at least 1).
struct SummaryCase {
  const char* name;
  std::vector<std::array<std::int32_t, 4>> periods;
  std::vector<std::pair<std::int32_t, double>> checked;  // (isp, D)
  std::int32_t years;                                  // N
  double days_of_run;                                  // sum of D over the run
};

void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }

class Summary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(Summary, ListingAndAnnualSummaries) {
  const SummaryCase& c = GetParam();
  PumpModel s(2, 2, 2000, 2001);
  s.periods(c.periods);
  s.layers(2);
  ag_wells(s, {{1, 1, 1}, {2, 1, 2}, {2, 2, 2}});
  mi_wells(s, s.m.wells.mip, "P", {{1, 2, 1}});
  mi_wells(s, s.m.wells.mii, "I", {{1, 2, 2}});
  const std::int32_t nsp = s.st.nsp;
  s.run_pumping([&](Averages& a) {
    for (std::int32_t isp = 1; isp <= nsp; ++isp) {
      gw(a, isp, 1, 43560.0f);
      gw(a, isp, 2, 21780.0f);
      gw(a, isp, 3, 21780.0f);
      mi_rates(a, isp, {-87120.0f}, {43560.0f});
    }
  });
  const std::vector<std::string> out = s.lines("run.out");
  const char* unit = nsp == 1 ? "ACRE-FT/YR     STR PER" : "ACRE-FT/MON    STR PER";
  for (const auto& [isp, d] : c.checked) {
    SCOPED_TRACE(::testing::Message() << c.name << ", stress period " << isp);
    expect_block(out,
                 {
                          "",
                          rec("     STRESS PERIOD %4d to %4d", isp, isp),
                          "",
                          "     AGRICULTURAL PUMPING WELLS",
                          blanks(19) + "    LAYER    NO. WELLS  CU. FEET PER DAY   " + unit,
                          rec("%23s%3d%11d%5s%15.2f%15.2f%10d", "", 1, 1, "", -43560.0, -d, isp),
                          rec("%23s%3d%11d%5s%15.2f%15.2f%10d", "", 2, 2, "", -43560.0, -d, isp),
                          "",
                          blanks(44) + "---------------   -------",
                          rec("     TOTAL IRRIGATION WELL PUMPING%8s%15.2f%15.2f%10d", "", -87120.0, -2 * d, isp),
                          "",
                          "",
                          " MUNICIPAL AND INDUSTRIAL PUMPING AND RECHARGE",
                          rec("%8s MUNICIPAL AND INDUSTRIAL PUMPING %15.2f%15.2f%10d", "", -87120.0, -2 * d, isp),
                          rec("%8s MUNICIPAL AND INDUSTRIAL RECHARGE%15.2f%15.2f%10d", "", 43560.0, d, isp),
                      },
                 1);
  }
  const double per_year = c.days_of_run / c.years;
  const std::vector<std::string> log = s.lines("run.log");
  SCOPED_TRACE(c.name);
  expect_block(log,
               {
                        "",
                        std::string(" ").append(60, '_'),
                        rec(" Pump; Average Annual Agricultural Pumping Summary for%5d years", c.years),
                        "",
                        rec("     STRESS PERIOD %4d to %4d", 1, nsp),
                        "     Volumetric Agricultural Pumping",
                        blanks(40) + "LAYER     ACRE-FT/YR   STR PER",
                        rec("%40s%5d%15.2f%10d", "", 1, -per_year, nsp),
                        rec("%40s%5d%15.2f%10d", "", 2, -per_year, nsp),
                        "",
                        blanks(45) + "---------------   -------",
                        rec("     TOTAL IRRIGATION WELL PUMPING%11s%15.2f%10d", "", -2 * per_year, nsp),
                        "",
                    },
               2);
  expect_block(log,
               {
                        "",
                        std::string(" ").append(60, '_'),
                        rec(" Pump; Average Annual M&I Pumping Summary for%5d years", c.years),
                        "",
                        rec("     STRESS PERIOD %4d to %4d", 1, nsp),
                        "     Volumetric M&I Pumping",
                        blanks(40) + "          ACRE-FT/YR   STR PER",
                        rec("%8s MUNICIPAL AND INDUSTRIAL PUMPING %3s%15.2f%10d", "", "", -2 * per_year, nsp),
                        rec("%8s MUNICIPAL AND INDUSTRIAL RECHARGE%3s%15.2f%10d", "", "", per_year, nsp),
                        blanks(8 + 34 + 3) + std::string(15, '-') + "   -------",
                        rec("%8s MUNICIPAL AND INDUSTRIAL NET     %3s%15.2f%10d", "", "", -per_year, nsp),
                        "",
                    },
               2);
}

std::vector<std::array<std::int32_t, 4>> months(std::int32_t n) {
  std::vector<std::array<std::int32_t, 4>> sp;
  for (std::int32_t k = 0; k < n; ++k) sp.push_back({2000 + k / 12, 2000 + k / 12, k % 12 + 1, k % 12 + 1});
  return sp;
}

INSTANTIATE_TEST_SUITE_P(
    WelFile, Summary,
    ::testing::Values(
        // One stress period: a year of 365.25 days, "ACRE-FT/YR", N = 1.
        SummaryCase{"one stress period", {{2000, 2001, 1, 12}}, {{1, 365.25}}, 1, 365.25},
        // 24 months: February 28.25, April 30, December (month 0) and January
        // 31; the two years' sum 730.5 divided by N = 2.
        SummaryCase{"24 months", months(24), {{2, 28.25}, {4, 30.0}, {12, 31.0}, {13, 31.0}, {14, 28.25}}, 2,
                    730.5},
        // 6 months: 6 / 12 is 0, so N = 1 and the annual summary reports the
        // half year's sum 31 + 28.25 + 31 + 30 + 31 + 30 = 181.25.
        SummaryCase{"6 months", months(6), {{2, 28.25}, {6, 30.0}}, 1, 181.25}),
    [](const ::testing::TestParamInfo<SummaryCase>& info) { return "case" + std::to_string(info.index); });

// Ipmp = 2: acre-feet per year whatever the stress period, no annual
// summaries. February 2000 (stress period 2), sprinkler parcels:
//   layer 1: -1000 -> -1000 x 365.25 / 43560 = -8.38
//   layer 2: -43560 -> -365.25
//   total -44560 -> -44560 x 365.25 / 43560 = -16275540 / 43560 = -373.63
//   M&I pumping -43560 -> -365.25; injection 8712 -> 3182058 / 43560 = 73.05
TEST(WelFile, SprinklerSummaryIsInAcreFeetPerYear) {
  PumpModel s(2, 2, 2000, 2000);
  s.st.sw.ipmp = 2;
  s.periods({{2000, 2000, 1, 1}, {2000, 2000, 2, 2}});
  s.layers(2);
  ag_wells(s, {{1, 1, 1}, {2, 2, 2}}, 1);
  mi_wells(s, s.m.wells.mip, "P", {{1, 2, 1}});
  mi_wells(s, s.m.wells.mii, "I", {{1, 1, 2}});
  s.run_pumping([](Averages& a) {
    for (std::int32_t isp = 1; isp <= 2; ++isp) {
      gw(a, isp, 1, 1000.0f);
      gw(a, isp, 2, 43560.0f);
      mi_rates(a, isp, {-43560.0f}, {8712.0f});
    }
  });
  const std::vector<std::string> out = s.lines("run.out");
  const std::string columns = "     STRESS PERIOD    LAYER   NO. WELLS   CU. FEET PER DAY   ACRE-FT/YR";
  EXPECT_EQ(std::count(out.begin(), out.end(), columns), 2);
  const auto at = std::find(out.begin(), out.end(), columns);
  ASSERT_NE(at, out.end());
  // The second stress period's block.
  const auto second = std::find(at + 1, out.end(), columns);
  ASSERT_NE(second, out.end());
  EXPECT_EQ(*(second - 1), "     AGRICULTURAL PUMPING WELLS");
  EXPECT_EQ(*(second - 2), "");
  const std::vector<std::string> block = {
      columns,
      rec("%10s%3d%10s%3d%11d%8s%13.2f%13.2f", "", 2, "", 1, 1, "", -1000.0, -8.38),
      rec("%10s%3d%10s%3d%11d%8s%13.2f%13.2f", "", 2, "", 2, 1, "", -43560.0, -365.25),
      "",
      blanks(43) + "---------------   ------------",
      rec("     TOTAL IRRIGATION WELL PUMPING%11s%13.2f%13.2f", "", -44560.0, -373.63),
      "",
      "",
      " MUNICIPAL AND INDUSTRIAL PUMPING AND RECHARGE",
      rec("%8s MUNICIPAL AND INDUSTRIAL PUMPING    %13.2f%13.2f", "", -43560.0, -365.25),
      rec("%8s MUNICIPAL AND INDUSTRIAL RECHARGE   %13.2f%13.2f", "", 8712.0, 73.05),
  };
  const auto first = static_cast<std::size_t>(second - out.begin());
  ASSERT_LE(first + block.size(), out.size());
  for (std::size_t k = 0; k < block.size(); ++k) EXPECT_EQ(out[first + k], block[k]) << k;

  const std::string log = s.text("run.log");
  EXPECT_EQ(log.find("Average Annual"), std::string::npos);
  EXPECT_EQ(s.text("run.out").find("     STRESS PERIOD    1 to    1"), std::string::npos);
}

}  // namespace
}  // namespace varnock::testing
