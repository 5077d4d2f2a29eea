// Generated models across the switch combinations the program implements:
// each run must complete and leave the files and lines its switches call for.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "test_util.hpp"

namespace varnock {
namespace {

using testing::read_file;
using testing::run_binary;
using testing::RunResult;
using testing::TempDir;
namespace fs = std::filesystem;

// An empty needle always matches.
bool contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

// What a case's well file must be.
enum class Wel { unchecked, empty, built };

// One switch combination. The generator gets options after "--out model", and the run is checked
// against each list. Cases are aggregate-initialised in field order, so the trailing fields log,
// wel, ets and drn can be omitted, and then those files go unchecked.
struct MatrixCase {
  const char* name;
  std::vector<std::string> options;  // varnock-synth options
  std::vector<const char*> present;  // files the run must leave
  std::vector<const char*> absent;   // files it must not
  std::vector<const char*> listing;  // lines the listing must hold
  std::vector<const char*> no_listing;
  std::vector<const char*> log = {};  // lines the log must hold
  // unchecked skips the well file. empty requires model.wel to exist with zero bytes. built runs
  // check_wel on it.
  Wel wel = Wel::unchecked;
  bool ets = false;  // check the layout of the ETS1 file
  // Uses the same three states: empty requires a zero-byte file and built runs check_drn. --im2k
  // picks model.drt or model.drn.
  Wel drn = Wel::unchecked;  // what the drain file must be
};

// A well file assembled over nsp stress periods: "(200I10)" MXACTW and IWELCB
// (40 for MODFLOW 1998, 0 for 2000); per stress period its count line
// "(I10,20X,'STRESS PERIOD ',I5)" and that many records "(3I10,F10.2,1X,A8,I5)"
// (F15.2 for 2000) numbered 1, 2, ...; MXACTW is the largest count. Within a
// stress period the agricultural cells come first, then M&I pumping, M&I
// injection and (MODFLOW 1998 only) boundary-flux records. Agricultural and
// M&I records must both occur: the run exercised pumping.
void check_wel(const std::string& text, std::int32_t nsp, bool mf2000, const std::string& name) {
  // The trace puts the case name on every failure below. An ASSERT here returns only from this
  // helper, not from the test.
  SCOPED_TRACE(name);
  const std::vector<std::string> wel = testing::lines_of(text);
  ASSERT_FALSE(wel.empty());
  // The first record is two I10 fields, MXACTW and IWELCB, so exactly 20 characters.
  ASSERT_EQ(wel[0].size(), 20u) << wel[0];
  const int mxactw = std::stoi(wel[0].substr(0, 10)), iwelcb = std::stoi(wel[0].substr(10, 10));
  EXPECT_EQ(iwelcb, mf2000 ? 0 : 40);
  // 3I10 + F10.2 + 1X + A8 + I5 = 30 + 10 + 1 + 8 + 5 = 54 characters. With F15.2 for MODFLOW 2000
  // it is 59.
  const std::size_t width = mf2000 ? 59 : 54;
  // at points at the current stress period's count line and moves past that line and its records
  // after each period.
  std::size_t at = 1;
  int largest = 0, ag = 0, mi = 0;
  const std::vector<std::string> labels = {"Ag_Pump ", "M&I_Pump", "M&I_Rech", "Con_Flux"};
  for (std::int32_t isp = 1; isp <= nsp; ++isp) {
    ASSERT_LT(at, wel.size()) << "the file ends before stress period " << isp;
    const std::string& head = wel[at];
    // I10 + 20X + 'STRESS PERIOD ' + I5 = 10 + 20 + 14 + 5 = 49. substr(10, 34) is the blanks and
    // literal, and substr(44) is the period number.
    ASSERT_EQ(head.size(), 49u) << head;
    ASSERT_EQ(head.substr(10, 34), std::string(20, ' ') + "STRESS PERIOD ") << head;
    EXPECT_EQ(std::stoi(head.substr(44)), isp) << head;
    const int count = std::stoi(head.substr(0, 10));
    largest = std::max(largest, count);
    // Label indexes may only stay equal or rise, which enforces Ag_Pump, then M&I_Pump, M&I_Rech
    // and Con_Flux.
    std::size_t group = 0;  // the label of the previous record, as an index in labels
    for (int k = 1; k <= count; ++k) {
      ASSERT_LT(at + static_cast<std::size_t>(k), wel.size()) << "stress period " << isp << " ends early";
      const std::string& r = wel[at + static_cast<std::size_t>(k)];
      ASSERT_EQ(r.size(), width) << r;
      // The closing I5 field must number the records 1, 2, ... within each stress period.
      EXPECT_EQ(std::stoi(r.substr(width - 5)), k) << r;
      // The A8 label sits 13 columns before the end: columns 41 to 48 of a 54-character record and
      // 46 to 53 of a 59-character one. An unknown label gives index 4, which the next line
      // rejects. Con_Flux, index 3, is rejected for MODFLOW 2000.
      const auto g = static_cast<std::size_t>(
          std::find(labels.begin(), labels.end(), r.substr(width - 13, 8)) - labels.begin());
      ASSERT_LT(g, mf2000 ? 3u : 4u) << "label of " << r;
      EXPECT_GE(g, group) << "out of order: " << r;
      group = g;
      if (g == 0) ++ag;
      if (g == 1 || g == 2) ++mi;
      // No field may hold '*', the fill of a fixed-width field that could not fit its value.
      EXPECT_EQ(r.find('*'), std::string::npos) << r;
    }
    at += static_cast<std::size_t>(count) + 1;
  }
  // at must land exactly on the end, so lines after the last stress period fail.
  EXPECT_EQ(at, wel.size()) << "records after the last stress period";
  // MXACTW must be the largest per-period count: counts of 120, 135 and 128 require 135.
  EXPECT_EQ(mxactw, largest);
  EXPECT_GT(ag, 0);
  EXPECT_GT(mi, 0);
}

// The value after option `name` in a case's options, or `fallback`.
std::string option(const std::vector<std::string>& options, const std::string& name, const std::string& fallback) {
  // Takes the first occurrence of name. A missing name, or one that ends the list, gives fallback.
  // {"--im2k", "1"} with "--im2k" gives "1".
  const auto it = std::find(options.begin(), options.end(), name);
  return it != options.end() && it + 1 != options.end() ? *(it + 1) : fallback;
}

// An ETS1 file of a generated model (20 rows of 30 columns) with functions of
// npts points, over nsp stress periods. Stress period 1: the header with the
// segment count npts - 1, the flags of the first stress period, then the land
// surface, the maximum rates and the extinction depths; every later one: its
// flags and the maximum rates. Each stress period ends with a depth-proportion
// and a rate-proportion array per intermediate point. An array is its control
// record and 20 rows: 5 lines of 7 + 7 + 7 + 7 + 2 values in "(7F11.x)" for
// MODFLOW 1998, one line of 30 "F16.10" values for MODFLOW 2000.
void check_ets(const std::string& text, std::int32_t nsp, std::int32_t npts, bool mf2000, const std::string& name) {
  SCOPED_TRACE(name);
  constexpr std::size_t kRows = 20, kCols = 30;
  const std::vector<std::string> ets = testing::lines_of(text);
  std::size_t at = 0;
  // Compares the next record exactly and advances. A failed ASSERT leaves only the lambda, so at
  // stays at the end and later calls fail there instead of indexing past the vector.
  auto expect_line = [&](const std::string& want) {
    ASSERT_LT(at, ets.size()) << "the file ends before: " << want;
    EXPECT_EQ(ets[at], want);
    ++at;
  };
  // v right-justified in w columns.
  auto in = [](std::int32_t v, std::size_t w) {
    const std::string t = std::to_string(v);
    return std::string(w > t.size() ? w - t.size() : 0, ' ').append(t);
  };
  auto i3 = [&](std::int32_t v) { return in(v, 3); };
  // An array's rows; `lo` and `hi` bound every value.
  auto rows = [&](double lo, double hi) {
    // MODFLOW 1998 spends 5 lines per row (7 + 7 + 7 + 7 + 2 values of 11 characters), 100 lines
    // per array. MODFLOW 2000 has 20 lines of 30 x 16 = 480 characters.
    const std::size_t lines = mf2000 ? kRows : kRows * 5, width = mf2000 ? 16 : 11;
    for (std::size_t n = 0; n < lines; ++n, ++at) {
      ASSERT_LT(at, ets.size()) << "the file ends inside an array";
      const std::string& r = ets[at];
      const std::size_t values = mf2000 ? kCols : (n % 5 == 4 ? 2 : 7);
      ASSERT_EQ(r.size(), values * width) << r;
      for (std::size_t v = 0; v < values; ++v) {
        const std::string field = r.substr(v * width, width);
        // Each field must begin with a blank and parse into [lo, hi].
        EXPECT_EQ(field[0], ' ') << r;
        const double x = std::stod(field);
        EXPECT_TRUE(x >= lo && x <= hi) << field;
      }
    }
  };
  // Control-record heads: fixed serves SURF ELEV and EXT. DEPTH, and with eight more blanks the
  // PXDP and PETM arrays. The MODFLOW 1998 MAX ET line uses its own spacing, written out in full
  // below.
  const std::string fixed = "        19       1.0            (7f11.0)         2";
  const std::string free = "INTERNAL     1.0      (FREE)       2        ";
  for (std::int32_t isp = 1; isp <= nsp; ++isp) {
    if (isp == 1) {
      // The segment count npts - 1 ends the header in 5 columns (MODFLOW 2000) or 10 (1998). npts
      // 5 writes 4.
      expect_line(mf2000 ? "    1    0    0" + in(npts - 1, 5) : "         1        40         0" + in(npts - 1, 10));
      expect_line(mf2000 ? "    1    1    1    0    1" : "         1         1         1        -1         1");
      expect_line(mf2000 ? free + " SURF ELEV" : fixed + "               SURF ELEV");
      rows(0.0, 10000.0);
    } else {
      // Later periods carry a different flag record and, below, only the maximum rates and
      // proportion arrays.
      expect_line(mf2000 ? "   -1    1   -1   -1    1" : "        -1         1        -1        -1         1");
    }
    expect_line(mf2000 ? free + " MAX ET STR PER " + i3(isp)
                       : "        19       1.0      (7f11.0)         2         MAX ET STR PER " + i3(isp));
    rows(0.0, 1.0);
    if (isp == 1) {
      expect_line(mf2000 ? free + " EXT. DEPTH" : fixed + "               EXT. DEPTH");
      rows(0.0, 100.0);
    }
    // npts - 2 intermediate points, each with two arrays: npts 5 gives six arrays per period,
    // while npts 2 or less gives none.
    for (std::int32_t p = 1; p <= npts - 2; ++p) {
      const std::string seg = in(p, 2);
      expect_line((mf2000 ? free : fixed + "        ") + " PXDP ARRAY " + seg + " STR PER " + i3(isp));
      rows(0.0, 1.0);
      expect_line((mf2000 ? free : fixed + "        ") + " PETM ARRAY " + seg + " STR PER " + i3(isp));
      rows(0.0, 1.0);
    }
  }
  // Records after the last expected array fail here.
  EXPECT_EQ(at, ets.size()) << "records after the last stress period";
}

// A drain file over nsp stress periods: the header with the largest count NH
// ("(3I10)" NH, 40, 24 for MODFLOW 1998; NH, 0, 0, 0, RETURNFLOW, NOPRINT for
// the MODFLOW-2000 drain-with-return-flow form), stress period 1's count and
// that many records (spring drains first, then flowing-well drains; the
// MODFLOW-2000 records labelled and numbered 1, 2, ...), then one reuse
// record per later stress period. Both kinds of drain must occur.
void check_drn(const std::string& text, std::int32_t nsp, bool mf2000, const std::string& name) {
  SCOPED_TRACE(name);
  const std::vector<std::string> drn = testing::lines_of(text);
  ASSERT_GE(drn.size(), 2u);
  const std::string& head = drn[0];
  // MODFLOW 1998 is 3I10, 30 characters. MODFLOW 2000 is I10 plus the 28-character " 0 0 0
  // RETURNFLOW  NOPRINT  ", 38 in all.
  ASSERT_EQ(head.size(), mf2000 ? 38u : 30u) << head;
  const int nh = std::stoi(head.substr(0, 10));
  EXPECT_EQ(head.substr(10), mf2000 ? " 0 0 0 RETURNFLOW  NOPRINT  " : "        40        24");
  // Stress period 1's count must lie in 1 to NH, and its records must all be present.
  const int count = std::stoi(drn[1]);
  EXPECT_GT(count, 0);
  EXPECT_LE(count, nh);
  ASSERT_GE(drn.size(), 2u + static_cast<std::size_t>(count));
  int springs = 0, wells = 0;
  for (int k = 1; k <= count; ++k) {
    const std::string& r = drn[1 + static_cast<std::size_t>(k)];
    ASSERT_EQ(r.size(), mf2000 ? 108u : 60u) << r;
    EXPECT_EQ(r.find('*'), std::string::npos) << r;
    bool spring = false;
    if (mf2000) {
      // In MODFLOW 2000 records the 12-character label occupies columns 91 to 102 and the record
      // number starts at 103. Columns 50 to 79 hold the return cell.
      const std::string label = r.substr(91, 12);
      ASSERT_TRUE(label == "Spring      " || label == "FlowingWell ") << r;
      spring = label == "Spring      ";
      EXPECT_EQ(std::stoi(r.substr(103)), k) << r;
      // A spring returns nothing to its own cell; a flowing well returns its share to layer 1.
      EXPECT_EQ(r.substr(50, 30), spring ? r.substr(0, 30) : "         1" + r.substr(10, 20)) << r;
    } else {
      // In MODFLOW 1998 the value from column 50 decides: -0.9 or less counts as a spring.
      spring = std::stod(r.substr(50)) <= -0.9;
    }
    if (spring) {
      // A spring after any flowing-well drain fails, since every spring must come first.
      EXPECT_EQ(wells, 0) << "a spring drain after a flowing-well drain: " << r;
      ++springs;
    } else {
      ++wells;
    }
  }
  EXPECT_GT(springs, 0);
  EXPECT_GT(wells, 0);
  std::size_t at = 2 + static_cast<std::size_t>(count);
  const std::string n = std::to_string(nh);
  // MODFLOW 2000 adds NH right-justified in 10 columns: NH 37 gives "        -1        37".
  const std::string reuse = mf2000 ? std::string("        -1").append(10 - n.size(), ' ').append(n) : "        -1";
  // One reuse record per period from the second on, so nsp 1 expects none.
  for (std::int32_t isp = 2; isp <= nsp; ++isp, ++at) {
    ASSERT_LT(at, drn.size()) << "the file ends before stress period " << isp;
    EXPECT_EQ(drn[at], reuse);
  }
  EXPECT_EQ(at, drn.size()) << "records after the last stress period";
}

// The number of stress periods the listing reports.
std::int32_t stress_periods(const std::string& listing) {
  // Reads the integer in the 12 characters after the key. -1 means the key or a number is missing,
  // which callers reject by asserting a positive count.
  const std::string key = "     NUMBER OF STRESS PERIODS                              =";
  const std::size_t at = listing.find(key);
  if (at == std::string::npos) return -1;
  std::istringstream in(listing.substr(at + key.size(), 12));
  std::int32_t n = -1;
  in >> n;
  return n;
}

// The echo files of detailed printout with every switch on.
const std::vector<const char*> kEchoFiles = {"MFGRID.OUT", "HYCN.OUT",    "FLWELLS.OUT", "ETVEG.OUT",
                                             "CUDATA.OUT", "CANALS.OUT",  "IRRLAND.OUT", "RIMAREA.OUT",
                                             "GISPRCH.OUT", "PRCPRCH.OUT", "RIMFLOW.OUT", "IRRWELLS.OUT",
                                             "MUIN.OUT",   "CROP.OUT"};

// a is taken by value and returned with b's entries appended, so nested calls build one list
// without touching their arguments.
std::vector<const char*> with(std::vector<const char*> a, const std::vector<const char*>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class Matrix : public ::testing::TestWithParam<MatrixCase> {};

// Generates the case's model, runs the program on it, then checks files present and absent,
// listing and log lines, and the well, drain and ET files the case asks for.
TEST_P(Matrix, RunCompletesWithTheFilesItsSwitchesCallFor) {
  const MatrixCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> args{"--out", "model"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const RunResult gen = run_binary(VARNOCK_SYNTH, args, dir.path());
  ASSERT_EQ(gen.status, 0) << gen.err;
  const fs::path model = dir.path() / "model";
  const RunResult r = run_binary(VARNOCK_BINARY, {"model.rsp"}, model);
  // On failure the message carries the last 3000 characters of standard output and all of standard
  // error.
  ASSERT_EQ(r.status, 0) << c.name << "\n" << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0) << r.err;
  // The completion message must stand on a line of its own.
  EXPECT_TRUE(contains(r.out, "\n  Varnock; Successful completion\n")) << c.name;
  for (const char* f : c.present) EXPECT_TRUE(fs::exists(model / f)) << c.name << ": " << f;
  for (const char* f : c.absent) EXPECT_FALSE(fs::exists(model / f)) << c.name << ": " << f;
  const std::string listing = read_file(model / "model.out");
  for (const char* l : c.listing) EXPECT_TRUE(contains(listing, l)) << c.name << ": " << l;
  for (const char* l : c.no_listing) EXPECT_FALSE(contains(listing, l)) << c.name << ": " << l;
  const std::string log = read_file(model / "model.log");
  for (const char* l : c.log) EXPECT_TRUE(contains(log, l)) << c.name << ": " << l;
  if (c.wel == Wel::empty) {
    EXPECT_TRUE(fs::exists(model / "model.wel")) << c.name;
    EXPECT_EQ(fs::file_size(model / "model.wel"), 0u) << c.name;
  } else if (c.wel == Wel::built) {
    // The well check treats the run as MODFLOW 2000 only when "--im2k" is followed by exactly "1".
    // The drain and ET checks use option, where any value but "0" counts.
    const bool mf2000 = std::find(c.options.begin(), c.options.end(), "--im2k") != c.options.end() &&
                        *(std::find(c.options.begin(), c.options.end(), "--im2k") + 1) == "1";
    // The period count comes from the run's own listing, so the checks follow what the run
    // reports.
    const std::int32_t nsp = stress_periods(listing);
    ASSERT_GT(nsp, 0) << c.name;
    check_wel(read_file(model / "model.wel"), nsp, mf2000, c.name);
  }
  if (c.drn != Wel::unchecked) {
    const bool mf2000 = option(c.options, "--im2k", "0") != "0";
    const fs::path file = model / (mf2000 ? "model.drt" : "model.drn");
    ASSERT_TRUE(fs::exists(file)) << c.name;
    if (c.drn == Wel::empty) {
      EXPECT_EQ(fs::file_size(file), 0u) << c.name;
    } else {
      const std::int32_t nsp = stress_periods(listing);
      ASSERT_GT(nsp, 0) << c.name;
      check_drn(read_file(file), nsp, mf2000, c.name);
    }
  }
  if (c.ets) {
    const bool mf2000 = option(c.options, "--im2k", "0") != "0";
    // ET data is present unless --ievt is given as something other than "1" and --isir as "0".
    // With no options, both default on and npts is --et-points or 5. "--ievt 0 --isir 0" gives
    // npts 0.
    const bool et_data = option(c.options, "--ievt", "1") == "1" || option(c.options, "--isir", "1") != "0";
    const std::int32_t npts = et_data ? std::stoi(option(c.options, "--et-points", "5")) : 0;
    const std::int32_t nsp = stress_periods(listing);
    ASSERT_GT(nsp, 0) << c.name;
    // MODFLOW 2000 writes model.ets and MODFLOW 1998 model.evt.
    check_ets(read_file(model / (mf2000 ? "model.ets" : "model.evt")), nsp, npts, mf2000, c.name);
  }
}

// Every output the all-switches case must leave. That case adds the echo files and three more.
const char* const kAllBuilt[] = {"model.rch", "model.wel", "model.swr", "model.su1", "model.ir1", "model.su2",
                                 "model.ir2", "model.chk", "model.log", "temp",      "CUAVG.OUT", "MIAVG.OUT",
                                 "RCHCHK.OUT", "RARRAY.OUT", "IRMAVG.OUT"};

// Each case lists, in field order: options, files present, files absent, listing lines, lines the
// listing must lack, log lines, then the well, ETS and drain checks. Case names are case0, case1,
// ... by index.
INSTANTIATE_TEST_SUITE_P(
    Switches, Matrix,
    ::testing::Values(
        MatrixCase{"every switch on, MODFLOW 1998, monthly",
                   {},
                   with({"model.evt", "model.drn", "zor_wel_debug.out"},
                        with(std::vector<const char*>(std::begin(kAllBuilt), std::end(kAllBuilt)), kEchoFiles)),
                   {"model.ets", "model.drt", "model.fhb", "model.mnw"},
                   {" MODFLOW RCH1 RECHARGE FILE WILL BE CREATED", " MODFLOW WEL1 WELL FILE WILL BE CREATED",
                    " MODFLOW ETS1 FILE WITH NATURAL SUB-IRRIGATION WILL BE CREATED",
                    "---- MODFLOW DRAIN will include ag drains, springs",
                    " OUTPUT FILES THAT ECHO DATA INPUT FILES WILL BE CREATED",
                    "     NUMBER OF STRESS PERIODS                              =  24",
                    "     NO. OF STRUCTURES FROM CU DATA (NDC)                  =   12",
                    " DATA READ FROM HYDRAULIC CONDUCTIVITY DATA FILE", " CONSUMPTIVE USE DATA",
                    " CANAL LENGTH DATA", " IRRIGATED LAND DATA", " RIM INFLOW DATA", " RIM INFLOW AREA DATA",
                    " WELL DATA", " MUNICIPAL AND INDUSTRIAL PUMPING AND INJECTION DATA",
                    " EVAPOTRANSPIRATION VEGETATION ZONE DATA", " SUB-IRRIGATED CROP DATA #     1",
                    " PRECIPITATION RECHARGE Via County Huc"},
                   {" MODFLOW MNW FILE"},
                   {"  Read; Reading CU Data (30)", "  ChkTime; Cu_Data", "  ChkTime; Rim_Inflow",
                    "  Read; Reading Boundary Flux Data", "   Read; # of Boundary cells used = ",
                    "  Read; Total SW Returns in year ", "  ChkTime; M&I_Pumping", "  ChkTime; M&I_Recharge",
                    " Read; Total ET area Active (1998)", "  ChkTime; CountyHucPpt_Non",
                    " Pump; Average Annual Agricultural Pumping Summary for    2 years",
                    " Pump; Average Annual M&I Pumping Summary for    2 years",
                    "Etsub2; Maximum ET rate (af/yr) Sub(0)=native, Sub(1)=subirrigation #1... ", " MaxET af/yr"},
                   Wel::built,
                   true,
                   Wel::built},
        MatrixCase{"returns not split, canal weights as read",
                   {"--iswgw", "0", "--iwegc", "0"},
                   {"model.swr", "CUDATA.OUT", "CANALS.OUT"},
                   {},
                   {" CONSUMPTIVE USE DATA"},
                   {},
                   {"  Read; Total SW Returns in year "}},
        MatrixCase{"returns areas parsed but not split",
                   {"--iswgw", "2"},
                   {"model.swr"},
                   {},
                   {" CONSUMPTIVE USE DATA"},
                   {}},
        MatrixCase{"boundary-flux regions read but turned off",
                   {"--ibflx", "-2"},
                   {"model.wel"},
                   {},
                   {},
                   {"Boundary Flux data using approach"},
                   {" Varnock; Constant Flux data (af/yr) by Layer and Direction"}},
        MatrixCase{"kriged precipitation with sand dunes",
                   {"--ippt", "2", "--isand", "1"},
                   {"model.rch"},
                   {},
                   {" COUNTY/HUC/VEG CODE GIS DATA FOR PRECIPITATION RECHARGE"},
                   {" PRECIPITATION RECHARGE Via County Huc"},
                   {" Reading Krigged PPt Data (103)", "  ChkTime; pptKrigged_Data", " Read; Special ppt cells read = "}},
        MatrixCase{"prepared kriged precipitation",
                   {"--ippt", "4"},
                   {"model.rch", "fort.163"},
                   {},
                   {},
                   {" COUNTY/HUC/VEG CODE GIS DATA FOR PRECIPITATION RECHARGE"},
                   {"/Pluvix used for precipitation-based recharge. Reading in POR data"}},
        MatrixCase{"orographic precipitation with surface-water returns",
                   {"--ippt", "3", "--isw2gw", "1"},
                   {"model.rch"},
                   {},
                   {},
                   {},
                   {"    GetStateM; Successfuly read ", "  ChkTime; SwReturn to GW", "  ChkTime; Ppt_Orographic"}},
        MatrixCase{"MODFLOW 2000 with multi-node wells",
                   {"--im2k", "1", "--mnwflag", "1"},
                   {"model.ets", "model.drt", "model.fhb", "model.mnw"},
                   {"model.evt", "model.drn"},
                   {" MODFLOW MNW FILE WILL BE CREATED",
                    " Fixed Head Boundary file (*.fhb) will include Constant Boundary Flux data"},
                   {},
                   {},
                   Wel::built,
                   true,
                   Wel::built},
        MatrixCase{"ET functions of 2 points, two sub-irrigated crops, MODFLOW 2000",
                   {"--et-points", "2", "--isir", "2", "--im2k", "1"},
                   {"model.ets", "model.su1", "model.ir1", "model.su2", "model.ir2", "IRMAVG.OUT"},
                   {"model.evt"},
                   {" SUB-IRRIGATED CROP DATA #     2", " POTENTIAL ET ON SUB-IRRIGATED CROP LANDS"},
                   {},
                   {},
                   Wel::unchecked,
                   true},
        MatrixCase{"ET functions of 3 points, MODFLOW 1998",
                   {"--et-points", "3"},
                   {"model.evt", "model.su1", "model.ir1"},
                   {"model.ets"},
                   {"     NO. OF POINTS FOR ET FUNCTIONS (NPTS)                 =    3"},
                   {},
                   {},
                   Wel::unchecked,
                   true},
        MatrixCase{"springs and flowing wells only, MODFLOW 1998",
                   {"--iflw", "2"},
                   {"model.drn", "HYCN.OUT", "FLWELLS.OUT"},
                   {"model.drt"},
                   {"---- MODFLOW DRAIN will include springs\n and flowing wells only (no Ag drains)"},
                   {},
                   {" Varnock - Flwell; Spring data provided"},
                   Wel::unchecked,
                   false,
                   Wel::built},
        MatrixCase{"springs and flowing wells only, MODFLOW 2000",
                   {"--iflw", "2", "--im2k", "1"},
                   {"model.drt"},
                   {"model.drn"},
                   {},
                   {},
                   {},
                   Wel::unchecked,
                   false,
                   Wel::built},
        MatrixCase{"no flowing wells, MODFLOW 2000",
                   {"--iflw", "0", "--im2k", "1"},
                   {"model.drt"},
                   {"model.drn", "HYCN.OUT", "FLWELLS.OUT"},
                   {"---- MODFLOW DRAIN will include springs"},
                   {" DATA READ FROM HYDRAULIC CONDUCTIVITY DATA FILE"},
                   {},
                   Wel::unchecked,
                   false,
                   Wel::empty},
        MatrixCase{"pumping without recharge",
                   {"--irch", "0"},
                   {"CUAVG.OUT", "MIAVG.OUT", "model.wel"},
                   {"RARRAY.OUT", "RCHCHK.OUT"},
                   {" MODFLOW WEL1 WELL FILE WILL BE CREATED"},
                   {" MODFLOW RCH1 RECHARGE FILE"},
                   {},
                   Wel::built},
        MatrixCase{"native ET only, MODFLOW 2000",
                   {"--isir", "0", "--im2k", "1"},
                   {"model.ets"},
                   {"IRMAVG.OUT", "CROP.OUT"},
                   {" MODFLOW ETS1 EVAPOTRANSPIRATION FILE WILL BE CREATED"},
                   {" POTENTIAL ET ON SUB-IRRIGATED CROP"},
                   {"Etsub2; Maximum ET rate (af/yr) "},
                   Wel::unchecked,
                   true},
        MatrixCase{"sprinkler allocation, MODFLOW 1998",
                   {"--ipmp", "2"},
                   {"model.wel", "temp", "MIAVG.OUT"},
                   {},
                   {"     AGRICULTURAL PUMPING WELLS\n     STRESS PERIOD    LAYER   NO. WELLS   CU. FEET PER DAY   "
                    "ACRE-FT/YR\n"},
                   {"                       LAYER    NO. WELLS  CU. FEET PER DAY"},
                   {},
                   Wel::built},
        MatrixCase{"sprinkler allocation, MODFLOW 2000",
                   {"--ipmp", "2", "--im2k", "1"},
                   {"model.wel", "model.fhb"},
                   {},
                   {"     AGRICULTURAL PUMPING WELLS\n     STRESS PERIOD    LAYER"},
                   {},
                   {},
                   Wel::built},
        MatrixCase{"pumping limited to well capacity",
                   {"--alloc-pump-max", "1"},
                   {"model.wel"},
                   {},
                   {"     AGRICULTURAL PUMPING WELLS\n                       LAYER    NO. WELLS  CU. FEET PER DAY   "
                    "ACRE-FT/MON    STR PER\n"},
                   {},
                   {" Pump; Average Annual Agricultural Pumping Summary for    2 years"},
                   Wel::built},
        MatrixCase{"pumping limited to well capacity, sprinkler allocation",
                   {"--alloc-pump-max", "1", "--ipmp", "2"},
                   {"model.wel"},
                   {},
                   {},
                   {},
                   {},
                   Wel::built},
        MatrixCase{"pumping off, every other switch on",
                   {"--ipmp", "0"},
                   {"model.wel", "model.rch"},
                   {"MIAVG.OUT", "IRRWELLS.OUT", "zor_wel_debug.out"},
                   {},
                   {" AGRICULTURAL PUMPING WELLS", " MUNICIPAL AND INDUSTRIAL PUMPING AND RECHARGE",
                    "  Bflux; Constant Boundary Flux"},
                   {"  Varnock; Warning boundary flux (Ibflx > 0) needs pumping (Ipmp > 0):"},
                   Wel::empty},
        MatrixCase{"boundary flux by conductance, MODFLOW 1998",
                   {},
                   {"model.wel"},
                   {"model.fhb"},
                   {"  Bflux; Constant Boundary Flux af/mo"},
                   {},
                   {"  Bflux; Conductance by layer & direction", "  Bflux; # of nonzero constant flux boundaries"},
                   Wel::built},
        MatrixCase{"boundary flux in equal shares, MODFLOW 1998",
                   {"--ibfdist", "0"},
                   {"model.wel"},
                   {"model.fhb"},
                   {"  Bflux; Constant Boundary Flux af/mo"},
                   {},
                   {"  Bflux; Number of Cells by layer & direction"},
                   Wel::built},
        MatrixCase{"boundary flux in equal shares, MODFLOW 2000",
                   {"--ibfdist", "0", "--im2k", "1"},
                   {"model.wel", "model.fhb"},
                   {},
                   {"  Bflux; Constant Boundary Flux af/mo"},
                   {},
                   {"  Bflux; Number of Cells by layer & direction"},
                   Wel::built},
        MatrixCase{"no detailed printout",
                   {"--iprin", "0"},
                   {"model.rch", "IRMAVG.OUT"},
                   kEchoFiles,
                   {" OUTPUT FILES THAT ECHO DATA INPUT FILES WILL NOT BE CREATED"},
                   {"     SEE MFGRID.OUT"}},
        MatrixCase{"detailed printout 2: echoes land in fort files",
                   {"--iprin", "2"},
                   {"fort.11"},
                   kEchoFiles,
                   {" OUTPUT FILES THAT ECHO DATA INPUT FILES WILL NOT BE CREATED", "     SEE MFGRID.OUT"},
                   {}},
        MatrixCase{"one stress period for the whole run",
                   {"--periods", "single", "--years", "3"},
                   {"model.rch"},
                   {},
                   {"     NUMBER OF STRESS PERIODS                              =   1",
                    "          1            2000      2002           1            12"},
                   {}},
        MatrixCase{"seasonal periods, recharge and pumping only",
                   {"--periods", "seasonal", "--ievt", "0", "--isir", "0", "--iflw", "0"},
                   {"model.rch", "model.wel"},
                   {"IRMAVG.OUT", "ETVEG.OUT", "HYCN.OUT", "CROP.OUT"},
                   {"     NUMBER OF STRESS PERIODS                              =   8",
                    "---- MODFLOW DRAIN will include springs"},
                   {" DATA READ FROM HYDRAULIC CONDUCTIVITY DATA FILE"},
                   {},
                   Wel::built,
                   true,
                   Wel::empty},
        MatrixCase{"every switch off",
                   {"--irch", "0", "--ipmp", "0", "--isir", "0", "--ievt", "0", "--iflw", "0", "--ibflx", "0",
                    "--irchfac", "0", "--iprin", "0"},
                   {"model.rch", "model.chk"},
                   {"CUAVG.OUT", "RCHCHK.OUT", "zor_wel_debug.out"},
                   {"     NUMBER OF STRESS PERIODS                              =  24"},
                   {" MODFLOW RCH1 RECHARGE FILE"},
                   {},
                   Wel::empty,
                   false,
                   Wel::empty}),
    [](const ::testing::TestParamInfo<MatrixCase>& info) { return "case" + std::to_string(info.index); });

// a and b share seed 7 and must match byte for byte. c uses seed 8 and must differ in at least
// half of a's files.
TEST(Synth, SameOptionsAndSeedGiveTheSameBytes) {
  TempDir dir;
  for (const char* out : {"a", "b", "c"}) {
    const std::string seed = std::string(out) == "c" ? "8" : "7";
    const RunResult g = run_binary(VARNOCK_SYNTH, {"--out", out, "--seed", seed}, dir.path());
    ASSERT_EQ(g.status, 0) << g.err;
  }
  std::size_t files = 0, differ = 0;
  for (const auto& e : fs::directory_iterator(dir.path() / "a")) {
    const std::string name = e.path().filename().string();
    ++files;
    EXPECT_EQ(read_file(e.path()), read_file(dir.path() / "b" / name)) << name;
    if (read_file(e.path()) != read_file(dir.path() / "c" / name)) ++differ;
  }
  // With 34 files at least 17 must differ. Only the files in a are walked.
  EXPECT_GE(files, 30u);  // the 34 file types, springs and drains, less the ones one run leaves out
  EXPECT_GE(differ, files / 2) << "another seed changes most files";
}

// Each bad argument list must exit with status 2 and an error prefixed "varnock-synth: ". --help
// exits 0 with the usage on standard output.
TEST(Synth, BadOptionsAreRejected) {
  TempDir dir;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--rows"}, {"--rows", "x"}, {"--periods", "weekly"}, {"--nonsense", "1"},
        {"extra"}, {"--rows", "0"}, {"--structures", "0"}, {"--native-percent", "101"},
        {"--native-percent", "-1"}}) {
    const RunResult g = run_binary(VARNOCK_SYNTH, args, dir.path());
    // args[0] names the failing list in the message.
    EXPECT_EQ(g.status, 2) << args[0];
    EXPECT_TRUE(contains(g.err, "varnock-synth: ")) << g.err;
  }
  const RunResult h = run_binary(VARNOCK_SYNTH, {"--help"}, dir.path());
  EXPECT_EQ(h.status, 0);
  EXPECT_TRUE(contains(h.out, "Usage: varnock-synth"));
}

}  // namespace
}  // namespace varnock

