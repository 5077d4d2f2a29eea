/*
 * Tests the control-file readers: read_switches for the switch section, read_counts for the count
 * section, and allocate_tables then read_tables for the tables, called in that order on one
 * RunState. Each test builds a ControlRun around a control text, which lands on the control unit
 * beside new log, listing and check files. The tests check the values left in RunState, the
 * listing and log lines, and the problem messages with file, unit, record and value. read_switches
 * reports failure by returning false, while read_counts and read_tables throw RunStop.
 */
#include "control/control_file.hpp"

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

// Output is checked by fragments, so a match anywhere in the file counts and the text around it is
// not constrained.
bool contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

// A unit table with the control file on unit 15 and the log, listing and
// check file open for reading back.
struct ControlRun {
  // Declared first so that, by C++ member order, it is built before and destroyed after the Units
  // that hold its files open.
  TempDir dir;
  Units u;
  RunState st;
  // Every file is written or opened by a bare name, so the control text is always ctl.dat; a test
  // that needs other content builds a new ControlRun.
  explicit ControlRun(const std::string& control) {
    write_file("ctl.dat", control);
    EXPECT_TRUE(u.open_old(unit::control, "ctl.dat"));
    EXPECT_TRUE(u.open_new(unit::log, "t.log"));
    EXPECT_TRUE(u.open_new(unit::listing, "t.out"));
    EXPECT_TRUE(u.open_new(unit::check, "t.chk"));
    // Problem messages for the switch section print this name, which is why the expected log lines
    // contain "ctl.dat".
    st.control_name = "ctl.dat";
  }
  std::string log() {
    // Everything written so far must reach the file before it is read back, or the comparison
    // would see a partial log.
    u.flush_all();
    return read_file("t.log");
  }
  std::string listing() {
    u.flush_all();
    return read_file("t.out");
  }
};

TEST(Switches, TwentyTwoValuesMaySpanRecords) {
  // The first record holds ten values and the second twelve, so reading goes on across records
  // until all 22 are in; by position Ievt is 1st, Iflw 2nd, Isir 5th, Igr 9th, Ippt 12th, MNWflag
  // 17th, MNW_iunqs 20th and alloc_pump_max 22nd.
  ControlRun s("# switches\n1 2 0 1 2 1 1 0 2 1\n 0 3 1 1 0 0 1 5 6 7 1 1\n");
  ASSERT_TRUE(read_switches(s.u, s.st));
  const Switches& w = s.st.sw;
  EXPECT_EQ(w.ievt, 1);
  EXPECT_EQ(w.iflw, 2);
  EXPECT_EQ(w.isir, 2);
  EXPECT_EQ(w.igr, 2);
  EXPECT_EQ(w.ippt, 3);
  EXPECT_EQ(w.mnwflag, 1);
  EXPECT_EQ(w.mnw_iunqs, 7);
  EXPECT_EQ(w.alloc_pump_max, 1);
  const auto log = lines_of(s.log());
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], "");
  EXPECT_EQ(log[1], "  Varnock; control data");
  EXPECT_EQ(log[2], "    Ievt =   1 where:");
  EXPECT_EQ(log[3], "             0=off and 1=on");
  EXPECT_EQ(log.back(), "");
  EXPECT_TRUE(contains(s.log(), "\n MNW_iunqs=  7 where:\n"));
  // The echo is compared byte for byte, with no blank between the value and "where" on this line.
  EXPECT_TRUE(contains(s.log(), "\n alloc_pump_max=  1where:\n             0 if original behavior - pumping over decree "
                                "allowed\n             1 if wells limited to decreed amount\n\n"));
}

TEST(Switches, SixteenSwitchFormWhenACommentFollows) {
  // Sixteen values and then a record starting with # give the short form: the six later switches
  // are set to 0, not left as they were.
  ControlRun s("0 0 0 0 0 0 0 0 1 0 0 1 1 0 0 0\n# next section\n");
  s.st.sw.mnwflag = 9;  // whatever was there before is replaced
  ASSERT_TRUE(read_switches(s.u, s.st));
  EXPECT_EQ(s.st.sw.im2k, 1);
  EXPECT_EQ(s.st.sw.mnwflag, 0);
  EXPECT_EQ(s.st.sw.alloc_pump_max, 0);
}

