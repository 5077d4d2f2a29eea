#include "input/cu_data.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "control/counters.hpp"
#include "input/cu_fixture.hpp"
#include "input/record_line.hpp"
#include "synth/writers.hpp"
#include "test_util.hpp"
#include "textio/stop.hpp"
#include "run_capture.hpp"

namespace varnock {
namespace {

using testing::has_line;

using varnock::testing::lines_of;
using varnock::testing::read_file;
using varnock::testing::TempDir;
using varnock::testing::write_file;
namespace fx = cu_fixture;

const std::string kStopped = "   Stopped in Read, see *.log";  // free format: a leading blank
const std::string kProblem30 = "   Read; Problem reading file  30";

// The line after a stop's problem line: cu.dat's record `record` (counted
// from 1) read last, or the read after it meeting the end of the file.
std::string cu_record(const std::vector<std::string>& recs, std::size_t record) {
  return testing::record_line("cu.dat", 30, record, recs[record - 1]);
}
std::string cu_end(const std::vector<std::string>& recs, std::size_t record) {
  return testing::end_line("cu.dat", 30, record, recs[record - 1]);
}

Switches switches(std::int32_t iswgw, std::int32_t isir = 0, std::int32_t iprin = 0) {
  Switches s;
  s.irch = 1;
  s.iswgw = iswgw;
  s.isir = isir;
  s.iprin = iprin;
  return s;
}

// A run in a scratch folder: the output streams open on their units, the
// period of record and the counted structures set as the control file and
// the counter would set them.
struct CuRun {
  TempDir dir;
  textio::Units u;
  RunState st;
  CuData cu;
  PoolUsage usage;