namespace varnock {
namespace {

// The bundled example is the generator's default model, and it runs.
TEST(Example, IsTheDefaultModelAndRuns) {
  // Generates the default model, compares each generated file with the one of the same name in
  // examples/small, then runs a copy of the example.
  testing::TempDir dir;
  const testing::RunResult g = testing::run_binary(VARNOCK_SYNTH, {"--out", "gen"}, dir.path());
  ASSERT_EQ(g.status, 0) << g.err;
  const fs::path example = fs::path(VARNOCK_TEST_DATA) / ".." / "examples" / "small";
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir.path() / "gen")) {
    ++files;
    EXPECT_EQ(testing::read_file(e.path()), testing::read_file(example / e.path().filename()))
        << e.path().filename() << " differs: regenerate examples/small with varnock-synth --out examples/small";
  }
  // Exactly 35 generated files. The loop walks only the generated directory, so this count is its
  // sole size check.
  EXPECT_EQ(files, 35u);
  // The run works in a copy, so its outputs never land in examples/small.
  fs::copy(example, dir.path() / "run");
  const testing::RunResult r = testing::run_binary(VARNOCK_BINARY, {"model.rsp"}, dir.path() / "run");
  EXPECT_EQ(r.status, 0) << r.err;
  // contains and check_wel are visible because this reopens the same anonymous namespace of this
  // file.
  EXPECT_TRUE(contains(r.out, "\n  Varnock; Successful completion\n"));
  // Every switch is on, pumping too: the well file holds agricultural and
  // M&I records in each of the 24 monthly stress periods' blocks.
  check_wel(testing::read_file(dir.path() / "run" / "model.wel"), 24, false, "examples/small");
  // The listing must hold the total irrigation well pumping row.
  EXPECT_TRUE(contains(testing::read_file(dir.path() / "run" / "model.out"), " TOTAL IRRIGATION WELL PUMPING"));
}

}  // namespace
}  // namespace varnock