TEST(Switches, SixteenSwitchesFollowedByFactorsTakeSixFactorsAsSwitches) {
  // When the record after sixteen switches is numeric, its first six values become switches 17 to
  // 22: 10 lands in MNWflag and 60 in alloc_pump_max.
  ControlRun s("0 0 0 0 0 0 0 0 1 0 0 1 0 0 0 0\n10 20 30 40 50 60 70 80 90 100 110 120\n");
  ASSERT_TRUE(read_switches(s.u, s.st));
  EXPECT_EQ(s.st.sw.mnwflag, 10);
  EXPECT_EQ(s.st.sw.alloc_pump_max, 60);
}

TEST(Switches, KrigedFactorsAreFractions) {
  // Three tables of twelve values follow comment records; each value is divided by 100, so 50
  // gives 0.5 and 11 gives 0.11, "12*25" repeats 25 twelve times to give 0.25, and 100.0 gives
  // 1.0.
  ControlRun s(
      "0 0 1 0 0 0 0 0 1 0 0 2 0 0 0 0 0 0 0 0 0 0\n# irrigated\n" + std::string("50 ") + "1 2 3 4 5 6 7 8 9 10 11\n"
      "# non-irrigated\n12*25\n# sand\n12*100.0\n");
  ASSERT_TRUE(read_switches(s.u, s.st));
  EXPECT_FLOAT_EQ(s.st.ctl.pfirr[0], 0.5f);
  EXPECT_FLOAT_EQ(s.st.ctl.pfirr[11], 0.11f);
  EXPECT_FLOAT_EQ(s.st.ctl.pfnon[6], 0.25f);
  EXPECT_FLOAT_EQ(s.st.ctl.pfsand[3], 1.0f);
}

TEST(Switches, NegativeFluxRegionsAreReadEchoedAndTurnedOff) {
  // The eighth switch of -2 calls for an approach record and then two region records, each with a
  // number, a ten-character direction and five layer rates.
  ControlRun s(
      "0 0 0 0 0 0 0 -2 1 0 0 1 0 0 0 0 0 0 0 0 0 0\n# approach\n1\n# regions\n"
      "   1 North  Bdr     100.0     200.0       0.0       0.0       0.0\n"
      "   2 South Bdry      -5.5       0.0       0.0       0.0      12.0\n");
  ASSERT_TRUE(read_switches(s.u, s.st));
  EXPECT_EQ(s.st.sw.ibflx, 0);
  EXPECT_EQ(s.st.ibfdist, 1);
  // Two regions are stored from the switch of -2, after which the switch itself reads 0 and the
  // approach value 1 is kept as ibfdist.
  ASSERT_EQ(s.st.ctl.nbfreg, 2);
  EXPECT_EQ(s.st.ctl.bfdir[0].view(), "North     ");  // cut at the double blank
  EXPECT_EQ(s.st.ctl.bfdir[1].view(), "South Bdry");
  EXPECT_FLOAT_EQ(s.st.ctl.bfrate[1][4], 12.0f);
  const std::string log = s.log();
  EXPECT_TRUE(contains(log, "\n Varnock; Constant Flux data (af/yr) by Layer and Direction\n   # Direction    Layer-1  "
                            "Layer-2  Layer-3  Layer-4  Layer-5\n"));
  EXPECT_TRUE(contains(log, "\n              1 North           100.      200.        0.        0.        0.\n"));
  // The rates are echoed with no decimals, so -5.5 appears as -6.
  EXPECT_TRUE(contains(log, "\n              2 South Bdry       -6.        0.        0.        0.       12.\n"));
}

