// The program end to end: a response file, the files it binds, and what the
// run leaves behind (exit status, screen, log, listing, output files).
#include <gtest/gtest.h>

#include "test_util.hpp"

namespace varnock {
namespace {

using testing::lines_of;
using testing::read_file;
using testing::run_binary;
using testing::RunResult;
using testing::TempDir;
using testing::write_file;
namespace fs = std::filesystem;

bool contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

// Every switch off, two stress periods, no table entries.
const char* const kControl =
    "# switches\n"
    "   0    0    0    0    0     0     0     0   1     0     0    1    0     0      0       0   0 0 0 0 0 0\n"
    "# NSP NRFAC\n"
    "         2         0\n"
    "# NRIMA NRIMY\n"
    "         0         0\n"
    "# NCC\n"
    "         0\n"
    "# NIV\n"
    "         0\n"
    "# NCHP\n"
    "         0\n"
    "# stress periods\n"
    "      2000      2000         1         6\n"
    "      2000      2000         7        12\n"
    "# RCHMAX\n"
    "      30.0\n"
    "# structure factors, rim factors, counties, vegetation types: none\n";

// Each test gets its own TempDir as the working directory of the run, so files written by one test
// never reach another; SetUp writes the three inputs that kRsp binds. Across these tests an exit
// status of 0 means success, 1 a stop after a reported problem, and 2 a run-time read error.
class Run : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file("control.dat", kControl);
    // The listing check below expects 2 layers, 20 rows and 30 columns from the first record, and
    // the log check expects 600 active 40-acre cells in layer 1, so every cell of that layer is
    // active.
    write_file("grid.dat", "2 20 30\n0 1320.0\n0 1320.0\n0 1\n0 1\n");
    write_file("mi.dat", "# M&I pumping: wells, years\n0 0\n");
  }
  // Runs the binary with the temp directory as its working directory; `input` is fed to standard
  // input, which matters only when no response-file name is given.
  RunResult run(const std::vector<std::string>& args, const std::string& input = "") {
    return run_binary(VARNOCK_BINARY, args, dir_.path(), input);
  }
  // Reads and tests names relative to the run's directory, where the program writes its outputs.
  std::string file(const std::string& name) { return read_file(dir_.path() / name); }
  bool exists(const std::string& name) { return fs::exists(dir_.path() / name); }

  TempDir dir_;
};

// Binds the three files that every run needs; the leading comment line checks that such lines are
// skipped.
const char* const kRsp =
    "# a comment line\n"
    "Varnock_Control = control.dat\n"
    "Modflow_Grid    = grid.dat\n"
    "M&I_Pumping_Data = mi.dat\n";