  CuRun(const Switches& sw, std::int32_t iyrbeg, std::int32_t iyrend, std::int32_t ndc) {
    st.sw = sw;
    st.ctl.iyrbeg = iyrbeg;
    st.ctl.iyrend = iyrend;
    st.dims.ndc = ndc;
    st.dims.nyrs = iyrend - iyrbeg + 1;
    EXPECT_TRUE(u.open_new(unit::log, "run.log"));
    EXPECT_TRUE(u.open_new(unit::listing, "run.out"));
    EXPECT_TRUE(u.open_new(unit::check, "run.chk"));
    EXPECT_TRUE(u.open_new(unit::cu_echo, "CUDATA.OUT"));
    EXPECT_TRUE(u.open_new(unit::swr, "run.swr"));
  }
  void input(const std::string& text) {
    write_file("cu.dat", text);
    EXPECT_TRUE(u.open_old(unit::cu, "cu.dat"));
  }
  void input(const std::vector<fx::Block>& blocks) { input(fx::text(blocks)); }
  std::vector<std::string> lines(const std::string& name) {
    u.flush_all();
    return lines_of(read_file(name));
  }
  // Runs the reader, which must finish; returns what went to the screen.
  std::string read(const CuAreaTotals& areas = {}) {
    allocate_cu(cu, st, usage);
    ::testing::internal::CaptureStdout();
    bool stopped = false;
    try {
      read_cu(u, st, cu, areas);
    } catch (const RunStop&) {
      stopped = true;
    }
    u.flush_all();
    const std::string screen = ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(stopped) << "the run stopped:\n" << screen << read_file("run.log");
    return screen;
  }
  // Runs the reader, which must stop the run; returns what went to the screen.
  std::string read_to_stop() {
    allocate_cu(cu, st, usage);
    ::testing::internal::CaptureStdout();
    bool stopped = false;
    try {
      read_cu(u, st, cu, {});
    } catch (const RunStop& s) {
      stopped = true;
      EXPECT_EQ(s.status, ExitStatus::problem);
    }
    u.flush_all();
    const std::string screen = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(stopped) << "the run went on";
    return screen;
  }
};

long count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
}

long count_containing(const std::vector<std::string>& lines, const std::string& text) {
  return std::count_if(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

std::vector<std::string> tail(const std::vector<std::string>& lines, std::size_t n) {
  return {lines.end() - static_cast<std::ptrdiff_t>(std::min(n, lines.size())), lines.end()};
}

std::string pad(const std::string& s, std::size_t w) { return fx::cols(s, w); }
std::string repeat(const std::string& s, int n) {
  std::string t;
  for (int i = 0; i < n; ++i) t += s;
  return t;
}

// The .swr header for the years first..last, built from the pieces of its
// layout (checked against gfortran's output of the same layout).
std::vector<std::string> swr_header(int first, int last) {
  std::string months;
  for (const char* m : {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"})
    months += std::string("     ") + m;
  char years[64];
  std::snprintf(years, sizeof years, "%5d/%4d  -  %5d/%4d ACFT  CYR", 1, first, 12, last);
  return {"#",
          "# VarnockXx.swr; Surface Water Return Flow Data Produced by Varnock",
          "#",
          "#                   Surface Water Runoff (af/mo)" + std::string(74, ' ') +
              " Applied Water via Flood Irrig. (af/mo)",
          "# Yr ID           " + months + "    Total" + months + " Acres-Fl Structure Name",
          "#--e-b----------e" + repeat("b------e", 12) + "b--------e" + repeat("b------e", 12) + "b--------e" +
              "xb----------------------e",
          years};
}

// ---------------------------------------------------------------- sizing

TEST(CuAllocate, TablesFollowTheCountsAndTheSwitches) {
  // NDC 3, NYRS 4, Isir 2: CUDAT 11*3*4*12 = 1584, SIRIWR and SIRAREA 2*3*4*12 = 288
  // each, SWTOSW, SPRAY, FLOODAW 3*4*12 = 144 each, FLOODAC 12: 2604 reals;
  // CUYRS 6 integers; CUID and CUNAME 6 identifiers.
  RunState st;
  st.sw = switches(1, 2);
  st.dims.ndc = 3;
  st.dims.nyrs = 4;
  CuData cu;
  PoolUsage usage;
  allocate_cu(cu, st, usage);
  EXPECT_EQ(usage.reals, 2604);
  EXPECT_EQ(usage.integers, 6);
  EXPECT_EQ(usage.identifiers, 6);
  EXPECT_EQ(cu.cudat.size(), 1584u);
  EXPECT_EQ(cu.siriwr.extent(0), 2);

  // None of recharge, pumping or sub-irrigated crops: nothing is held.
  st.sw = Switches{};
  PoolUsage none;
  allocate_cu(cu, st, none);
  EXPECT_EQ(none.reals + none.integers + none.identifiers, 0);
  EXPECT_EQ(cu.cudat.size(), 0u);
}

// ---------------------------------------------------------------- years

TEST(CuRead, YearsOutsideTheRunArePassedOver) {
  // 1950-2005 with IYRBEG 1960 and IYREND 2000: after the year span 200 + 87
  // records are passed over, 41 years stored, then 3 + 100 records up to the
  // next block's ID record.
  const fx::Block b1 = fx::simple_block("WD0101", "NORTH CANAL CO.", 1950, 2005, 0, 100.0f);
  const fx::Block b2 = fx::simple_block("WD0202", "SOUTH SIDE DITCH", 1959, 2001, 0, 300.0f);
  ASSERT_EQ(fx::block_records(b1), 1217u);
  ASSERT_EQ(fx::year_record(b1, 1960) - 8, 200u + 87u);
  ASSERT_EQ(fx::block_records(b1) - (fx::year_record(b1, 2000) + 19), 3u + 100u);

  CuRun r(switches(0), 1960, 2000, 2);
  r.input({b1, b2});
  r.read();
  ASSERT_EQ(r.cu.nyrs, 41);
  EXPECT_EQ(r.cu.cuid(1).view(), pad("WD0101", 12));
  EXPECT_EQ(r.cu.cuname(1).view(), pad("NORTH CANAL CO.", 24));
  EXPECT_EQ(r.cu.cuid(2).view(), pad("WD0202", 12));
  EXPECT_EQ(r.cu.cuname(2).view(), pad("SOUTH SIDE DITCH", 24));
  for (std::int32_t k = 1; k <= 2; ++k) {
    const fx::Block& b = k == 1 ? b1 : b2;
    EXPECT_EQ(r.cu.cuyrs(1, k), 1960);
    EXPECT_EQ(r.cu.cuyrs(2, k), 2000);
    for (std::int32_t y = 1; y <= 41; ++y) {
      const fx::Year& src = b.years[static_cast<std::size_t>(1960 + y - 1 - b.first)];
      for (std::int32_t m = 1; m <= 12; ++m) {
        SCOPED_TRACE(std::to_string(k) + " " + std::to_string(y) + " " + std::to_string(m));
        EXPECT_EQ(r.cu.cudat(cu_slot::year, k, y, m), static_cast<float>(1959 + y));
        EXPECT_FLOAT_EQ(r.cu.cudat(cu_slot::req, k, y, m), src.months[static_cast<std::size_t>(m - 1)].req);
        EXPECT_FLOAT_EQ(r.cu.cudat(cu_slot::div, k, y, m), (k == 1 ? 100.0f : 300.0f) + static_cast<float>(m));
      }
    }
  }
  const auto log = r.lines("run.log");
  EXPECT_EQ(count_containing(log, "Problem"), 0);
  // ChkTime is given the years stored.
  EXPECT_TRUE(has_line(log, "    POR Begin:  1960 Min Year Provided:  1960"));
  EXPECT_TRUE(has_line(log, "    POR End:    2000 Max Year Provided:  2000"));
}

TEST(CuRead, MonthlyRecordGoesToItsSlots) {
  // One month of distinct values; the deficit (read after GWSP and GWNS) goes
  // to slot 5, the value after the crop pair is ignored.
  fx::Block b = fx::simple_block("WD0300", "MID VALLEY", 2000, 2000, 1, 0.0f);
  fx::Month& jul = b.years[0].months[6];
  jul = {.req = 12.25f,
         .div = 80.5f,
         .loss = 20.75f,
         .swrf = 13.5f,
         .gwdv = 40.25f,
         .gwrf = 8.5f,
         .gwsp = 10.5f,
         .gwns = 29.75f,
         .defs = 2.25f,
         .crops = {0.5f, 12.0f},
         .extra = 777.0f};
  CuRun r(switches(0, 1), 2000, 2000, 1);
  r.input({b});
  r.read();
  const float want[12] = {2000.0f, 12.25f, 80.5f, 20.75f, 2.25f, 13.5f, 40.25f, 8.5f, 10.5f, 29.75f, 0.5f};
  for (int s = 1; s <= 11; ++s) EXPECT_EQ(r.cu.cudat(s, 1, 1, 7), want[s - 1]) << "slot " << s;
  EXPECT_EQ(r.cu.siriwr(1, 1, 1, 7), 0.5f);
  EXPECT_EQ(r.cu.sirarea(1, 1, 1, 7), 12.0f);
}

TEST(CuRead, FirstYearAfterTheRunStartIsLoggedAndStoredFromIndexOne) {
  // The run is 2000-2001; the first block starts in 2001 and holds 2001-2003.
  const fx::Block late = fx::simple_block("WD0401", "LATE START", 2001, 2003, 0, 10.0f);
  const fx::Block next = fx::simple_block("WD0402", "ON TIME", 1999, 2001, 0, 20.0f);
  CuRun r(switches(0), 2000, 2001, 2);
  r.input({late, next});
  r.read();
  // Year indices 1 and 2 of the late block hold 2001 and 2002.
  EXPECT_EQ(r.cu.cudat(cu_slot::year, 1, 1, 1), 2001.0f);
  EXPECT_EQ(r.cu.cudat(cu_slot::year, 1, 2, 12), 2002.0f);
  EXPECT_FLOAT_EQ(r.cu.cudat(cu_slot::req, 1, 2, 3), 2002.03f);
  EXPECT_EQ(r.cu.cuyrs(1, 1), 2000);
  EXPECT_EQ(r.cu.cuyrs(2, 1), 2001);
  // The next block is read from its own first record.
  EXPECT_EQ(r.cu.cuid(2).view(), pad("WD0402", 12));
  EXPECT_EQ(r.cu.cudat(cu_slot::year, 2, 1, 1), 2000.0f);
  EXPECT_EQ(r.cu.cudat(cu_slot::year, 2, 2, 1), 2001.0f);
  EXPECT_FLOAT_EQ(r.cu.cudat(cu_slot::div, 2, 2, 5), 25.0f);
  const auto log = r.lines("run.log");
  EXPECT_TRUE(has_line(log, "   Read; Problem skipping CU years 2001 2000"));
  EXPECT_EQ(count_prefix(log, "   Read; Problem skipping CU years"), 1);
}

TEST(CuRead, BlockThatCannotFillTheRunStops) {
  struct Case {
    const char* what;
    std::int32_t first, last;
    const char* line;
  };
  const Case cases[] = {
      {"ends before IYREND", 1995, 2000,
       "  Read; Problem CU structure WD0501 holds the years 1995 - 2000, the run needs 1998 - 2001"},
      {"starts late, too few years", 1999, 2000,
       "  Read; Problem CU structure WD0501 holds the years 1999 - 2000, the run needs 1999 - 2002"},
      {"starts after the run", 2002, 2004,
       "  Read; Problem CU structure WD0501 holds the years 2002 - 2004, the run needs 2002 - 2005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The run is 1998-2001: four years, counted from the block's own first
    // year when that is later.
    CuRun r(switches(0), 1998, 2001, 2);
    fx::Block b = fx::simple_block("WD0501", "SHORT", c.first, c.last, 0, 0.0f);
    r.input({b, fx::simple_block("WD0502", "NEXT", 1998, 2001, 0, 0.0f)});
    const std::string screen = r.read_to_stop();
    const auto log = r.lines("run.log");
    // The block is judged on its year span, record 8.
    const std::string where = cu_record(fx::records(b), 8);
    EXPECT_EQ(tail(log, 4), (std::vector<std::string>{c.line, kProblem30, where, kStopped}));
    EXPECT_NE(screen.find(kProblem30 + "\n" + where + "\n" + kStopped + "\n"), std::string::npos) << screen;
  }
}

// ---------------------------------------------------------------- failures

TEST(CuRead, UnreadableFileStopsTheRun) {
  const fx::Block b1 = fx::simple_block("WD0601", "FIRST", 2000, 2001, 0, 0.0f);
  const fx::Block b2 = fx::simple_block("WD0602", "SECOND", 2000, 2001, 0, 0.0f);
  const std::vector<std::string> recs = fx::records(std::vector<fx::Block>{b1, b2});
  const std::size_t n1 = fx::block_records(b1);
  const std::size_t jul_2001 = n1 + fx::year_record(b2, 2001) + 7 + 6;  // block 2, July 2001
  auto cut = [&](std::size_t n) {
    return std::vector<std::string>(recs.begin(), recs.begin() + static_cast<std::ptrdiff_t>(n));
  };
  auto broken = [&](std::size_t at, const std::string& text) {
    std::vector<std::string> r = recs;
    r[at] = text;
    return r;
  };
  std::string bad_month = recs[jul_2001];
  bad_month.replace(72, 11, "      12x.5");  // columns 73-83: the diversion
  // A cut file stops at the end after its last record; a broken record is
  // the one read last (index `at` is record at + 1).
  struct Case {
    const char* what;
    std::vector<std::string> records;
    std::size_t last;  // the record read last, counted from 1
    bool at_end;
  };
  const Case cases[] = {
      {"cut after the first year span", cut(8), 8, true},
      {"cut inside the summary records", cut(20), 20, true},
      {"cut inside July 2001 of block 2", cut(jul_2001), jul_2001, true},  // June is its last record
      {"block 2 without its closing records", cut(recs.size() - 2), recs.size() - 2, true},
      {"one block of two", cut(n1), n1, true},
      {"a letter in the diversion field", broken(jul_2001, bad_month), jul_2001 + 1, false},
      {"a year record that is not a number", broken(n1 + fx::year_record(b2, 2000), "20O0"),
       n1 + fx::year_record(b2, 2000) + 1, false},
      {"a year span that is not a number", broken(7, "Years of record 2000 - 20x1"), 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CuRun r(switches(0), 2000, 2001, 2);
    r.input(fx::text(c.records));
    const std::string screen = r.read_to_stop();
    const std::string where = c.at_end ? cu_end(c.records, c.last) : cu_record(c.records, c.last);
    EXPECT_EQ(tail(r.lines("run.log"), 3), (std::vector<std::string>{kProblem30, where, kStopped}));
    EXPECT_NE(screen.find(kProblem30 + "\n" + where + "\n" + kStopped + "\n"), std::string::npos) << screen;
    // Nothing of the return file is written before the stop.
    EXPECT_EQ(read_file("run.swr"), "");
  }
}

// ---------------------------------------------------------------- areas

TEST(CuRead, AreaRecordsAreReadWhenTheSplitSwitchIsOn) {
  // A P1 record that does not convert: passed over with ISwGw = 0, a stop
  // with 1 and 2. A malformed area record likewise.
  const fx::Block b = fx::simple_block("WD0701", "AREAS", 2000, 2000, 0, 50.0f);
  std::vector<std::string> bad_p1 = fx::records(b), bad_areas = fx::records(b);
  const std::size_t yr = fx::year_record(b, 2000);
  bad_p1[yr + 1] = fx::cols("  Land with wells (%)", 32) + "   5O.00";
  bad_areas[yr + 6] = " Acres " + fx::field(100.0f, 11) + "     1x00.0";
  struct Case {
    std::int32_t iswgw;
    const std::vector<std::string>* records;
    bool stops;
  };
  const Case cases[] = {
      {0, &bad_p1, false}, {1, &bad_p1, true}, {2, &bad_p1, true}, {0, &bad_areas, false}, {2, &bad_areas, true}};
  // The stop names the bad record: P1 is record yr + 2, the areas yr + 7.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.iswgw) + (c.records == &bad_p1 ? " P1" : " areas"));
    CuRun r(switches(c.iswgw), 2000, 2000, 1);
    r.input(fx::text(*c.records));
    if (c.stops) {
      r.read_to_stop();
      const std::size_t bad = c.records == &bad_p1 ? yr + 2 : yr + 7;
      EXPECT_EQ(tail(r.lines("run.log"), 3),
                (std::vector<std::string>{kProblem30, cu_record(*c.records, bad), kStopped}));
    } else {
      r.read();
      EXPECT_FLOAT_EQ(r.cu.cudat(cu_slot::div, 1, 1, 12), 62.0f);
    }
  }
}

TEST(CuRead, IrrigatedAreaOf1998AndTheActiveAreaLines) {
  // ISwGw = 2: the areas are derived (At of 1998 goes into the total) but the
  // returns are not split. Structure 1 has A2 = 0, so At = A1 = 100 although
  // A3.. are larger; structure 2 has At = A2 = 150.5 (A3 is 0.001, no
  // area, though A4 is larger). Total 250.5 acres =
  // 0.3914 sqmi. Active 6400 - ET 320 = 6080 acres (9.5 sqmi); 6400 - 160 =
  // 6240 acres (9.75 sqmi).
  fx::Block b1 = fx::simple_block("WD0801", "ONE", 1997, 1999, 0, 0.0f);
  fx::Block b2 = fx::simple_block("WD0802", "TWO", 1997, 1999, 0, 0.0f);
  b1.years[1].areas = {100.0f, 0.0f, 500.0f, 600.0f, 700.0f};
  b2.years[1].areas = {50.0f, 150.5f, 0.001f, 900.0f};
  CuRun r(switches(2), 1997, 1999, 2);
  r.input({b1, b2});
  r.read({.active_acres = 6400.0f, .et_acres = 320.0f, .et_fac_acres = 160.0f});
  EXPECT_FLOAT_EQ(r.cu.irrigated_1998, 250.5f);
  const auto log = r.lines("run.log");
  const std::vector<std::string> want = {
      "",
      " Read; Total Irrig area Total (1998)        =       250.5000 acres        0.3914 sqmi",
      "",
      "",
      " Read; Total Irrigaged area Active (1998)   =      6080.0000 acres        9.5000 sqmi",
      "       Total Irrig area * Fac Active (1998) =      6240.0000 acres        9.7500 sqmi",
      "",
  };
  const auto at = std::search(log.begin(), log.end(), want.begin(), want.end());
  EXPECT_NE(at, log.end());
  // No split: the returns stay as read and the return file holds zeros.
  for (std::int32_t m = 1; m <= 12; ++m) {
    EXPECT_EQ(r.cu.cudat(cu_slot::swrf, 1, 2, m), 3.0f + static_cast<float>(m));
    EXPECT_EQ(r.cu.cudat(cu_slot::gwrf, 1, 2, m), 2.0f);
    EXPECT_EQ(r.cu.swtosw(1, 2, m), 0.0f);
    EXPECT_EQ(r.cu.floodaw(1, 2, m), 0.0f);
  }
  EXPECT_EQ(r.cu.floodac(1, 2), 0.0f);
  const auto swr = r.lines("run.swr");
  ASSERT_EQ(swr.size(), 7u + 6u);
  EXPECT_EQ(swr[7], "1997 " + pad("WD0801", 12) + repeat("      0.", 12) + "        0." + repeat("      0.", 12) +
                        "        0. " + pad("ONE", 24));
}

// ---------------------------------------------------------------- RetFlow

// Values worked out by hand from the month's inputs (see each case).
struct Expected {
  float swfl, fl, uf, us, floodaw, d, f, r, swsw, gwsw, swgwf, gwgwf, spray, swgws, gwgws, swrf, gwrf;
};

void expect_retflow(const RetFlowIn& in, const Expected& e) {
  const RetFlowOut o = retflow(in);
  const float got[] = {o.swfl, o.fl,    o.uf,    o.us,    o.floodaw, o.d,     o.f,    o.r,   o.swsw,
                       o.gwsw, o.swgwf, o.gwgwf, o.spray, o.swgws,   o.gwgws, o.swrf, o.gwrf};
  const float want[] = {e.swfl, e.fl,    e.uf,    e.us,    e.floodaw, e.d,     e.f,    e.r,   e.swsw,
                        e.gwsw, e.swgwf, e.gwgwf, e.spray, e.swgws,   e.gwgws, e.swrf, e.gwrf};
  const char* names[] = {"SWfl", "Fl",    "Uf",    "Us", "FLOODAW", "D",     "f",    "R",   "SWSW",
                         "GWSW", "SWGWf", "GWGWf", "S",  "SWGWs",   "GWGWs", "SWRF", "GWRF"};
  for (std::size_t i = 0; i < std::size(got); ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << names[i];
  EXPECT_TRUE(o.finite());
  EXPECT_FALSE(o.split_problem);
  EXPECT_FALSE(o.balance_problem);
  // What leaves and what recharges add up to the unused water.
  EXPECT_NEAR(o.t0 + o.swrf + o.gwrf, in.swrf + in.gwrf, 1e-4f);
}

TEST(RetFlow, AppliedDepthOfTwelveInches) {
  // At 100, P1 50, P2 50: As 25, Af 75. DIV 80, LOSS 20: Wsw 60, SWfl 75*60/100
  // = 45, GWNS 30: Fl 75, D = 75/75*12 = 12, f = 0.1*12/12 = 0.1. SWsp 15,
  // GWSP 10; SWRF 20, GWRF 10: U 30, Uf = 20 - 0.2*25 + 10 = 25, Us 5.
  // R = min(25, 0.1*12*75/12 = 7.5); s = 45/75 = 0.6: SWSW 4.5, GWSW 3,
  // SWGWf = (25 - 7.5)*0.6 = 10.5, GWGWf = 25 - 4.5 - 10.5 - 3 = 7.
  // Wsp 25, S 0.75, SWGWs = 4.25*15/25 = 2.55, GWGWs = 5 - 2.55 - 0.75 = 1.7.
  // T0 8.25, SWRF 10.5 + 2.55 = 13.05, GWRF 30 - 8.25 - 13.05 = 8.7.
  expect_retflow({.div = 80, .loss = 20, .swrf = 20, .gwrf = 10, .gwsp = 10, .gwns = 30, .at = 100, .af = 75, .as = 25},
                 {45, 75, 25, 5, 75, 12, 0.1f, 7.5f, 4.5f, 3, 10.5f, 7, 0.75f, 2.55f, 1.7f, 13.05f, 8.7f});
}

TEST(RetFlow, RunoffCappedByTheUnusedFloodWater) {
  // As above with SWRF 8, GWRF 2: U 10, Uf = 8 - 5 + 2 = 5 < 7.5, so R = 5:
  // SWSW 3, GWSW 2, SWGWf = (5 - 5)*0.6 = 0, GWGWf 0; SWGWs 2.55, S 0.75,
  // GWGWs 1.7; T0 5.75, SWRF 2.55, GWRF 10 - 5.75 - 2.55 = 1.7.
  expect_retflow({.div = 80, .loss = 20, .swrf = 8, .gwrf = 2, .gwsp = 10, .gwns = 30, .at = 100, .af = 75, .as = 25},
                 {45, 75, 5, 5, 75, 12, 0.1f, 5, 3, 2, 0, 0, 0.75f, 2.55f, 1.7f, 2.55f, 1.7f});
}

TEST(RetFlow, AppliedDepthOfTwentyFourInches) {
  // At 100, P1 100, P2 20: As 20, Af 80. DIV 100, LOSS 0: SWfl 80, GWNS 80:
  // Fl 160, D = 160/80*12 = 24, f = ((24 - 12)*0.5 + 1.2)/24 = 0.3. SWsp 20,
  // GWSP 5; SWRF 40, GWRF 30: U 70, Uf = 40 - 5 + 30 = 65, Us 5.
  // R = min(65, 0.3*24*80/12 = 48); s 0.5: SWSW 24, GWSW 24, SWGWf 8.5,
  // GWGWf 8.5. Wsp 25, S 0.75, SWGWs = 4.25*20/25 = 3.4, GWGWs 0.85.
  // T0 48.75, SWRF 11.9, GWRF 70 - 48.75 - 11.9 = 9.35.
  expect_retflow({.div = 100, .loss = 0, .swrf = 40, .gwrf = 30, .gwsp = 5, .gwns = 80, .at = 100, .af = 80, .as = 20},
                 {80, 160, 65, 5, 160, 24, 0.3f, 48, 24, 24, 8.5f, 8.5f, 0.75f, 3.4f, 0.85f, 11.9f, 9.35f});
}

TEST(RetFlow, SharesWithAZeroDivisorAreZero) {
  // No irrigated area: the flood share of the delivered water is 0 (not 0/0),
  // Fl = GWNS = 10, Uf = 6 - 0.2*(50 + 0) + 4 = 0, Us = U = 10; nothing is
  // split off and all unused water goes back to groundwater.
  expect_retflow({.div = 60, .loss = 10, .swrf = 6, .gwrf = 4, .gwsp = 0, .gwns = 10, .at = 0, .af = 0, .as = 0},
                 {0, 10, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10});
  // All sprinkler land but no sprinkler water (Wsp = 0): the surface share of
  // the sprinkler water is 0; the spray loss is 0.
  expect_retflow({.div = 0, .loss = 0, .swrf = 3, .gwrf = 2, .gwsp = 0, .gwns = 0, .at = 100, .af = 0, .as = 100},
                 {0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 5});
  // Flood land without flood water (Fl <= 0.001): every flood quantity is 0.
  expect_retflow({.div = 0, .loss = 0, .swrf = 3, .gwrf = 2, .gwsp = 0, .gwns = 0, .at = 100, .af = 100, .as = 0},
                 {0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5});
}

TEST(RetFlow, ProblemsAreFlagged) {
  // Spray loss above the unused water: As 100, Af 0, DIV 100 (Wsp 100, S 3),
  // SWRF 1: U 1, new SWRF 0, new GWRF max(0, 1 - 3) = 0, delta = 1 - 3 = -2.
  const RetFlowOut b = retflow({.div = 100, .swrf = 1, .at = 100, .af = 0, .as = 100});
  EXPECT_TRUE(b.balance_problem);
  EXPECT_FALSE(b.split_problem);
  EXPECT_EQ(b.delta, -2.0f);
  EXPECT_EQ(b.spray, 3.0f);
  // Uf far above U (a negative sprinkler pumping of 5e8): Uf = 1 + 1e8 rounds
  // to 1e8 in single precision, Us = 1 - 1e8 to -1e8, so Uf + Us = 0, not U = 1.
  const RetFlowOut s = retflow({.swrf = 1, .gwsp = -5e8f, .gwns = 1});
  EXPECT_TRUE(s.split_problem);
  EXPECT_FALSE(s.balance_problem);
  EXPECT_EQ(s.uf, 1e8f);
  EXPECT_EQ(s.us, -1e8f);
  EXPECT_EQ(s.gwrf, 1.0f);
}

TEST(RetFlow, OverflowIsNotFinite) {
  const RetFlowOut o = retflow({.div = 3e38f, .loss = -3e38f, .at = 1, .af = 1});
  EXPECT_FALSE(o.finite());
}

// The RetFlow cases of the tests above as monthly records: one structure per
// case, in 2000, the case's month in July, every other month zero.
fx::Block retflow_block(const std::string& id, float p1, float p2, std::array<float, 10> areas, const fx::Month& jul) {
  fx::Block b = fx::simple_block(id, "RETFLOW " + id, 2000, 2000, 0, 0.0f);
  fx::Year& y = b.years[0];
  y.p1 = p1;
  y.p2 = p2;
  y.areas = areas;
  for (fx::Month& m : y.months) m = fx::Month{};
  y.months[6] = jul;
  return b;
}

TEST(CuRead, SplitOfUnusedWaterWithTheSwitchOn) {
  const std::vector<fx::Block> blocks = {
      // D = 12 (As 25, Af 75).
      retflow_block("WD0901", 50, 50, {100},
                    {.div = 80, .loss = 20, .swrf = 20, .gwdv = 40, .gwrf = 10, .gwsp = 10, .gwns = 30}),
      // D = 24 (As 20, Af 80).
      retflow_block("WD0902", 100, 20, {100},
                    {.div = 100, .loss = 0, .swrf = 40, .gwdv = 85, .gwrf = 30, .gwsp = 5, .gwns = 80}),
      // Balance problem (As 100, Af 0).
      retflow_block("WD0903", 100, 100, {100}, {.div = 100, .swrf = 1}),
      // Split problem (no area).
      retflow_block("WD0904", 0, 0, {0}, {.swrf = 1, .gwdv = 1, .gwsp = -5e8f, .gwns = 1}),
  };
  CuRun r(switches(1), 2000, 2000, 4);
  r.input(blocks);
  r.read();
  const CuData& c = r.cu;
  struct Want {
    float swrf, gwrf, swtosw, spray, floodaw, floodac;
  };
  const Want want[] = {
      {13.05f, 8.7f, 7.5f, 0.75f, 75, 75}, {11.9f, 9.35f, 48, 0.75f, 160, 80}, {0, 0, 0, 3, 0, 0}, {0, 1, 0, 0, 0, 0}};
  for (std::int32_t k = 1; k <= 4; ++k) {
    SCOPED_TRACE(k);
    const Want& w = want[k - 1];
    EXPECT_NEAR(c.cudat(cu_slot::swrf, k, 1, 7), w.swrf, 1e-4f);
    EXPECT_NEAR(c.cudat(cu_slot::gwrf, k, 1, 7), w.gwrf, 1e-4f);
    EXPECT_NEAR(c.swtosw(k, 1, 7), w.swtosw, 1e-4f);
    EXPECT_NEAR(c.spray(k, 1, 7), w.spray, 1e-4f);
    EXPECT_EQ(c.floodaw(k, 1, 7), w.floodaw);
    EXPECT_EQ(c.floodac(k, 1), w.floodac);
    // Months without water stay zero; the diversions are untouched.
    EXPECT_EQ(c.swtosw(k, 1, 6), 0.0f);
    EXPECT_EQ(c.cudat(cu_slot::gwrf, k, 1, 6), 0.0f);
    EXPECT_EQ(c.cudat(cu_slot::div, k, 1, 7), blocks[static_cast<std::size_t>(k - 1)].years[0].months[6].div);
  }

  const auto log = r.lines("run.log");
  const std::vector<std::string> balance = {
      "  RetFlow;Problem with balance on unused water in 2000   7 sm2 =       1.00 Delta =      -2.00",
      "    NoUse SW =       1.00 NoUse GW =       0.00 Tot      =       1.00",
      "    SW to GW =       0.00 GW to GW =       0.00 SW to SW =       0.00 Gw to SW =       0.00 Loss =       "
      "3.00 Tot =       3.00",
      // ID, year, month, k; At, Af, As, Fl; D, 100 f; R, SWSW, GWSW, SWGWf,
      // GWGWf, SWGWs, GWGWs, U, SWRF, GWRF, R, S.
      "WD0903       2000    7    3    100.      0.    100.      0.    0.00    0.00" + repeat("      0.", 7) +
          "      1." + repeat("      0.", 3) + "      3.",
  };
  EXPECT_NE(std::search(log.begin(), log.end(), balance.begin(), balance.end()), log.end());
  const std::vector<std::string> split = {
      "  RetFlow; Problem ",
      "    NoUseSW =     1.00NoUseGW =     0.00 Total =     1.00",
      "    NoUseF  = ********NoUseSp = ******** Total =     0.00",
  };
  EXPECT_NE(std::search(log.begin(), log.end(), split.begin(), split.end()), log.end());
  EXPECT_EQ(count_prefix(log, "  RetFlow;"), 2);

  // The return file: July's runoff, the flood water and acres per structure.
  const auto swr = r.lines("run.swr");
  ASSERT_EQ(swr.size(), 7u + 4u);
  EXPECT_EQ(std::vector<std::string>(swr.begin(), swr.begin() + 7), swr_header(2000, 2000));
  EXPECT_EQ(swr[7], "2000 " + pad("WD0901", 12) + repeat("      0.", 6) + "      8." + repeat("      0.", 5) +
                        "        8." + repeat("      0.", 6) + "     75." + repeat("      0.", 5) + "       75. " +
                        pad("RETFLOW WD0901", 24));
  EXPECT_EQ(swr[8], "2000 " + pad("WD0902", 12) + repeat("      0.", 6) + "     48." + repeat("      0.", 5) +
                        "       48." + repeat("      0.", 6) + "    160." + repeat("      0.", 5) + "       80. " +
                        pad("RETFLOW WD0902", 24));
  // 7.5 + 48 + 0 + 0.
  EXPECT_TRUE(has_line(log, "   Read; Total SW Returns in year  2000  =  55.5"));
}

TEST(CuRead, ValuesTooLargeForTheArithmeticStop) {
  // Finite inputs whose sums overflow: the run stops before any infinity is stored or written.
  // The stop follows the record that brought the values in: July (record
  // yr + 14, yr the year record's index) or the areas (record yr + 7).
  struct Case {
    const char* what;
    fx::Block block;
    const char* line;
    std::size_t after_year;  // the record read last, counted from the year record's index
  };
  const Case cases[] = {
      {"delivered water", retflow_block("WD1001", 50, 50, {100}, {.div = 3e38f, .loss = -3e38f}),
       "  Read; Problem CU values out of range (structure WD1001 in 2000, month 7)", 14},
      {"sprinkler area", retflow_block("WD1002", 3e38f, 100, {3e38f}, {}),
       "  Read; Problem CU values out of range (areas of structure WD1002 in 2000)", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CuRun r(switches(1), 2000, 2000, 1);
    r.input({c.block});
    const std::string screen = r.read_to_stop();
    const std::string where = cu_record(fx::records(c.block), fx::year_record(c.block, 2000) + c.after_year);
    EXPECT_EQ(tail(r.lines("run.log"), 3), (std::vector<std::string>{c.line, where, kStopped}));
    EXPECT_NE(screen.find(std::string(c.line) + "\n" + where + "\n" + kStopped + "\n"), std::string::npos)
        << screen;
  }
}

// ---------------------------------------------------------------- crops and echo

TEST(CuRead, TwoSubIrrigatedCropsAndTheEcho) {
  // Isir = 2: two requirement/area pairs after DEFS, then the ignored value.
  fx::Block b = fx::simple_block("WD1101", "CROPS", 2000, 2001, 2, 100.0f);
  CuRun r(switches(0, 2, 1), 2000, 2001, 1);
  r.input({b});
  const std::string screen = r.read();
  for (std::int32_t y = 1; y <= 2; ++y) {
    for (std::int32_t m = 1; m <= 12; ++m) {
      const float fm = static_cast<float>(m);
      EXPECT_FLOAT_EQ(r.cu.siriwr(1, 1, y, m), 1.0f + fm / 100.0f);
      EXPECT_FLOAT_EQ(r.cu.siriwr(2, 1, y, m), 2.0f + fm / 100.0f);
      EXPECT_EQ(r.cu.sirarea(1, 1, y, m), 10.0f);
      EXPECT_EQ(r.cu.sirarea(2, 1, y, m), 20.0f);
      EXPECT_EQ(r.cu.cudat(cu_slot::iwr1, 1, y, m), r.cu.siriwr(1, 1, y, m));
      EXPECT_EQ(r.cu.cudat(cu_slot::defs, 1, y, m), fm / 4.0f);
    }
  }

  // Listing banner, then the echo file: banner, structure, per year the
  // column titles and twelve months of (2I6,20F9.2).
  const std::string dashes(50, '-');
  const std::vector<std::string> banner = {
      "", "", dashes, " CONSUMPTIVE USE DATA", " VALUES ARE IN ACRE-FEET PER MONTH", dashes, ""};
  const auto lst = r.lines("run.out");
  std::vector<std::string> lst_want = banner;
  lst_want.push_back("     SEE CUDATA.OUT FILE");
  EXPECT_EQ(lst, lst_want);
  const std::string titles =
      "  YEAR    MON   CU REQ    DIV      LOSS     SWRF     GWDV     GWRF     GWSP     GWNS     DEFS   Iwr(1)  "
      "area(1)   Iwr(2)  area(2)";
  std::vector<std::string> echo_want = banner;
  echo_want.push_back("");
  echo_want.push_back("  STRUCTURE ID - WD1101          NO. OF YRS OF DATA=    2");
  for (int year = 2000; year <= 2001; ++year) {
    echo_want.push_back("");
    echo_want.push_back(titles);
    for (int m = 1; m <= 12; ++m) {
      // CU REQ = year + m/100, DIV = 100 + m, LOSS 5, SWRF 3 + m, GWDV 40,
      // GWRF 2, GWSP 10, GWNS 30, DEFS m/4, then (1 + m/100, 10), (2 + m/100, 20).
      char line[256];
      std::snprintf(line, sizeof line, "%6d%6d%9.2f%9.2f%9.2f%9.2f%9.2f%9.2f%9.2f%9.2f%9.2f%9.2f%9.2f%9.2f%9.2f", year,
                    m, year + m / 100.0, 100.0 + m, 5.0, 3.0 + m, 40.0, 2.0, 10.0, 30.0, m / 4.0, 1 + m / 100.0, 10.0,
                    2 + m / 100.0, 20.0);
      echo_want.push_back(line);
    }
  }
  EXPECT_EQ(r.lines("CUDATA.OUT"), echo_want);
  const auto chk = r.lines("run.chk");
  EXPECT_EQ(chk, (std::vector<std::string>{"", "  Read; READING CONSUMPTIVE USE MODEL DATA"}));
  EXPECT_NE(screen.find("  Read; Reading CU Data (30)\n"), std::string::npos);
}

TEST(CuRead, MessagesAndProgress) {
  // 27 structures: progress lines for the 1st and the 26th (100*1/27 = 3.7,
  // 100*26/27 = 96.3 in F5.0).
  std::vector<fx::Block> blocks;
  for (int k = 1; k <= 27; ++k) {
    std::string id = "S";  // built in two steps: GCC 12 warns wrongly on "S" + to_string
    id += std::to_string(k);
    blocks.push_back(fx::simple_block(id, "", 2000, 2000, 0, 0.0f));
  }
  CuRun r(switches(0), 2000, 2000, 27);
  r.st.sw.ipmp = 2;
  r.input(blocks);
  const std::string screen = r.read();
  const auto lines = lines_of(screen);
  const std::vector<std::string> want = {
      "  Read; Reading CU Data (30)",
      "+   Read; Reading CU Data (30) for Structure     1 of    27    4.%",
      "+   Read; Reading CU Data (30) for Structure    26 of    27   96.%",
  };
  EXPECT_EQ(lines, want);
  const auto log = r.lines("run.log");
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], "  Read; Reading recharge data from CU file ;");
  EXPECT_EQ(log[1], "  irch, ipmp, isir 1 2 0");
  EXPECT_EQ(log[2], "  Read; Reading CU Data (30)");
  EXPECT_EQ(r.cu.cuid(27).view(), pad("S27", 12));
  EXPECT_EQ(r.cu.cuname(27).view(), pad("", 24));
}

// ---------------------------------------------------------------- no structures

TEST(CuRead, NoStructuresWritesOnlyTheReturnFileHeader) {
  CuRun r(switches(1), 2000, 2001, 0);
  r.input("");
  r.read();
  EXPECT_EQ(r.lines("run.swr"), swr_header(2000, 2001));
  const auto log = r.lines("run.log");
  // ChkTime is given the period of record itself: there are no years to check.
  const std::vector<std::string> chk = {"",
                                        "  ChkTime; Cu_Data         ",
                                        "    Data provided is OK with the POR selected",
                                        "    POR Begin:  2000 Min Year Provided:  2000",
                                        "    POR End:    2001 Max Year Provided:  2001",
                                        ""};
  EXPECT_NE(std::search(log.begin(), log.end(), chk.begin(), chk.end()), log.end());
  EXPECT_TRUE(has_line(log, "   Read; Total SW Returns in year  2000  =  0"));
  EXPECT_TRUE(has_line(log, "   Read; Total SW Returns in year  2001  =  0"));
}

TEST(CuRead, SkippedReaderStillWritesTheReturnFileHeader) {
  // No recharge, pumping or sub-irrigated crops: unit 30 is not read (it is
  // not even connected); the header spans the run's years.
  CuRun r(Switches{}, 1990, 2005, 0);
  r.read();
  EXPECT_EQ(r.lines("run.swr"), swr_header(1990, 2005));
  EXPECT_EQ(read_file("run.log"), "");
  EXPECT_EQ(read_file("run.out"), "");
  EXPECT_FALSE(r.u.connected(unit::swr));
}

// ---------------------------------------------------------------- generated files

TEST(CuRead, GeneratedFileReadsBackWithItsCounter) {
  synth::Options o;
  o.nrow = 14;
  o.ncol = 20;
  o.first_year = 1997;
  o.years = 3;
  o.structures = 9;
  o.isir = 1;
  const synth::Scenario s = synth::build_scenario(o);
  TempDir gen;
  synth::Model m;
  m.dir = gen.path();
  synth::write_cu(s, m);
  const std::string path = m.path("cu_data.dat").string();

  // The same file read without and with the split of unused water.
  std::vector<CuData> read(2);
  std::vector<std::vector<std::string>> logs(2);
  for (int pass = 0; pass < 2; ++pass) {
    CuRun r(switches(pass, 1), s.first_year, s.last_year, 0);
    ASSERT_TRUE(r.u.open_old(unit::cu, path));
    Dims d;
    cucnt(r.u, d);
    ASSERT_EQ(d.ndc, o.structures);
    r.st.dims = d;
    r.read();
    read[static_cast<std::size_t>(pass)] = r.cu;
    logs[static_cast<std::size_t>(pass)] = r.lines("run.log");
    const auto swr = r.lines("run.swr");
    EXPECT_EQ(swr.size(), 7u + static_cast<std::size_t>(o.structures * o.years));
  }
  const CuData& raw = read[0];
  const CuData& split = read[1];
  ASSERT_EQ(raw.ndc, o.structures);
  ASSERT_EQ(raw.nyrs, o.years);
  EXPECT_EQ(count_prefix(logs[0], "   Read; Problem skipping"), 0);
  long unbalanced = 0;
  for (std::int32_t k = 1; k <= raw.ndc; ++k) {
    const synth::Structure& st = s.structures[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ(raw.cuid(k).view(), pad(st.id, 12));
    EXPECT_EQ(raw.cuname(k).view(), pad(st.name, 24));
    for (std::int32_t y = 1; y <= raw.nyrs; ++y) {
      for (std::int32_t mo = 1; mo <= 12; ++mo) {
        SCOPED_TRACE(std::to_string(k) + " " + std::to_string(y) + " " + std::to_string(mo));
        auto v = [&](const CuData& c, int slot) { return c.cudat(slot, k, y, mo); };
        EXPECT_EQ(v(raw, cu_slot::year), static_cast<float>(s.first_year + y - 1));
        // The generator's budgets: pumping = sprinkler + other, and water in
        // (delivered + pumped) = crop use met (requirement - deficit) + returns.
        EXPECT_NEAR(v(raw, cu_slot::gwdv), v(raw, cu_slot::gwsp) + v(raw, cu_slot::gwns), 0.11f);
        EXPECT_NEAR(v(raw, cu_slot::div) - v(raw, cu_slot::loss) + v(raw, cu_slot::gwdv),
                    v(raw, cu_slot::req) - v(raw, cu_slot::defs) + v(raw, cu_slot::swrf) + v(raw, cu_slot::gwrf), 0.5f);
        EXPECT_EQ(v(raw, cu_slot::iwr1), raw.siriwr(1, k, y, mo));
        // The split keeps every slot but the returns, and accounts for the
        // unused water unless the balance problem was logged.
        for (int slot : {1, 2, 3, 4, 5, 7, 9, 10, 11}) EXPECT_EQ(v(split, slot), v(raw, slot)) << slot;
        const float before = v(raw, cu_slot::swrf) + v(raw, cu_slot::gwrf);
        const float after =
            v(split, cu_slot::swrf) + v(split, cu_slot::gwrf) + split.swtosw(k, y, mo) + split.spray(k, y, mo);
        if (std::abs(before - after) > 1.0f) ++unbalanced;
        EXPECT_TRUE(std::isfinite(after));
        EXPECT_EQ(raw.swtosw(k, y, mo), 0.0f);
      }
      EXPECT_GT(split.floodac(k, y), 0.0f);
    }
  }
  EXPECT_EQ(unbalanced, count_prefix(logs[1], "  RetFlow;Problem with balance"));
}

}  // namespace
}  // namespace varnock
