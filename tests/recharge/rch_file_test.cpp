// The RCH file, RARRAY.OUT and RCHCHK.OUT of a stress period, written from
// chosen arrays and read back the way the groundwater model reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "stage_fixture.hpp"
#include "textio/format.hpp"
#include "textio/side_worker.hpp"
#include "textio/stop.hpp"

namespace varnock::testing {
namespace {

// A 2 x 10 grid: rech(i, j) = (10 i + j) x 1e-4 ft/day, the components set
// so that each block can be told apart.
struct RchCase {
  int im2k;
};

void fill(RechargeArrays& a, std::int32_t nrow, std::int32_t ncol) {
  a.resize(nrow, ncol);
  for (std::int32_t i = 1; i <= nrow; ++i)
    for (std::int32_t j = 1; j <= ncol; ++j) {
      a.rech(i, j) = static_cast<float>(10 * i + j) * 1.0e-4f;
      a.rchcan(i, j) = 1.0f;
      a.rchppt(i, j) = -2.0f;
    }
}

TEST(RchFile, FixedFormRowsOfSevenAndModflowControlRecords) {
  StageModel s(2, 10, 2000, 2000);
  s.st.sw.im2k = 0;
  RechargeArrays a;
  fill(a, 2, 10);
  write_recharge_files(s.u, s.st, 1, a);
  write_recharge_files(s.u, s.st, 2, a);
  const auto rch = s.lines("run.rch");
  ASSERT_EQ(rch.size(), 1u + 2u * (2u + 2u * 2u));
  EXPECT_EQ(rch[0], "         3        40");
  EXPECT_EQ(rch[1], "         1         0");
  EXPECT_EQ(rch[2], "        20       1.0            (7G12.5)        -2       STR PER   1");
  // Row 1: 7 + 3 values.
  EXPECT_EQ(rch[3], " 0.11000E-02 0.12000E-02 0.13000E-02 0.14000E-02 0.15000E-02 0.16000E-02 0.17000E-02");
  EXPECT_EQ(rch[4], " 0.18000E-02 0.19000E-02 0.20000E-02");
  EXPECT_EQ(rch[7], "         1         0");  // no second Item 1
  EXPECT_EQ(rch[8].substr(50), "       STR PER   2");

  // The array control record in the columns the groundwater model reads:
  // location (I10), multiplier (F10), format (A20), print code (I10).
  textio::Format control{"(I10,F10.0,A20,I10)"};
  const std::string record = rch[2] + "\n";
  textio::RecordCursor cur(record);
  std::int32_t locat = 0, iprn = 0;
  float cnstnt = 0.0f;
  textio::FString<20> fmtin;
  ASSERT_EQ(textio::read_records(control, cur, textio::in_items(locat, cnstnt, fmtin, iprn)), textio::ReadStatus::ok);
  EXPECT_EQ(locat, 20);
  EXPECT_EQ(cnstnt, 1.0f);
  EXPECT_EQ(fmtin.trimmed(), "            (7G12.5)");
  EXPECT_EQ(iprn, -2);

  // RARRAY.OUT: seven blocks of a header and two rows of 7 + 3 values.
  const auto rarray = s.lines("RARRAY.OUT");
  EXPECT_EQ(rarray[0], " STRESS PERIOD  1 RECHARGE-CANAL LEAKAGE  IN FT/DAY");
  EXPECT_EQ(rarray[1].substr(0, 14), " 0.1000000E+01");
  EXPECT_EQ(rarray[3], rarray[1]);
  EXPECT_EQ(rarray[2], " 0.1000000E+01 0.1000000E+01 0.1000000E+01");
  EXPECT_EQ(rarray[25], " STRESS PERIOD  1 RECHARGE-PRECIPITATION IN FT/DAY");
  EXPECT_EQ(rarray[26].substr(0, 14), "-0.2000000E+01");
  EXPECT_EQ(rarray[30], "");
  EXPECT_EQ(rarray[31], "STRESS PERIOD  1 FINAL RECHARGE ARRAY IN FT/DAY");
  EXPECT_EQ(rarray[32].substr(0, 28), " 0.1100000E-02 0.1200000E-02");
}

// RARRAY.OUT on a full disk: the write of the first arrays fails while the
// helper thread still formats the last four. The run stops with the file's
// name, and the helper's job ends before the blocks it reads are gone (the
// stop used to leave it reading them: a crash, now and then).
TEST(RchFile, AFailedWriteWhileTheHelperFormatsStopsTheRun) {
  StageModel s(200, 400, 2000, 2000);
  s.u.set_report_unit(unit::log);
  s.u.close(unit::rarray);
  std::filesystem::create_symlink("/dev/full", "full.out");
  ASSERT_TRUE(s.u.open_new(unit::rarray, "full.out"));
  RechargeArrays a;
  fill(a, 200, 400);
  textio::SideWorker worker;
  RechargeBuffers buffers;
  bool stopped = false;
  try {
    write_recharge_files(s.u, s.st, 1, a, &worker, &buffers);
  } catch (const RunStop& stop) {
    stopped = stop.status == ExitStatus::problem;
  }
  EXPECT_TRUE(stopped);
  s.u.flush(unit::log);
  EXPECT_TRUE(contains(read_file("run.log"), "Problem writing file: full.out (No space left on device)"));
}

TEST(RchFile, FreeFormRowsReadBackToTheSameFloats) {
  StageModel s(3, 40, 2000, 2000);
  s.st.sw.im2k = 1;
  RechargeArrays a;
  a.resize(3, 40);
  for (std::int32_t i = 1; i <= 3; ++i)
    for (std::int32_t j = 1; j <= 40; ++j) a.rech(i, j) = std::ldexp(static_cast<float>(i * 97 + j * 13), -20) / 3.0f;
  a.rech(2, 5) = -1.0e-7f;
  write_recharge_files(s.u, s.st, 1, a);
  const auto rch = s.lines("run.rch");
  ASSERT_EQ(rch.size(), 3u + 3u);
  EXPECT_EQ(rch[0], "         3         0");
  EXPECT_EQ(rch[2], "Internal    1.0            (FREE)      -2       STR PER   1");
  for (std::int32_t i = 1; i <= 3; ++i) {
    std::istringstream in(rch[static_cast<std::size_t>(2 + i)]);
    for (std::int32_t j = 1; j <= 40; ++j) {
      std::string word;
      ASSERT_TRUE(in >> word);
      EXPECT_EQ(std::strtof(word.c_str(), nullptr), a.rech(i, j)) << word;
    }
    std::string extra;
    EXPECT_FALSE(in >> extra);
  }
}

TEST(RchFile, OtherModflowSwitchHasNoItemOne) {
  StageModel s(1, 2, 2000, 2000);
  s.st.sw.im2k = 2;
  RechargeArrays a;
  fill(a, 1, 2);
  write_recharge_files(s.u, s.st, 1, a);
  const auto rch = s.lines("run.rch");
  ASSERT_FALSE(rch.empty());
  EXPECT_EQ(rch[0], "         1         0");
}

TEST(RchFile, FlagRateListsCellsAtOrAboveIt) {
  // 0.001 ft/day is 0.001 x 12 x 365.25 = 4.383 inches per year.
  StageModel s(2, 2, 2000, 2000);
  RechargeArrays a;
  a.resize(2, 2);
  a.rech(1, 1) = 0.001f;
  a.rchcan(1, 1) = 0.001f;
  a.rech(2, 2) = -0.001f;
  {
    s.st.ctl.rchmax = 0.0f;  // every cell with a rate of at least 0, inactive ones too
    write_recharge_files(s.u, s.st, 1, a);
    const auto chk = s.lines("RCHCHK.OUT");
    EXPECT_EQ(chk[2], "  RECHARGE IN EXCESS OF= 0.00000E+00 IN/YR");
    EXPECT_EQ(chk[4], "  ROW   COL   RATE      CAN LEAK   SW DEEP PERC  GW DEEP PERC   RIM INFLOW  CAN W/NO GIS   PRECIP");
    ASSERT_EQ(chk.size(), 8u);
    EXPECT_EQ(chk[5], "    1    1  0.43830E+01  0.43830E+01  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00  0.00000E+00");
    EXPECT_EQ(chk[6].substr(0, 23), "    1    2  0.00000E+00");
    EXPECT_EQ(chk[7].substr(0, 10), "    2    1");
  }
  {
    s.st.ctl.rchmax = -4.4f;  // the negative cell is listed once the flag is at or below it
    write_recharge_files(s.u, s.st, 2, a);
    const auto chk = s.lines("RCHCHK.OUT");
    EXPECT_EQ(chk.back().substr(0, 23), "    2    2 -0.43830E+01");
  }
}

}  // namespace
}  // namespace varnock::testing
