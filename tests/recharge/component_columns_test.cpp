// Each recharge component in its own column of RCHCHK.OUT and its own block
// of RARRAY.OUT: every component array holds a different value, so a swapped
// column or block shows.
#include <gtest/gtest.h>

#include "stage_fixture.hpp"

namespace varnock::testing {
namespace {

// One cell, 0.001 ft/day per step: canal 1, SW deep percolation 2, GW deep
// percolation 3, no canal 4, rim 5, precipitation 6, the sum 21. In inches
// per year (x 12 x 365.25 = x 4383): 4.383, 8.766, 13.149, 17.532, 21.915,
// 26.298 and 92.043 (the E13.5 lines below are what gfortran writes for
// these rates under "(2I5,7E13.5)").
RechargeArrays one_cell() {
  RechargeArrays a;
  a.resize(1, 1);
  a.rchcan(1, 1) = 0.001f;
  a.rchdps(1, 1) = 0.002f;
  a.rchdpg(1, 1) = 0.003f;
  a.rchngs(1, 1) = 0.004f;
  a.rchrim(1, 1) = 0.005f;
  a.rchppt(1, 1) = 0.006f;
  a.rech(1, 1) = 0.021f;
  return a;
}

TEST(RchChk, EveryComponentInItsColumn) {
  StageModel s(1, 1, 2000, 2000);
  s.st.ctl.rchmax = 36.0f;
  write_recharge_files(s.u, s.st, 1, one_cell());
  const auto chk = s.lines("RCHCHK.OUT");
  ASSERT_EQ(chk.size(), 6u);
  EXPECT_EQ(chk[4],
            "  ROW   COL   RATE      CAN LEAK   SW DEEP PERC  GW DEEP PERC   RIM INFLOW  CAN W/NO GIS   PRECIP");
  // Rate, canal, SW, GW, rim, no canal, precipitation: the rim comes before
  // the no-canal column, as the heading says.
  EXPECT_EQ(chk[5],
            "    1    1  0.92043E+02  0.43830E+01  0.87660E+01  0.13149E+02  0.21915E+02  0.17532E+02  0.26298E+02");
}

TEST(RarrayOut, EveryComponentInItsBlock) {
  StageModel s(1, 1, 2000, 2000);
  write_recharge_files(s.u, s.st, 3, one_cell());
  const auto rarray = s.lines("RARRAY.OUT");
  const std::vector<std::string> want = {
      " STRESS PERIOD  3 RECHARGE-CANAL LEAKAGE  IN FT/DAY",
      " 0.1000000E-02",
      " STRESS PERIOD  3 RECHARGE-DEEP PERC FROM SW IN FT/DAY",
      " 0.2000000E-02",
      " STRESS PERIOD  3 RECHARGE-DEEP PERC FROM GW IN FT/DAY",
      " 0.3000000E-02",
      " STRESS PERIOD  3 RECHARGE-SW NOT APPLIED ARRAY IN FT/DAY",
      " 0.4000000E-02",
      " STRESS PERIOD  3 RECHARGE-RIM INFLOW IN FT/DAY",
      " 0.5000000E-02",
      " STRESS PERIOD  3 RECHARGE-PRECIPITATION IN FT/DAY",
      " 0.6000000E-02",
      "",
      "STRESS PERIOD  3 FINAL RECHARGE ARRAY IN FT/DAY",
      " 0.2100000E-01",
  };
  EXPECT_EQ(rarray, want);
  // The RCH file carries the final array alone.
  const auto rch = s.lines("run.rch");
  ASSERT_FALSE(rch.empty());
  EXPECT_EQ(rch.back(), " 0.21000E-01");
}

}  // namespace
}  // namespace varnock::testing