TEST_F(Run, CompletesAndWritesEveryFileThatNeedsNoSwitch) {
  write_file("model.rsp", kRsp);
  const RunResult r = run({"model.rsp"});
  // ASSERT, not EXPECT, so the file checks below do not run after a failed run and bury the real
  // cause.
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // Every output named after the run ("model" from model.rsp) plus temp and Varnock.log, which
  // keep fixed names.
  for (const char* f : {"model.log", "model.out", "model.chk", "model.rch", "model.wel", "model.evt", "model.drn",
                        "model.swr", "model.su1", "model.su2", "model.ir1", "model.ir2", "temp", "Varnock.log"})
    EXPECT_TRUE(exists(f)) << f;
  // Files that need a switch are not created with every switch off.
  for (const char* f : {"model.fhb", "model.mnw", "model.ets", "model.drt", "RCHCHK.OUT", "CUAVG.OUT", "MFGRID.OUT"})
    EXPECT_FALSE(exists(f)) << f;

  // The banner goes to standard error, while the progress messages checked below go to standard
  // output.
  EXPECT_EQ(lines_of(r.err)[0], "     VARNOCK");
  EXPECT_EQ(lines_of(r.err)[1], "     VERSION  2.33 Date 2008/12/24");
  const auto screen = lines_of(r.out);
  EXPECT_EQ(screen.front(), " Response file opened   3 model.rsp");
  EXPECT_TRUE(contains(r.out, "\n---- OUTPUT FILES THAT ECHO DATA INPUT FILES WILL NOT BE CREATED\n"));
  EXPECT_TRUE(contains(r.out, "\n  Varnock; Successful completion\n  Output files are as follows:\n"));
  // The run ends through label 1111 and reports it as the second-to-last line.
  EXPECT_EQ(screen[screen.size() - 2], " Goto label 1111 reached (Varnock_kelvo, line 1560)");
  EXPECT_EQ(screen.back(), " End of program reached (label 1111)");

  // Varnock.log is written before the response file is read, so it has a fixed name rather than
  // the run name.
  const auto early = lines_of(file("Varnock.log"));
  ASSERT_GE(early.size(), 9u);
  EXPECT_EQ(early[0], "# ");
  EXPECT_EQ(early[1], "# " + std::string(60, '_'));
  EXPECT_EQ(early[2], "# Varnock     ");
  EXPECT_EQ(early[4], "# Version: 2.33");
  EXPECT_EQ(early[5], "# Last revision date:2008/12/24");
  EXPECT_EQ(early[8], "   Open response file (.rsp)");
  EXPECT_EQ(early[9], " Response file opened successfully  3 model.rsp");

  const std::string log = file("model.log");
  EXPECT_TRUE(contains(log, "\n   ** Getfile; Non-sequential input from *.ctl\n"));
  EXPECT_TRUE(contains(log, "\n    1   15 Varnock_Control                          control.dat" + std::string(245, ' ') + "\n"));
  EXPECT_TRUE(contains(log, "\n    2   10 Modflow_Grid                             grid.dat" + std::string(248, ' ') + "\n"));
  EXPECT_TRUE(contains(log, "\n    3   80 M&I_Pumping_Data                         mi.dat" + std::string(250, ' ') + "\n"));
  EXPECT_TRUE(contains(log, "\n  Getfile; Files successfuly read and opened =     3\n  Recognized file types include:\n"));
  EXPECT_TRUE(contains(log, "\n  Varnock; control data\n    Ievt =   0 where:\n             0=off and 1=on\n"));
  EXPECT_TRUE(contains(log, "\n    Igr  =   1 where:\n"));
  EXPECT_TRUE(contains(log, "\n alloc_pump_max=  0where:\n"));
  EXPECT_TRUE(contains(log, "\n   Varnock; ndm,ndvm, ndm2, ndvm2 0 0\n"));
  // 600 cells of 1320 x 1320 ft = 40 acres each.
  EXPECT_TRUE(contains(log, "\n Read; Total active model area (layer 1) =     24000.0000 acres        37.500 sqmi\n"
                            "       Total active cells (layer 1)      =            600 cells       150.000 sqmi\n"));
  EXPECT_TRUE(contains(log, "\n   Varnock; nfwadj =  111\n"));
  // Both periods of kControl fall in 2000 (months 1-6 and 7-12), so one year is timed.
  EXPECT_TRUE(contains(log, "\n  DatTim2; Time to Process     1 Years of Data:\n"));
  EXPECT_TRUE(contains(log, "    Log:                        Varnock.log\n"));
  EXPECT_FALSE(contains(log, "    Modflow Multi-Node Well:"));
  // Exact contents: the check file stops after the header for unit 15, the control file.
  EXPECT_EQ(file("model.chk"), "\n SUBROUTINE ALLOC\n\n SUBROUTINE READ\n\n  Read; READING DATA GENERAL INPUT FILE (15)\n");

  const auto listing = lines_of(file("model.out"));
  const std::string dashes(50, '-');
  // Only the header portion up to the IBOUND title is expected, since all input arrays are
  // constant and nothing further is echoed with Iprin 0.
  const std::vector<std::string> want{
      "     VARNOCK",
      "     VERSION  2.33 Date 2008/12/24",
      "",
      "---- MODFLOW DRAIN will include springs",
      " and flowing wells only (no Ag drains)",
      " OUTPUT FILES THAT ECHO DATA INPUT FILES WILL NOT BE CREATED",
      "",
      "     NUMBER OF LAYERS  =   2",
      "     NUMBER OF ROWS    =  20",
      "     NUMBER OF COLUMNS =  30",
      "",
      "",  // the dimension report: no dimension is in use
      "",
      "     NUMBER OF STRESS PERIODS                              =   2",
      "",
      "",
      // reals: DELR 30 + DELC 20 + RCHFAC 600; integers: SPTAB 8 + IBOUND 1200 + IRZONE 600
      "             650 ELEMENTS IN  X ARRAY ARE USED OUT OF       160000000",
      "            1808 ELEMENTS IN IX ARRAY ARE USED OUT OF         4200000",
      "               0 ELEMENTS IN CH ARRAY ARE USED OUT OF         2400000",
      "",
      "",
      dashes,
      " DATA READ FROM VARNOCK GENERAL INPUT FILE",
      dashes,
      "",
      "    STRESS PERIOD    BEG. YR.   END YR.    BEG. MONTH    END MONTH",
      "          1            2000      2000           1             6",
      "          2            2000      2000           7            12",
      "",
      "",
      dashes,
      " DATA READ FROM MODFLOW GRID INFORMATION FILE",
      dashes,
      "",
      " COLUMN WIDTH AND ROW HEIGHT",
      "",
      " IBOUND DATA FOR MODEL"};
  // Whole-vector equality, so an added, missing or reordered line anywhere in the listing fails
  // the test.
  EXPECT_EQ(listing, want);
}