TEST(Switches, ProblemsReportTheSwitchesAsRead) {
  struct Case {
    const char* control;
    const char* why;
  };
  // Every case fails at a different point of the section, from an empty file to a bad region rate,
  // and each must still give the same problem block.
  const Case cases[] = {
      {"", "empty file"},
      {"0 0 0 0 0 x\n", "not a number, even for the 16-switch form"},
      {"0 0 0 0 0 0 3 0 2 0 0 1 0 0 0 0\n", "16 switches and then the end"},
      {"0 0 1 0 0 0 0 0 1 0 0 2 0 0 0 0 0 0 0 0 0 0\n1 2 3\n", "kriged factors cut short"},
      {"0 0 0 0 0 0 0 5 1 0 0 1 0 0 0 0 0 0 0 0 0 0\n0\n", "more flux regions than the tables take"},
      {"0 0 0 0 0 0 0 1 1 0 0 1 0 0 0 0 0 0 0 0 0 0\n0\n   1 North     abc\n", "a flux that is not a number"},
  };
  for (const Case& c : cases) {
    ControlRun s(c.control);
    EXPECT_FALSE(read_switches(s.u, s.st)) << c.why;
    const std::string log = s.log();
    // The file name is printed in a 72-character field: the 7 characters of ctl.dat and 65 blanks.
    EXPECT_TRUE(contains(log, "  Varnock; Problem reading control data from file: \n           ctl.dat" +
                                  std::string(65, ' ') + "\n           Be sure the:\n"))
        << c.why << log;
    EXPECT_TRUE(contains(log, "           are set properly and appropriate data are provided\n")) << c.why;
  }
  // A 16-switch record followed by the end of the file still fails, and the problem block echoes
  // each switch with the value read, here 4 for the seventh, 0 for Isir and 2 for Igr.
  ControlRun s("0 0 0 0 0 0 4 0 2 0 0 1 0 0 0 0\n");
  EXPECT_FALSE(read_switches(s.u, s.st));
  EXPECT_TRUE(contains(s.log(), "(iwegC) =     4\n           Ver 2.2 switch for # of sub crops (isir)=     0\n"));
  EXPECT_TRUE(contains(s.log(), "(igr)=     2\n"));
}

TEST(Switches, TooManySubIrrigatedCrops) {
  // The fifth switch asks for 6 sub-irrigated crops against a dimension of 5; the message gives
  // both numbers.
  ControlRun s("0 0 0 0 6 0 0 0 1 0 0 1 0 0 0 0 0 0 0 0 0 0\n");
  EXPECT_FALSE(read_switches(s.u, s.st));
  EXPECT_TRUE(contains(s.log(), "\n  Varnock; Problem subirrigation dimension exceeded\n           # of subirrigated crops "
                                "=    6 dimension =    5\n"));
}

// Ten records with the counts on the even ones: NSP 2 and NRFAC 1 on record 2, the rim counts 1
// and 3 on record 4, NCC 1, NIV 1 and NCHP 4 on records 6, 8 and 10; tables that follow begin at
// record 11.
const char* const kCounts =
    "# NSP NRFAC\n         2         1\n# rim\n         1         3\n# NCC\n         1\n# NIV\n         1\n"
    "# NCHP\n         4\n";

// With recharge on, the listing gives the stress periods, a blank line and the county, vegetation
// and county/HUC counts; NRFAC and the rim counts are stored but left out of this listing.
TEST(Counts, ReadAndListed) {
  ControlRun s(kCounts);
  s.st.sw.irch = 1;
  read_counts(s.u, s.st);
  EXPECT_EQ(s.st.nsp, 2);
  EXPECT_EQ(s.st.dims.nrfac, 1);
  EXPECT_EQ(s.st.dims.nrimy, 3);
  EXPECT_EQ(s.st.dims.nchp, 4);
  EXPECT_EQ(lines_of(s.listing()),
            (std::vector<std::string>{"     NUMBER OF STRESS PERIODS                              =   2", "",
                                      "     NUMBER OF COUNTY CODES (NCC)                          =   1",
                                      "     NUMBER OF IRRIGATED VEGETATION TYPES (NIV)            =   1",
                                      "     NUMBER OF COUNTY/HUC COMIBNATIONS (NCHP)              =   4"}));
}

