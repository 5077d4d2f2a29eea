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
    // Room for the 4 x 5 function points the ET header announces, one record each.
    write_file("et.dat", std::string("# ET header\n 4 3 5\n").append(20, '\n'));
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

// A count read from a header must be one its file can hold: never negative,
// and no more records than the file has bytes. The run stops on it before
// anything is sized, naming the file, the record and the field.
TEST(Alloc, HeaderCountsTheirFilesCannotHoldStopBeforeSizing) {
  struct Case {
    const char* what;
    const char* file;  // rewritten with `text` ("" leaves the fixture)
    std::string text;
    std::int32_t ipmp, ievt, iflw;
    std::vector<std::string> log;  // the two problem lines
  };
  const std::string negative = "           a count cannot be negative";
  const std::vector<Case> cases{
      {"NEZ of -1", "et.dat", "# ET\n -1 3 5\n", 0, 1, 0,
       {"  Varnock; Problem in file et.dat (unit 60), record 2: NEZ = -1", negative}},
      {"NPTS of -2", "et.dat", "# ET\n 4 3 -2\n", 0, 1, 0,
       {"  Varnock; Problem in file et.dat (unit 60), record 2: NPTS = -2", negative}},
      // "# ET\n 1 3 40\n" is 13 bytes: too few for 40 points.
      {"NPTS beyond the file", "et.dat", "# ET\n 1 3 40\n", 0, 1, 0,
       {"  Varnock; Problem in file et.dat (unit 60), record 2: NPTS = 40",
        "           the file has a record for every point of the ET functions, and its 13 bytes cannot hold that "
        "many"}},
      // 20 zones and 10 points fit one by one in the 114 bytes, not 20 x 10.
      {"NEZ x NPTS beyond the file", "et.dat", std::string("# ET\n 20 3 10\n").append(100, ' '), 0, 1, 0,
       {"  Varnock; Problem in file et.dat (unit 60), record 2: NEZ x NPTS = 200",
        "           the file has a record for every point of every zone's ET function, and its 114 bytes cannot "
        "hold that many"}},
      {"NHK of -1", "hk.dat", "        -1\n", 0, 0, 1,
       {"  Varnock; Problem in file hk.dat (unit 98), record 1: NHK = -1", negative}},
      {"NHK beyond the file", "hk.dat", "        12\n", 0, 0, 1,
       {"  Varnock; Problem in file hk.dat (unit 98), record 1: NHK = 12",
        "           the file has a header for every conductivity layer, and its 11 bytes cannot hold that many"}},
      {"NMIP of -1 with pumping", "mi.dat", "# wells years\n -1 12\n", 1, 0, 0,
       {"  Varnock; Problem in file mi.dat (unit 80), record 2: NMIP = -1", negative}},
      {"M&I years beyond the file", "mi.dat", "# wells years\n 1 500\n", 1, 0, 0,
       {"  Varnock; Problem in file mi.dat (unit 80), record 2: the years of M&I pumping = 500",
        "           the file has a record for every year of a well, and its 21 bytes cannot hold that many"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AllocRun a;
    write_file(c.file, c.text);
    const int unit_no = std::string(c.file) == "et.dat" ? 60 : std::string(c.file) == "hk.dat" ? 98 : 80;
    ASSERT_TRUE(a.u.open_old(unit_no, c.file));
    a.st.sw.ipmp = c.ipmp;
    a.st.sw.ievt = c.ievt;
    a.st.sw.iflw = c.iflw;
    ::testing::internal::CaptureStdout();
    try {
      alloc(a.u, a.st, a.model);
      ADD_FAILURE() << "the run went on";
    } catch (const RunStop& s) {
      EXPECT_EQ(s.status, ExitStatus::problem);
    }
    a.u.flush_all();
    const std::string screen = ::testing::internal::GetCapturedStdout();
    const std::string log = read_file("t.log");
    const std::string lines = c.log[0] + "\n" + c.log[1] + "\n";
    EXPECT_NE(log.find(lines), std::string::npos) << log;
    EXPECT_NE(screen.find(lines), std::string::npos) << screen;
    // Nothing was sized: the storage report never came.
    EXPECT_EQ(read_file("t.out").find("ELEMENTS IN"), std::string::npos);
  }
}

// A negative M&I count is not looked at when pumping is off: those tables are
// neither read nor held then.
TEST(Alloc, MiHeaderIsNotCheckedWithoutPumping) {
  AllocRun a;
  write_file("mi.dat", "# wells years\n -1 -1\n");
  ASSERT_TRUE(a.u.open_old(80, "mi.dat"));
  a.listing();
  EXPECT_EQ(a.st.dims.nmip, -1);
}

// The grid size: no dimension negative, no more layers than the grid file
// has records, no more rows than a file read row by row has records, and no
// array too large to address at all.
TEST(Alloc, GridSizesTheFilesCannotHoldStopBeforeSizing) {
  struct Case {
    const char* what;
    std::int32_t nlay, nrow, ncol;
    std::int32_t irchfac;
    std::vector<std::string> log;
  };
  // grid.dat: " 2 3 4\n" and two more records, 17 bytes; zones.dat 3 records, 9 bytes.
  const std::vector<Case> cases{
      {"NLAY of -1", -1, 3, 4, 0,
       {"  Varnock; Problem in file grid.dat (unit 10), record 1: NLAY = -1", "           a count cannot be negative"}},
      {"NROW of -1", 2, -1, 4, 0,
       {"  Varnock; Problem in file grid.dat (unit 10), record 1: NROW = -1", "           a count cannot be negative"}},
      {"NCOL of -5", 2, 3, -5, 0,
       {"  Varnock; Problem in file grid.dat (unit 10), record 1: NCOL = -5", "           a count cannot be negative"}},
      {"more layers than the grid file has bytes", 20, 3, 4, 0,
       {"  Varnock; Problem in file grid.dat (unit 10), record 1: NLAY = 20",
        "           the file has an IBOUND header for every layer, and its 17 bytes cannot hold that many"}},
      {"more rows than the zone map has bytes", 2, 10, 4, 1,
       {"  Varnock; Problem in file grid.dat (unit 10), record 1: NROW = 10",
        "           file zones.dat (unit 113) has a record for every row, and its 9 bytes cannot hold that many"}},
      // 2 x 2^30 x 2^30 cells of 4 bytes: 2^63 bytes.
      {"an array too large to address", 2, 1073741824, 1073741824, 0,
       {"  Varnock; Problem in file grid.dat (unit 10), record 1: NLAY = 2, NROW = 1073741824, NCOL = 1073741824",
        "           a grid array of that many cells cannot be addressed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AllocRun a;
    write_file("grid.dat", " 2 3 4\n 0 1\n 0 1\n");
    write_file("zones.dat", " 1\n 1\n 1\n");
    ASSERT_TRUE(a.u.open_old(unit::grid, "grid.dat"));
    ASSERT_TRUE(a.u.open_old(unit::recharge_zones, "zones.dat"));
    std::int32_t l = 0, r = 0, k = 0;
    ASSERT_EQ(a.u.read_free(unit::grid, l, r, k), textio::ReadStatus::ok);  // as the driver does
    a.st.nlay = c.nlay;
    a.st.nrow = c.nrow;
    a.st.ncol = c.ncol;
    a.st.sw.irchfac = c.irchfac;
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(alloc(a.u, a.st, a.model), RunStop);
    a.u.flush_all();
    ::testing::internal::GetCapturedStdout();
    const std::string log = read_file("t.log");
    EXPECT_NE(log.find(c.log[0] + "\n" + c.log[1] + "\n"), std::string::npos) << log;
    EXPECT_EQ(a.model.grid.ibound.size(), 0u);
  }
}

}  // namespace
}  // namespace varnock