// Each case writes the response file under its plain file name and runs with the given argument;
// the log name shows which run name was derived.
TEST_F(Run, OutputNamesComeFromTheResponseFileName) {
  struct Case {
    const char* rsp;
    const char* log;
  };
  // Up to the first period or blank; a name starting with a period gives an empty run name.
  for (const Case c : {Case{"run1", "run1.log"}, Case{"run2.rsp", "run2.log"}, Case{"./run3.rsp", ".log"}}) {
    // "./run3.rsp" is written as "run3.rsp", and the leading "./" still finds it. Its first
    // character is a period, so the run name is empty and the outputs are ".log" and ".out".
    write_file(fs::path(c.rsp).filename().string(), kRsp);
    const RunResult r = run({c.rsp});
    EXPECT_EQ(r.status, 0) << c.rsp << r.out;
    EXPECT_TRUE(exists(c.log)) << c.rsp;
  }
  // Left by the "./run3.rsp" case; run1.chk comes from "run1", which has no period, so the whole
  // argument is the run name.
  EXPECT_TRUE(exists(".out"));
  EXPECT_TRUE(exists("run1.chk"));
}

// With no argument, the response-file name is read from standard input.
TEST_F(Run, NameFromStandardInputWhenNoArgument) {
  write_file("model.rsp", kRsp);
  const RunResult r = run({}, "model.rsp\n");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(exists("model.log"));
}