TEST(Counts, AProblemEndsTheRun) {
  // The fourth record holds x where the rim counts belong, so the run stops and the log quotes
  // that record in full.
  ControlRun s("# NSP NRFAC\n         2         1\n# rim\n      x\n");
  EXPECT_THROW(read_counts(s.u, s.st), RunStop);
  EXPECT_TRUE(contains(s.log(), "  Varnock; Problem reading control data\n           Be sure the:\n"));
  // Then the record that did not read, the fourth.
  EXPECT_TRUE(contains(s.log(), "           Ver 2.5 switch for const. flux (ibflux) are set properly\n"
                                "           File ctl.dat (unit 15), record 4: \"      x\"\n"));
}

// One record per table entry, each behind a comment record; the flowing-well comment has no data
// after it because Iflw is 0.
TEST(Tables, StressPeriodsFactorsCountiesAndTypes) {
  ControlRun s(std::string(kCounts) +
          "# stress periods\n"
          "      1950      1950         1         1\n"
          "      2005      2005        12        12\n"
          "# RCHMAX\n      30.0\n"
          "# structure factors\nDITCH_A          0.5       1.0       1.0       0.8\n"
          "# rim factors\nRIM EAST                 0.75\n"
          "# flowing wells (Iflw = 0: none)\n"
          "# counties\nBING        BINGHAM     \n"
          "# vegetation\nALFALFA_LONGALFALFA            \n");
  s.st.sw.irch = 1;
  s.st.sw.iprin = 2;
  read_counts(s.u, s.st);
  PoolUsage usage;
  allocate_tables(s.st, usage);
  read_tables(s.u, s.st);
  const ControlTables& c = s.st.ctl;
  EXPECT_EQ(c.iyrbeg, 1950);
  EXPECT_EQ(c.iyrend, 2005);
  // sptab is indexed by column and then period, so (4, 2) is the end month of the second period,
  // 12.
  EXPECT_EQ(c.sptab(4, 2), 12);
  EXPECT_EQ(c.rfacid[0].trimmed(), "DITCH_A");
  EXPECT_FLOAT_EQ(c.rfacs(4, 1), 0.8f);
  EXPECT_EQ(c.rfrimid[0].trimmed(), "RIM EAST");
  EXPECT_FLOAT_EQ(c.rimfac(1), 0.75f);
  EXPECT_EQ(c.cntynm[0].trimmed(), "BINGHAM");
  EXPECT_EQ(c.ivcode[0].view(), "ALFALFA_LONG");
  EXPECT_EQ(usage.integers, 8);
  EXPECT_EQ(usage.reals, 5);
  EXPECT_EQ(usage.identifiers, 5);
  const std::string lst = s.listing();
  EXPECT_TRUE(contains(lst, "\n          1            1950      1950           1             1\n"));
  EXPECT_TRUE(contains(lst, "\n     MAXIMUM RECHARGE FLAG IN IN/YR =   0.3000E+02\n\n"));
  EXPECT_TRUE(contains(lst, "\n     DITCH_A           0.5000E+00  0.1000E+01  0.1000E+01  0.8000E+00\n"));
  EXPECT_TRUE(contains(lst, "\n     NUMBER OF RIM INFLOW AREAS         =   1\n     NUMBER OF YEARS OF RIM INFLOW DATA =   3\n"));
  EXPECT_TRUE(contains(lst, "\n      RIM EAST                 0.750\n"));
  EXPECT_TRUE(contains(lst, "\n        BING        BINGHAM     \n"));
  // The listing keeps only the first 8 characters of the 12-character vegetation code.
  EXPECT_TRUE(contains(lst, "\n       ALFALFA_     ALFALFA             \n"));  // the first 8 characters of the code
  const std::string chk = read_file("t.chk");
  // The check file gets the reader's heading, naming the control unit 15.
  EXPECT_EQ(chk, "\n SUBROUTINE READ\n\n  Read; READING DATA GENERAL INPUT FILE (15)\n");
}

