#include "control/alloc.hpp"

#include <gtest/gtest.h>

#include "test_util.hpp"
#include "textio/stop.hpp"

namespace varnock {
namespace {

using testing::lines_of;
using testing::read_file;
using testing::TempDir;
using testing::write_file;
using textio::Units;

const char* const kCounts = "         3         0\n         0         0\n         0\n         0\n         0\n";

struct AllocRun {
  TempDir dir;
  Units u;
  RunState st;
  InputModel model;
  AllocRun() {
    write_file("ctl.dat", kCounts);
    write_file("mi.dat", "# wells years\n 7 12\n");
    write_file("et.dat", "# ET header\n 4 3 5\n");
    write_file("hk.dat", "         2\n");
    EXPECT_TRUE(u.open_old(unit::control, "ctl.dat"));
    EXPECT_TRUE(u.open_old(80, "mi.dat"));
    EXPECT_TRUE(u.open_old(60, "et.dat"));
    EXPECT_TRUE(u.open_old(98, "hk.dat"));
    EXPECT_TRUE(u.open_new(unit::listing, "t.out"));
    EXPECT_TRUE(u.open_new(unit::log, "t.log"));
    EXPECT_TRUE(u.open_new(unit::check, "t.chk"));
    st.nlay = 1;
    st.nrow = 2;
    st.ncol = 3;
    Dims& d = st.dims;
    d.ndl = 11;
    d.nda = 12;
    d.ndc = 13;
    d.nyrs = 56;
    d.ndw = 14;
    d.ndpa = 15;
    d.nrz = 16;
    d.ndm = 17;
    d.net = 18;
    d.nfw = 19;
    d.nch = 20;
    d.npi = 21;
    d.npn = 22;
  }
  std::vector<std::string> listing() {
    alloc(u, st, model);
    u.flush_all();
    return lines_of(read_file("t.out"));
  }
};

std::string dim(const char* label, int value) {
  char v[8];
  std::snprintf(v, sizeof v, "%5d", value);
  return std::string("     ") + label + v;
}

TEST(Alloc, OnlyTheDimensionsInUseAreReported) {
  AllocRun a;
  a.st.sw.ievt = 1;  // ET alone: NET, NEZ and NPTS
  const auto l = a.listing();
  ASSERT_GE(l.size(), 6u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], dim("NO. OF ET VEGETATION TYPES FROM ET AREA FILE (NET)    =", 18));
  EXPECT_EQ(l[2], dim("NO. OF ET ZONES FROM ET ZONE FILE (NEZ)               =", 4));
  EXPECT_EQ(l[3], dim("NO. OF POINTS FOR ET FUNCTIONS (NPTS)                 =", 5));
  EXPECT_EQ(l[4], "");
  EXPECT_EQ(l[5], "     NUMBER OF STRESS PERIODS                              =   3");
  EXPECT_EQ(a.st.dims.nezval2, 3);
  EXPECT_EQ(a.st.dims.nmip, 7);
  EXPECT_EQ(a.st.dims.nmipyr, 12);
  EXPECT_EQ(a.st.nsp, 3);
}

TEST(Alloc, LabelsChangeWithPumpingAndSubIrrigation) {
  {
    AllocRun a;  // recharge alone: canals and irrigated lands "FOR"
    a.st.sw.irch = 1;
    const auto l = a.listing();
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], "     NUMBER OF YEARS OF CU DATA (NYRS)                     =  56");
    EXPECT_EQ(l[2], "");
    EXPECT_EQ(l[3], dim("NO. OF STRUCTURES FOR CANALS (NDL)                    =", 11));
    EXPECT_EQ(l[4], dim("NO. OF STRUCTURES FOR IRRIGATED LANDS (NDA)           =", 12));
    EXPECT_EQ(l[5], dim("NO. OF STRUCTURES FROM CU DATA (NDC)                  =", 13));
    EXPECT_EQ(l[6], dim("NO. OF RIM INFLOW ZONES FROM RIMFLOW AREA FILE (NRZ)  =", 16));
    EXPECT_EQ(l[7], dim("NO. OF COUNTY/HUC COMBINATIONS (NCH)                  =", 20));
    EXPECT_EQ(l[10], "");
  }
  {
    AllocRun a;  // with sub-irrigation: the irrigated-land label reads "LANDS FILE"
    a.st.sw.irch = 1;
    a.st.sw.isir = 1;
    const auto l = a.listing();
    EXPECT_EQ(l[3], dim("NO. OF STRUCTURES FROM CANAL FILE (NDL)               =", 11));
    EXPECT_EQ(l[4], dim("NO. OF STRUCTURES FROM IRRIGATED LANDS FILE (NDA)     =", 12));
  }
  {
    AllocRun a;  // with pumping: the plain labels, and the well and M&I lines
    a.st.sw.irch = 1;
    a.st.sw.ipmp = 1;
    const auto l = a.listing();
    EXPECT_EQ(l[3], dim("NO. OF STRUCTURES FROM CANAL FILE (NDL)               =", 11));
    EXPECT_EQ(l[4], dim("NO. OF STRUCTURES FROM IRRIGATED LAND FILE (NDA)      =", 12));
    EXPECT_EQ(l[6], dim("NO. OF STRUCTURES FROM WELL FILE (NDW)                =", 14));
    EXPECT_EQ(l[8], dim("NO. OF MUNICIPAL AND INDUSTRIAL PUMP WELLS (NMIP)     =", 7));
    EXPECT_EQ(l[9], dim("NO. OF MUNICIPAL AND INDUSTRIAL INJ. WELLS (NMII)     =", 0));  // no file on unit 85
  }
}

TEST(Alloc, FlowingWellsAloneHaveTheirOwnBlock) {
  AllocRun a;
  a.st.sw.iflw = 1;
  const auto l = a.listing();
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], "     NO. OF FLOWING WELLS (NFW)                            =  19");
  EXPECT_EQ(l[2], "");
  EXPECT_EQ(a.st.dims.nhk, 2);
}

TEST(Alloc, StorageReportCountsTheArraysHeld) {
  AllocRun a;
  a.st.sw.iflw = 1;  // conductivity for 2 layers and the ground surface
  a.st.dims = Dims{};  // with flowing wells alone no other file is counted
  a.st.dims.nfw = 19;
  const auto l = a.listing();
  // Reals: DELR 3 + DELC 2 + GSE 6 + HK 2x6 + RCHFAC 6 = 29.
  // Integers: SPTAB 4x3 + IBOUND 6 + LAYHK 2 + IRZONE 6 + flowing-well cells 3x19 = 83.
  const std::vector<std::string> tail(l.end() - 4, l.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "              29 ELEMENTS IN  X ARRAY ARE USED OUT OF       160000000",
                      "              83 ELEMENTS IN IX ARRAY ARE USED OUT OF         4200000",
                      "               0 ELEMENTS IN CH ARRAY ARE USED OUT OF         2400000", ""}));
}

TEST(Alloc, HeaderCountsThatCannotBeReadAreReadErrors) {
  AllocRun a;
  write_file("mi.dat", "# wells years\n seven 12\n");
  ASSERT_TRUE(a.u.open_old(80, "mi.dat"));
  try {
    alloc(a.u, a.st, a.model);
    FAIL();
  } catch (const RunStop& s) {
    EXPECT_EQ(s.status, ExitStatus::read_error);
  }
}

}  // namespace
}  // namespace varnock