TEST_F(Run, VersionAndHelpOptions) {
  // -version prints the log header to standard output and binds nothing, so no Response.* outputs
  // may appear.
  RunResult r = run({"-version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(lines_of(r.out)[2], "# Varnock     ");
  EXPECT_FALSE(exists("Response.log"));
  EXPECT_FALSE(exists("Response.out"));

  r = run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(contains(r.out, "Usage: varnock"));
  r = run({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Varnock 2.33 (2008/12/24)\n");

  // -h lists the options on unit 99 and binds from Response.rsp.
  write_file("Response.rsp", kRsp);
  // Removed first so the check below sees only what this -h run writes on unit 99.
  fs::remove(dir_.path() / "fort.99");
  r = run({"-h"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(exists("Response.log"));
  EXPECT_TRUE(contains(file("fort.99"), "  Primary options are:\n  -version   or -v        \n"));
}

TEST_F(Run, MissingResponseFileStops) {
  const RunResult r = run({"nothere.rsp"});
  EXPECT_EQ(r.status, 1);
  // The file name is padded to 72 characters ("nothere.rsp" is 11 characters plus 61 blanks).
  EXPECT_TRUE(contains(r.out, "\n  Response; Problem\n    Cannot open file: nothere.rsp" + std::string(61, ' ') +
                                  "\n    See *.log for more details\n"))
      << r.out;
  // No run name exists yet, so the problem is recorded in Varnock.log, not model.log.
  EXPECT_TRUE(contains(file("Varnock.log"), "Cannot open file: nothere.rsp"));
}

TEST_F(Run, BindingRules) {
  // N/A binds nothing even under an unknown key; a duplicate key binds twice;
  // trailing blanks after a key do not count.
  write_file("model.rsp",
             "Not_A_Key = N/A\n"
             "Varnock_Control = control.dat\n"
             "Modflow_Grid     = grid.dat\n"
             "M&I_Pumping_Data = mi.dat\n"
             "Modflow_Grid = grid.dat\n");
  RunResult r = run({"model.rsp"});
  ASSERT_EQ(r.status, 0) << r.out;
  // Four bindings: the N/A line is neither counted nor rejected as unknown, and the second
  // Modflow_Grid line counts again.
  EXPECT_TRUE(contains(file("model.log"), "successfuly read and opened =     4\n"));

  // A key with nothing after "=" ends the binding: the grid below it stays unbound,
  // so reading its first record meets the end of the file.
  write_file("model.rsp", "Varnock_Control = control.dat\nCU_Data =\nModflow_Grid = grid.dat\n");
  r = run({"model.rsp"});
  // Status 2 comes from reading the unbound grid on unit 10 rather than from the empty key itself;
  // the count of 1 shows that binding stopped at CU_Data.
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_TRUE(contains(r.err, "unit 10")) << r.err;
  EXPECT_TRUE(contains(file("model.log"), "successfuly read and opened =     1\n"));

  // The 35th line is not read.
  std::string rsp;
  // 34 bindings fill the count, so the grid on the 35th line is never bound and the grid read
  // fails with status 2.
  for (int i = 0; i < 34; ++i) rsp += "Varnock_Control = control.dat\n";
  rsp += "Modflow_Grid = grid.dat\n";
  write_file("model.rsp", rsp);
  r = run({"model.rsp"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(contains(file("model.log"), "successfuly read and opened =    34\n"));
}

TEST_F(Run, UnknownKeyStopsAndListsTheKnownOnes) {
  write_file("cu.dat", "");
  // CU_Data is accepted elsewhere in these tests but CU_DATA is rejected here, so key matching
  // depends on case.
  write_file("model.rsp", "Varnock_Control = control.dat\nCU_DATA = cu.dat\n");
  const RunResult r = run({"model.rsp"});
  EXPECT_EQ(r.status, 1);
  // The unknown key is padded to 40 characters (7 + 33), the same key width as the log's table of
  // known types.
  EXPECT_TRUE(contains(r.out, "  Getfile; Problem; \n           File Type not found: CU_DATA" + std::string(33, ' ')));
  EXPECT_EQ(lines_of(r.out).back(), " Stop 1");
  const std::string log = file("model.log");
  EXPECT_TRUE(contains(log, "successfuly read and opened =     1\n"));
  // The known-type table starts with Varnock_Control on unit 15, and entry 34 is Recharge_Zones on
  // unit 113; each key is padded to 40 characters.
  EXPECT_TRUE(contains(log, "\n    1   15 Varnock_Control" + std::string(25, ' ') + "\n"));
  EXPECT_TRUE(contains(log, "\n   34  113 Recharge_Zones" + std::string(26, ' ') + "\n"));
}

TEST_F(Run, UnopenableInputStops) {
  // The name keeps its inner blanks ("no such file.dat"), so everything after "=" is taken as the
  // file name.
  write_file("model.rsp", "Varnock_Control = control.dat\nCU_Data = no such file.dat\n");
  const RunResult r = run({"model.rsp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.out, "           Cannot open file (check spelling in *.rsp)\nno such file.dat"));
  EXPECT_EQ(lines_of(r.out).back(), " Stop 1");
}

TEST_F(Run, LineWithoutEqualsSignStops) {
  // With no "=", the line has no key; the problem is written to model.log, which is therefore open
  // before the bindings are parsed.
  write_file("model.rsp", "Varnock_Control control.dat\n");
  const RunResult r = run({"model.rsp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(file("model.log"), "  GetName (GetFile); Problem file type not found for: "));
}

TEST_F(Run, UnreadableGridRecordIsAReadError) {
  // Only the first record, with a non-numeric row count; the read error is status 2 and quotes the
  // record as read.
  write_file("grid.dat", "2 x 30\n");
  write_file("model.rsp", kRsp);
  const RunResult r = run({"model.rsp"});
  EXPECT_EQ(r.status, 2);
  const std::string want = "  Run-time read error on unit 10, file grid.dat, record 1";
  EXPECT_TRUE(contains(r.err, want)) << r.err;
  EXPECT_TRUE(contains(file("model.log"), want));
  EXPECT_TRUE(contains(r.err, "\"2 x 30\""));
}

TEST_F(Run, UnwritableOutputStopsWithTheProblemMessage) {
  write_file("model.rsp", kRsp);
  // A directory with the output's name makes opening model.rch fail. That gives status 1, yet the
  // screen still ends through label 1111.
  fs::create_directory(dir_.path() / "model.rch");  // a folder where the RCH file must go
  const RunResult r = run({"model.rsp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(file("model.log"), "  Varnock; Problem opening file:\n          model.rch"));
  EXPECT_EQ(lines_of(r.out).back(), " End of program reached (label 1111)");
}

}  // namespace
}  // namespace varnock

namespace varnock {
namespace {

// A control file: the switch record (and any sections the switches call
// for), then `nsp` yearly stress periods and empty tables.
std::string control(const std::string& switches, int nsp = 2) {
  // Room for one record of four 10-wide integers plus a newline.
  char rec[64];
  std::string c = "# switches\n" + switches + "\n";
  // NSP and NRFAC as 10-wide fields, for example nsp 2 gives "         2         0".
  std::snprintf(rec, sizeof rec, "%10d%10d\n", nsp, 0);
  // The remaining counts, NRIMA/NRIMY, NCC, NIV and NCHP, are all zero as in kControl, but without
  // their comment lines. That keeps the record count in CountAndTableProblems at 12.
  c += "# NSP NRFAC\n" + std::string(rec) + "         0         0\n         0\n         0\n         0\n# periods\n";
  for (int p = 0; p < nsp; ++p) {
    // Each period is one whole calendar year: period p runs January to December of 2000 + p, for
    // example p = 1 gives 2001 2001 1 12.
    std::snprintf(rec, sizeof rec, "%10d%10d%10d%10d\n", 2000 + p, 2000 + p, 1, 12);
    c += rec;
  }
  // RCHMAX right-aligned in 10 columns; CountAndTableProblems replaces exactly these 10
  // characters.
  return c + "      30.0\n";
}

TEST_F(Run, SwitchProblemEndsThroughTheCommonEnd) {
  // Without a switch record the run stops before any output file is opened; the absence of
  // model.rch checks that ordering.
  write_file("control.dat", "# nothing but a comment\n");
  write_file("model.rsp", kRsp);
  const RunResult r = run({"model.rsp"});
  EXPECT_EQ(r.status, 1);
  const auto screen = lines_of(r.out);
  ASSERT_GE(screen.size(), 3u);
  EXPECT_EQ(screen[screen.size() - 3], "           are set properly and appropriate data are provided");
  EXPECT_EQ(screen[screen.size() - 2], "  Varnock; Problem see *.log file");
  EXPECT_EQ(screen.back(), " End of program reached (label 1111)");
  EXPECT_TRUE(contains(file("model.log"), "\n  Varnock; Problem see *.log file\n"));
  EXPECT_FALSE(exists("model.rch"));  // files are opened only after the switches
}

TEST_F(Run, CountAndTableProblems) {
  write_file("model.rsp", kRsp);
  // Record 3 (after the switches and "# NSP") holds "    two" where the NSP count is read.
  write_file("control.dat", "0 0 0 0 0 0 0 0 1 0 0 1 0 0 0 0 0 0 0 0 0 0\n# NSP\n    two\n");
  RunResult r = run({"model.rsp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.out, "  Varnock; Problem reading control data\n           Be sure the:\n"));
  EXPECT_TRUE(contains(r.out, " are set properly\n           File control.dat (unit 15), record 3: \"    two\"\n"))
      << r.out;
  EXPECT_EQ(lines_of(r.out).back(), " End of program reached (label 1111)");

  std::string c = control("0 0 0 0 0 0 0 0 1 0 0 1 0 0 0 0 0 0 0 0 0 0");
  // The replacement is also 10 characters wide, so only the trailing "x" makes the value
  // unreadable.
  c.replace(c.find("      30.0"), 10, "     30.0x");
  write_file("control.dat", c);
  r = run({"model.rsp"});
  EXPECT_EQ(r.status, 1);
  // The maximum recharge is record 12, after a comment, the switches, a
  // comment, five counts, a comment and two periods.
  EXPECT_TRUE(contains(r.err, "\n   Read; Problem reading file  15\n"
                              "           File control.dat (unit 15), record 12: \"     30.0x\"\n"
                              "   Stopped in Read, see *.log\n"))
      << r.err;
}

TEST_F(Run, ModflowTwoThousandAndMultiNodeWells) {
  // Im2K = 1, MNWflag = 1 and two boundary-flux regions.
  write_file("control.dat", control("0 0 0 0 0 0 0 2 1 0 0 1 1 0 0 0 1 0 0 0 0 0\n# approach\n0\n# regions\n"
                                    "   1 North         10.0       0.0       0.0       0.0       0.0\n"
                                    "   2 South         20.0       0.0       0.0       0.0       0.0"));
  // The boundary cells: one per direction.
  write_file("flux.dat",
             "# cells\n2 0\n# unused\n0\n"
             "         1         1         5     4400.     1000.North\n"
             "         1        20         5     4400.     1000.South\n");
  // The flux data is bound only here; without it the FHB output would have no cells.
  write_file("model.rsp", std::string(kRsp) + "Constant_Boundary_Data = flux.dat\n");
  const RunResult r = run({"model.rsp"});
  ASSERT_EQ(r.status, 0) << r.out;
  // With these switches the ETS and DRT files replace EVT and DRN, and the MNW file is opened but
  // left empty.
  for (const char* f : {"model.ets", "model.drt", "model.fhb", "model.mnw"}) EXPECT_TRUE(exists(f)) << f;
  for (const char* f : {"model.evt", "model.drn"}) EXPECT_FALSE(exists(f)) << f;
  EXPECT_EQ(file("model.mnw"), "");
  EXPECT_TRUE(contains(r.out, "    Modflow evaporation:        *.evt or for Mod2k *.ets\n"
                              "    Modflow Multi-Node Well:    *.mnw\n    Modflow well:               *.wel\n"));
  const std::string fhb =
      " Fixed Head Boundary file (*.fhb) will include Constant Boundary Flux data using approach     0\n"
      "   where 0=distribute porportional to cells\n   and   1=distribute porportional to Conductance\n";
  EXPECT_TRUE(contains(file("model.out"), fhb));
  EXPECT_TRUE(contains(file("model.log"), fhb));
  EXPECT_TRUE(contains(file("model.out"), " MODFLOW MNW FILE WILL BE CREATED\n"));
  EXPECT_TRUE(contains(r.out, "---- MODFLOW MNW FILE WILL BE CREATED\n"));
}

TEST_F(Run, EchoFilesFollowIprin) {
  write_file("model.rsp", kRsp);
  // Sixth switch (Iprin) = 1: echo files such as MFGRID.OUT are created and nothing reaches unit
  // 11's default file.
  write_file("control.dat", control("0 0 0 0 0 1 0 0 1 0 0 1 0 0 0 0 0 0 0 0 0 0"));
  RunResult r = run({"model.rsp"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(exists("MFGRID.OUT"));
  EXPECT_TRUE(contains(file("MFGRID.OUT"), "\n     WIDTH OF COLUMNS\n     COLUMN NO.   WIDTH\n"));
  EXPECT_TRUE(contains(r.out, "\n\n---- OUTPUT FILES THAT ECHO DATA INPUT FILES WILL BE CREATED\n"));
  EXPECT_FALSE(exists("fort.11"));

  // Iprin = 2: the echo files are not opened; what is echoed lands in fort.11.
  fs::remove(dir_.path() / "MFGRID.OUT");
  write_file("control.dat", control("0 0 0 0 0 2 0 0 1 0 0 1 0 0 0 0 0 0 0 0 0 0"));
  r = run({"model.rsp"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(exists("MFGRID.OUT"));
  EXPECT_TRUE(contains(file("fort.11"), "     WIDTH OF COLUMNS"));
}

TEST_F(Run, TimingCountsWholeYearsOfStressPeriods) {
  write_file("model.rsp", kRsp);
  // Every period is a full year, yet 25 periods are expected to give 2 years and 6 periods 1, so
  // the count is not the number of years the periods span.
  for (const auto& [nsp, years] : {std::pair{25, 2}, std::pair{6, 1}}) {
    write_file("control.dat", control("0 0 0 0 0 0 0 0 1 0 0 1 0 0 0 0 0 0 0 0 0 0", nsp));
    const RunResult r = run({"model.rsp"});
    ASSERT_EQ(r.status, 0) << r.out;
    char want[64];
    // %5d matches the log's field width, as in "Time to Process     1 Years" above.
    std::snprintf(want, sizeof want, "  DatTim2; Time to Process %5d Years of Data:", years);
    EXPECT_TRUE(contains(file("model.log"), want)) << nsp;
  }
}

TEST_F(Run, MissingMunicipalPumpingFileIsAReadError) {
  // The M&I pumping header is read in every run.
  write_file("model.rsp", "Varnock_Control = control.dat\nModflow_Grid = grid.dat\n");
  const RunResult r = run({"model.rsp"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(contains(r.err, "unit 80")) << r.err;
}

}  // namespace
}  // namespace varnock