TEST(Tables, WithRechargeOffOnlyTheStressPeriodsAreListed) {
  // No comment records here: data records follow the counts directly, and every table is still
  // read even though its listing is not wanted.
  ControlRun s(std::string(kCounts) +
          "      2000      2000         1         6\n      2000      2000         7        12\n      10.0\n"
          "A                0.5       1.0       1.0       0.8\nRIM                      0.75\n"
          "BING        BINGHAM\nALFALFA     ALFALFA\n");
  read_counts(s.u, s.st);
  PoolUsage usage;
  allocate_tables(s.st, usage);
  read_tables(s.u, s.st);
  const std::string lst = s.listing();
  EXPECT_TRUE(contains(lst, "STRESS PERIOD"));
  for (const char* absent : {"MAXIMUM RECHARGE", "RIM INFLOW", "COUNTY", "VEGETATION", "FLOWING WELL", "0.5000E+00"})
    EXPECT_FALSE(contains(lst, absent)) << absent;
}

TEST(Tables, FlowingWellParametersOnlyWithTheSwitch) {
  // Every count but NSP is 0, so after the period and the RCHMAX record the only table left is the
  // flowing-well one.
  const std::string head =
      "# NSP NRFAC\n         1         0\n         0         0\n         0\n         0\n         0\n"
      "      2000      2000         1        12\n      10.0\n";
  const std::string fw = "      0.10      2.00      0.50     20.00      2.00     10.00\n";
  ControlRun s(head + "# flowing wells\n" + fw);
  s.st.sw.iflw = 2;
  read_counts(s.u, s.st);
  PoolUsage usage;
  allocate_tables(s.st, usage);
  read_tables(s.u, s.st);
  // With Iflw 2 six parameters are read; the sixth, 10.0, is the drain depth shown in feet in the
  // listing.
  EXPECT_FLOAT_EQ(s.st.ctl.fwpar[5], 10.0f);
  const std::string lst = s.listing();
  EXPECT_TRUE(contains(lst, "\n     FLOWING WELL RECHARGE FACTOR            = 0.100000E+00\n"));
  EXPECT_TRUE(contains(lst, "\n IF A DRAIN ELEVATION IS MORE THAN 10.00 FEET BELOW LAND ELEVATION\n"));
}

// The drain-with-return-flow file carries the first flowing-well parameter as
// the share of a flowing well's flow returned to layer 1: with Iflw > 0 and
// Im2K = 1 it must lie in 0..1; the MODFLOW-1998 file takes any value.
TEST(Tables, ReturnShareMustBeAFractionForTheReturnFlowFile) {
  const std::string head =
      "# NSP NRFAC\n         1         0\n         0         0\n         0\n         0\n         0\n"
      "      2000      2000         1        12\n      10.0\n";
  struct Case {
    std::int32_t im2k;
    const char* share;
    const char* f12_4;  // the value in F12.4 when it is rejected, "" when accepted
  };
  const Case cases[] = {
      {1, "-0.1", "     -0.1000"}, {1, "1.5", "      1.5000"}, {1, "0.0", ""},
      {1, "1.0", ""},                {0, "1.5", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Im2K " << c.im2k << ", share " << c.share);
    const std::string share = c.share;
    // The share is right-justified in a 10-column field so the other five parameters keep their
    // columns.
    ControlRun s(head + "# flowing wells\n" + std::string(10 - share.size(), ' ') + share +
                 "      2.00      0.50     20.00      2.00     10.00\n");
    s.st.sw.iflw = 1;
    s.st.sw.im2k = c.im2k;
    read_counts(s.u, s.st);
    PoolUsage usage;
    allocate_tables(s.st, usage);
    const std::string rejected =
        std::string("  Read; Problem: flowing-well return-flow share (first flowing-well parameter) =") + c.f12_4;
    // An empty f12_4 marks an accepted share: both ends 0.0 and 1.0 pass, and with Im2K 0 even 1.5
    // does.
    if (*c.f12_4 == '\0') {
      ::testing::internal::CaptureStderr();
      EXPECT_NO_THROW(read_tables(s.u, s.st));
      EXPECT_FALSE(contains(::testing::internal::GetCapturedStderr(), "return-flow share"));
      EXPECT_FALSE(contains(s.log(), "return-flow share"));
      continue;
    }
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(read_tables(s.u, s.st), RunStop);
    s.u.flush_all();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(contains(err, rejected + "\n")) << err;
    const std::string log = s.log();
    EXPECT_TRUE(contains(log, rejected + "\n")) << log;
    // The share is on record 10: eight records of counts, periods and the
    // maximum recharge, then a comment.
    const std::string where = "           File ctl.dat (unit 15), record 10: \"" + std::string(10 - share.size(), ' ') +
                              share + "      2.00      0.50     20.00      2.00     10.00\"\n";
    // After the specific message come the general read-problem lines quoting the record, in the
    // log and on standard error alike.
    const std::string tail = "\n   Read; Problem reading file  15\n" + where + "   Stopped in Read, see *.log\n";
    EXPECT_TRUE(contains(log, tail)) << log;
    EXPECT_TRUE(contains(err, tail)) << err;
  }
}

TEST(Tables, AnUnreadableRecordStopsTheRun) {
  // The begin month of the second period reads x7, which is not a number.
  ControlRun s(std::string(kCounts) + "      2000      2000         1         6\n      2000      2000        x7        12\n");
  read_counts(s.u, s.st);
  PoolUsage usage;
  allocate_tables(s.st, usage);
  EXPECT_THROW(read_tables(s.u, s.st), RunStop);
  // Ten count records, the first period, then the unreadable one.
  EXPECT_TRUE(contains(s.log(),
                       "\n   Read; Problem reading file  15\n"
                       "           File ctl.dat (unit 15), record 12: \"      2000      2000        x7        12\"\n"
                       "   Stopped in Read, see *.log\n"))
      << s.log();
}

// The count section with each count in its I10 field: 112 bytes whatever
// the values (12 + 21 + 6 + 21 + 6 + 11 + 6 + 11 + 7 + 11).
std::string counts(std::int32_t nsp, std::int32_t nrfac, std::int32_t nrima, std::int32_t nrimy, std::int32_t ncc,
                   std::int32_t niv, std::int32_t nchp) {
  // Right-justifies a value in ten columns; the values used here are at most six characters long.
  auto i10 = [](std::int32_t v) {
    const std::string s = std::to_string(v);
    return std::string(10 - s.size(), ' ').append(s);
  };
  return "# NSP NRFAC\n" + i10(nsp) + i10(nrfac) + "\n# rim\n" + i10(nrima) + i10(nrimy) + "\n# NCC\n" + i10(ncc) +
         "\n# NIV\n" + i10(niv) + "\n# NCHP\n" + i10(nchp) + "\n";
}

// A count that is negative, no stress period at all, or more table records
// than the file has bytes stops the run on the count's own record.
TEST(Counts, ImpossibleCountsStopOnTheirRecord) {
  struct Case {
    std::string text;
    // record is unused for the accepted case.
    const char* value;  // as the problem line gives it; "" when the counts are accepted
    int record;
    const char* why;
  };
  const char* negative = "a count cannot be negative";
  // Records 2, 4, 6, 8 and 10 carry the counts, so a bad NCC is reported on record 6 and a bad
  // NCHP on record 10.
  const std::vector<Case> cases{
      {counts(0, 1, 1, 3, 1, 1, 4), "NSP = 0", 2, "a run needs at least one stress period"},
      {counts(-3, 1, 1, 3, 1, 1, 4), "NSP = -3", 2, "a run needs at least one stress period"},
      {counts(2, -1, 1, 3, 1, 1, 4), "NRFAC = -1", 2, negative},
      {counts(2, 1, -1, 3, 1, 1, 4), "NRIMA = -1", 4, negative},
      {counts(2, 1, 1, -3, 1, 1, 4), "NRIMY = -3", 4, negative},
      {counts(2, 1, 1, 3, -1, 1, 4), "NCC = -1", 6, negative},
      {counts(2, 1, 1, 3, 1, -1, 4), "NIV = -1", 8, negative},
      {counts(2, 1, 1, 3, 1, 1, -1), "NCHP = -1", 10, negative},
      {counts(113, 1, 1, 3, 1, 1, 4), "NSP = 113", 2,
       "the file has a record for every stress period, and its 112 bytes cannot hold that many"},
      {counts(2, 1, 1, 3, 200, 1, 4), "NCC = 200", 6,
       "the file has a record for every county, and its 112 bytes cannot hold that many"},
      // As many as the bytes allow, and counts of 0, are taken; so is any NRIMY.
      {counts(112, 112, 0, 100000, 0, 0, 0), "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ControlRun s(c.text);
    ::testing::internal::CaptureStdout();
    // For the accepted case the log must hold no problem at all: NSP of 112 equals the file's 112
    // bytes, which is still allowed.
    if (*c.value == '\0') {
      EXPECT_NO_THROW(read_counts(s.u, s.st));
      ::testing::internal::GetCapturedStdout();
      EXPECT_FALSE(contains(s.log(), "Problem"));
      continue;
    }
    EXPECT_THROW(read_counts(s.u, s.st), RunStop);
    s.u.flush_all();
    const std::string screen = ::testing::internal::GetCapturedStdout();
    const std::string lines = std::string("  Varnock; Problem in file ctl.dat (unit 15), record ")
                                  .append(std::to_string(c.record))
                                  .append(": ")
                                  .append(c.value)
                                  .append("\n           ")
                                  .append(c.why)
                                  .append("\n");
    EXPECT_TRUE(contains(s.log(), lines)) << s.log();
    EXPECT_TRUE(contains(screen, lines + " End of program reached (label 1111)\n")) << screen;
  }
}

// A stress period covers months begin..end of each of its years; it must name
// real months and cover at least one. Months 11 to 2 over two years are kept
// (the kriged method reads them as four months in a row).
TEST(Tables, AStressPeriodMustCoverAMonth) {
  struct Case {
    const char* period;  // begin year, end year, begin month, end month
    const char* why;     // "" when the period is taken
  };
  const Case cases[] = {
      {"      2000      2000         0         1", "begins in month 0; a month is 1 to 12"},
      {"      2000      2000        13        12", "begins in month 13; a month is 1 to 12"},
      {"      2000      2000         1        13", "ends in month 13; a month is 1 to 12"},
      {"      2000      2000         1        -4", "ends in month -4; a month is 1 to 12"},
      {"      2000      1999         1        12", "ends in year 1999, before it begins in year 2000"},
      {"      2000      2000         3         1", "runs from month 3 to month 1 of one year: it covers no month"},
      {"      2000      2001        11         2", ""},
      {"      1990      1999         4        10", ""},
      {"      2000      2000        12        12", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    // The second stress period is the one in question: record 12 of the file.
    ControlRun s(counts(2, 0, 0, 0, 0, 0, 0) + "      2000      2000         1         1\n" + c.period +
                 "\n      10.0\n");
    read_counts(s.u, s.st);
    PoolUsage usage;
    allocate_tables(s.st, usage);
    ::testing::internal::CaptureStderr();
    if (*c.why == '\0') {
      EXPECT_NO_THROW(read_tables(s.u, s.st));
      ::testing::internal::GetCapturedStderr();
      EXPECT_FALSE(contains(s.log(), "Problem"));
      continue;
    }
    EXPECT_THROW(read_tables(s.u, s.st), RunStop);
    s.u.flush_all();
    const std::string err = ::testing::internal::GetCapturedStderr();
    std::string values;  // the record's four numbers, as the problem line lists them
    // Splits the 40-character period into four I10 fields and strips their leading blanks, so "
    // 2000      2000         0         1" becomes " (2000 2000 0 1" before ")" closes it.
    for (std::size_t at = 0; at < 40; at += 10) {
      std::string f(c.period + at, 10);
      values.append(at == 0 ? " (" : " ").append(f.substr(f.find_first_not_of(' ')));
    }
    const std::string lines = std::string("  Read; Problem in file ctl.dat (unit 15), record 12: stress period 2")
                                  .append(values)
                                  .append(")\n           ")
                                  .append(c.why)
                                  .append("\n");
    EXPECT_TRUE(contains(err, lines)) << err;
    // In the log the specific message is followed at once by the general read-problem block
    // quoting record 12.
    EXPECT_TRUE(contains(s.log(), lines + "   Read; Problem reading file  15\n" +
                                      "           File ctl.dat (unit 15), record 12: \"" + c.period +
                                      "\"\n   Stopped in Read, see *.log\n"))
        << s.log();
  }
}

}  // namespace
}  // namespace varnock
