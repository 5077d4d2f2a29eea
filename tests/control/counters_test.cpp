#include "control/counters.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "test_util.hpp"
#include "textio/stop.hpp"

namespace varnock {
namespace {

using testing::lines_of;
using testing::read_file;
using testing::TempDir;
using testing::write_file;
using textio::Units;

// Fixture files are built from these pieces.

// An ID left-justified in `id_w` columns, then n right-justified in `n_w`.
std::string head(const std::string& id, int n, int id_w = 12, int n_w = 12) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%-*s%*d", id_w, id.c_str(), n_w, n);
  return std::string(buf) + "\n";
}

// k detail records of a cell list; the second starts with '#'. Read as a
// header, record i holds a count of i, so a block boundary in the wrong place
// or a comment count that runs on changes the counts.
std::string cells(int k) {
  std::string s;
  for (int i = 1; i <= k; ++i)
    s += (i == 2 ? "#" : " ") + std::string("          1         ") + std::to_string(i) + "\n";
  return s;
}

std::string comments(int k) {
  std::string s;
  for (int i = 0; i < k; ++i) s += "# comment " + std::to_string(i + 1) + "\n";
  return s;
}

// Opens the check file and the log on their units, and `file` on `unit`.
void open_units(Units& u, int unit, const std::string& file) {
  ASSERT_TRUE(u.open_new(unit::check, "run.chk"));
  ASSERT_TRUE(u.open_new(unit::log, "run.log"));
  ASSERT_TRUE(u.open_old(unit, file));
}

// How a call ended: normally (success) or with the status of its stop.
ExitStatus ending(const std::function<void()>& f) {
  try {
    f();
  } catch (const RunStop& s) {
    return s.status;
  }
  return ExitStatus::success;
}

// --- The block counters ------------------------------------------------------

struct BlockCase {
  const char* name;
  int unit;
  void (*count)(Units&, Dims&);
  int id_w, n_w;  // header columns
  int n_comments;
  std::vector<int> blocks;  // record count of each block header
  std::string id;           // fills the ID columns; letters past column 12 catch a wrong layout
  int want_blocks, want_stat;
  // Where the counter puts the block count, the statistic and the comment lines.
  std::int32_t Dims::*got_blocks;
  std::int32_t Dims::*got_stat;
  std::int32_t Dims::*got_comments;
};

TEST(CountBlocks, CountsBlocksStatisticAndLeadingComments) {
  // clang-format off
  const BlockCase cases[] = {
      // Two comments and structures of 4, 0 and 7 cells: 3 structures, largest 7.
      {"DIVCNT", 20, divcnt, 12, 12, 2, {4, 0, 7}, "CANAL_A", 3, 7, &Dims::ndl, &Dims::nccmax, &Dims::nhdcan},
      // A negative count has no detail records and still counts as a block.
      {"IRLCNT", 25, irlcnt, 12, 12, 0, {2, -3, 5, 1}, "IRR_LAND_01", 4, 5, &Dims::nda, &Dims::nacmax, &Dims::nhdirl},
      {"IRLCNT", 25, irlcnt, 12, 12, 1, {-1, -4}, "IRR_LAND_01", 2, 0, &Dims::nda, &Dims::nacmax, &Dims::nhdirl},
      // Zones of 5 and 6 cells: 2 zones, 11 cells; the count is in columns 21-24.
      {"RMACNT", 45, rmacnt, 20, 4, 1, {5, 6}, "RIM ZONE WEST FORK", 2, 11, &Dims::nrz, &Dims::nrzcel, &Dims::nhdrma},
      // Totals add only the records present: 3 + 0 + 4, not 3 + 0 - 2 + 4.
      {"ETVCNT", 55, etvcnt, 24, 12, 3, {3, 0, -2, 4}, "SAGEBRUSH LOWLAND ZONE", 4, 7,
       &Dims::net, &Dims::netcel, &Dims::nhdetv},
      {"PCPCNT", 16, pcpcnt, 24, 12, 0, {1, 2}, "13010001ALA0000WEST-DRY", 2, 3,
       &Dims::nch, &Dims::npcl, &Dims::nhdpcp},
  };
  // clang-format on
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string text = comments(c.n_comments);
    for (int n : c.blocks) text += head(c.id, n, c.id_w, c.n_w) + cells(n > 0 ? n : 0);
    write_file("in.txt", text);
    Dims d;
    {
      Units u;
      open_units(u, c.unit, "in.txt");
      c.count(u, d);
    }
    EXPECT_EQ(d.*c.got_blocks, c.want_blocks);
    EXPECT_EQ(d.*c.got_stat, c.want_stat);
    EXPECT_EQ(d.*c.got_comments, c.n_comments);
    EXPECT_EQ(lines_of(read_file("run.chk")), (std::vector<std::string>{"", std::string(" SUBROUTINE ") + c.name}));
  }
}

TEST(CountBlocks, OnlyLeadingHashLinesAreComments) {
  TempDir dir;
  // A '#' line between blocks is read as a header whose count field is
  // blank (0 records); a short header likewise has a count of 0.
  write_file("canal.txt", comments(1) + head("A", 2) + cells(2) + "# late\n" + "CANAL_B\n" + head("C", 1) + cells(1));
  Dims d;
  {
    Units u;
    open_units(u, 20, "canal.txt");
    divcnt(u, d);
  }
  EXPECT_EQ(d.ndl, 4);
  EXPECT_EQ(d.nccmax, 2);
  EXPECT_EQ(d.nhdcan, 1);
}

TEST(CountBlocks, PcpcntLogsTheCellTotal) {
  TempDir dir;
  write_file("zones.txt", comments(2) + head("Z1", 3, 24) + cells(3) + head("Z2", 8, 24) + cells(8));
  Dims d;
  {
    Units u;
    open_units(u, 16, "zones.txt");
    pcpcnt(u, d);
  }
  EXPECT_EQ(d.nch, 2);
  EXPECT_EQ(d.npcl, 11);
  EXPECT_EQ(d.nhdpcp, 2);
  // Free format: a leading blank, then the items separated by blanks.
  EXPECT_EQ(lines_of(read_file("run.log")), std::vector<std::string>{"  Pcpcnt; npcl =  11"});
}

TEST(CountBlocks, UnreadableFilesEndWithTheReadErrorReport) {
  struct Case {
    const char* what;
    std::string text;  // "<none>": no file bound to unit 20
  };
  const Case cases[] = {
      {"empty file", ""},
      {"comments only", comments(3)},
      {"ends inside a block", head("A", 3) + cells(2)},
      {"ends inside the second block", head("A", 1) + cells(1) + head("B", 5) + cells(4)},
      {"count does not convert", head("A", 1) + cells(1) + "CANAL_B        12x4\n"},
      {"count with a decimal point", "CANAL_A            4.0\n" + cells(4)},
      {"no file bound", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Units u;
    ASSERT_TRUE(u.open_new(unit::check, "run.chk"));
    if (c.text != "<none>") {
      write_file("canal.txt", c.text);
      ASSERT_TRUE(u.open_old(20, "canal.txt"));
    }
    Dims d;
    EXPECT_EQ(ending([&] { divcnt(u, d); }), ExitStatus::read_error);
  }
}

// --- Consumptive use -----------------------------------------------------------

// A structure block: header, 6 records, the year record, then 33 + 21 per
// year. The filler holds letters where the year record's fields are, so a
// block boundary in the wrong place meets a field that does not convert.
std::string cu_block(const std::string& header, const char* first, const char* last, int skip_after_years) {
  std::string s = header + "\n";
  const std::string filler = "   1  filler     YEAR  ABCD   EFGH   0.00   0.00   0.00   0.00\n";
  for (int i = 0; i < 6; ++i) s += filler;
  s += std::string("  Years of data:") + first + " - " + last + "\n";  // columns 17-20 and 24-27
  for (int i = 0; i < skip_after_years; ++i) s += filler;
  return s;
}

TEST(CountCu, YearsSetTheRecordsOfEachBlock) {
  struct Case {
    const char *first, *last;
    int skipped;  // 33 + 21 x years, worked out by hand
    int years;
  };
  const Case cases[] = {
      {"1950", "2005", 1209, 56}, {"2000", "2000", 54, 1},
      {"2005", "2004", 33, 0},     // no years: the 33 summary records remain
      {"2005", "2003", 12, -1},    // a reversed span takes 21 of them away
      {"1950", "51.9", 0, -1897},  // a point overrides F4.0; the span -1897.1 truncates toward 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + ".." + c.last);
    TempDir dir;
    // The first block is a fixed two-year one; the case's block comes last and sets NYRS.
    write_file("cu.txt", cu_block("     10_A  STRUCTURE A", "1990", "1991", 75) +
                             cu_block("     10_B  STRUCTURE B", c.first, c.last, c.skipped));
    Dims d;
    {
      Units u;
      open_units(u, 30, "cu.txt");
      cucnt(u, d);
    }
    EXPECT_EQ(d.ndc, 2);
    EXPECT_EQ(d.nyrs, c.years);
    EXPECT_EQ(lines_of(read_file("run.chk")), (std::vector<std::string>{"", " SUBROUTINE CUCNT"}));
  }
}

TEST(CountCu, NoCommentHandlingAndAnEmptyFileHasNoStructures) {
  TempDir dir;
  // A "#" line on top is the first structure's header.
  write_file("cu.txt", cu_block("# structure one", "1950", "1950", 54) + cu_block("B", "1950", "1952", 96));
  write_file("empty.txt", "");
  Dims d, e;
  {
    Units u;
    open_units(u, 30, "cu.txt");
    cucnt(u, d);
    ASSERT_TRUE(u.open_old(30, "empty.txt"));
    cucnt(u, e);
  }
  EXPECT_EQ(d.ndc, 2);
  EXPECT_EQ(d.nyrs, 3);
  EXPECT_EQ(e.ndc, 0);
  EXPECT_EQ(e.nyrs, 0);
}

TEST(CountCu, CutOrMalformedBlocksEndWithTheReadErrorReport) {
  const std::string good = cu_block("A", "1950", "1951", 75);
  const std::string whole = cu_block("B", "1950", "1951", 75);
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"ends in the six records", good + "B\n1\n2\n"},
      {"ends before the year record", good + "B\n1\n2\n3\n4\n5\n6\n"},
      {"ends one record short", good + whole.substr(0, whole.rfind('\n', whole.size() - 2) + 1)},
      {"year does not convert", cu_block("A", "19x0", "1951", 75)},
      {"span too long for the file", cu_block("A", "1950", "1E30", 75)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file("cu.txt", c.text);
    Units u;
    open_units(u, 30, "cu.txt");
    Dims d;
    EXPECT_EQ(ending([&] { cucnt(u, d); }), ExitStatus::read_error);
  }
}

// --- Wells ---------------------------------------------------------------------

TEST(CountWells, CountsNestedRecordsAndTracesEachOne) {
  TempDir dir;
  const std::string long_well = "           1          12          34       500.0        1987  WELL-NORTH-A-LONG";
  ASSERT_GT(long_well.size(), 72u);
  write_file("wells.txt",
             "# irrigation wells\n"
             "STRUCT_A               2       120.0        80.0\n"
             "PARCEL_A1              1        40.0        30.0           0\n" +
                 long_well +
                 "\n"
                 "PARCEL_A2              3        80.0        50.0           1\n"
                 "           1          12          35       200.0\n"
                 "           1          13          35       210.0\n"
                 "#          2          13          36       220.0\n"
                 "STRUCT_B               0         0.0         0.0\n"
                 "STRUCT_C               1        10.0        10.0\n"
                 "PARCEL_C1              2        10.0        10.0           0\n"
                 "           1           1           1         5.0\n"
                 "           1           1           2         6.0\n");
  Dims d;
  {
    Units u;
    open_units(u, 40, "wells.txt");
    welcnt(u, d);
  }
  EXPECT_EQ(d.ndw, 3);
  EXPECT_EQ(d.ndpa, 3);
  EXPECT_EQ(d.nwell, 6);
  EXPECT_EQ(d.nhdwel, 1);
  EXPECT_EQ(lines_of(read_file("run.chk")), (std::vector<std::string>{"", " SUBROUTINE WELCNT"}));

  // Fields as the layouts cut them: A12, I12, then A48 (columns 25-72), or A72.
  auto pad = [](std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
  };
  // The parcel lines show the parcel total once the structure's parcels are
  // added, the well lines the well total once the parcel's wells are added.
  const std::vector<std::string> want = {
      "Structure Line: STRUCT_A               2" + pad("       120.0        80.0", 48),
      "Parcel      2  :PARCEL_A1              1" + pad("        40.0        30.0           0", 48),
      "Well        1  :" + long_well.substr(0, 72),
      "Parcel      2  :PARCEL_A2              3" + pad("        80.0        50.0           1", 48),
      "Well        4  :" + pad("           1          12          35       200.0", 72),
      "Well        4  :" + pad("           1          13          35       210.0", 72),
      "Well        4  :" + pad("#          2          13          36       220.0", 72),
      "Structure Line: STRUCT_B               0" + pad("         0.0         0.0", 48),
      "Structure Line: STRUCT_C               1" + pad("        10.0        10.0", 48),
      "Parcel      3  :PARCEL_C1              2" + pad("        10.0        10.0           0", 48),
      "Well        6  :" + pad("           1           1           1         5.0", 72),
      "Well        6  :" + pad("           1           1           2         6.0", 72),
  };
  EXPECT_EQ(lines_of(read_file("zor_wel_debug.out")), want);
}

TEST(CountWells, NegativeCountsHaveNoRecordsAndAddNothing) {
  TempDir dir;
  write_file("wells.txt",
             "STRUCT_A              -2\n"
             "STRUCT_B               1\n"
             "PARCEL_B1             -5\n"
             "STRUCT_C               1\n"
             "PARCEL_C1              1\n"
             "           1           1           1         5.0\n");
  Dims d;
  {
    Units u;
    open_units(u, 40, "wells.txt");
    welcnt(u, d);
  }
  EXPECT_EQ(d.ndw, 3);
  EXPECT_EQ(d.ndpa, 2);
  EXPECT_EQ(d.nwell, 1);
  EXPECT_EQ(d.nhdwel, 0);
  const auto trace = lines_of(read_file("zor_wel_debug.out"));
  ASSERT_EQ(trace.size(), 6u);
  EXPECT_EQ(trace[0].substr(0, 40), "Structure Line: STRUCT_A              -2");
  EXPECT_EQ(trace[2].substr(0, 40), "Parcel      1  :PARCEL_B1             -5");
}

TEST(CountWells, CutFilesEndWithTheReadErrorReport) {
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"empty file", ""},
      {"ends before a parcel", "S                      2\nP                      0\n"},
      {"ends before a well", "S                      1\nP                      2\n    well 1\n"},
      {"parcel count does not convert", "S                    two\n"},
      {"well count does not convert", "S                      1\nP                     3.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file("wells.txt", c.text);
    Units u;
    open_units(u, 40, "wells.txt");
    Dims d;
    EXPECT_EQ(ending([&] { welcnt(u, d); }), ExitStatus::read_error);
  }
}

TEST(CountWells, TraceKeepsWhatWasReadBeforeTheFileEnds) {
  TempDir dir;
  write_file("wells.txt", head("S", 1) + head("P", 3) + "    well 1\n    well 2\n");
  {
    Units u;
    open_units(u, 40, "wells.txt");
    Dims d;
    EXPECT_EQ(ending([&] { welcnt(u, d); }), ExitStatus::read_error);
  }
  const auto trace = lines_of(read_file("zor_wel_debug.out"));
  ASSERT_EQ(trace.size(), 4u);
  EXPECT_EQ(trace[0].substr(0, 16), "Structure Line: ");
  EXPECT_EQ(trace[1].substr(0, 16), "Parcel      1  :");
  EXPECT_EQ(trace[2], "Well        3  :    well 1" + std::string(62, ' '));
  EXPECT_EQ(trace[3], "Well        3  :    well 2" + std::string(62, ' '));
}

// --- Flowing wells and county/HUC precipitation ------------------------------

TEST(CountFlowingWells, FirstDataRecordHoldsTheCount) {
  struct Case {
    std::string text;
    int nfw, nhd;
    ExitStatus end;
  };
  const Case cases[] = {
      {comments(2) + "          17\n" + "more data\n", 17, 2, ExitStatus::success},
      {"           5          99\n", 5, 0, ExitStatus::success},  // only columns 1-12 are read
      {"\n", 0, 0, ExitStatus::success},                          // a blank field is 0
      {comments(1), 0, 1, ExitStatus::read_error},
      {"    seventeen\n", 0, 0, ExitStatus::read_error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TempDir dir;
    write_file("flw.txt", c.text);
    Units u;
    open_units(u, 95, "flw.txt");
    Dims d;
    EXPECT_EQ(ending([&] { flwcnt(u, d); }), c.end);
    if (c.end != ExitStatus::success) continue;
    EXPECT_EQ(d.nfw, c.nfw);
    EXPECT_EQ(d.nhdflw, c.nhd);
  }
}

TEST(CountPrecip, EveryRecordAfterTheLeadingCommentsCounts) {
  TempDir dir;
  std::string irr = comments(1);
  for (int i = 0; i < 120; ++i) irr += "1990      ALAMOSA   13010001  1.20  0.80\n";
  // A blank record and a '#' record after the first data record are data too.
  write_file("irr.txt", irr);
  write_file("non.txt", comments(2) + "1990      ALAMOSA\n\n# not a comment here\n1991      ALAMOSA");
  Dims d;
  {
    Units u;
    open_units(u, 17, "irr.txt");
    ASSERT_TRUE(u.open_old(18, "non.txt"));
    pptcnt(u, d);
  }
  EXPECT_EQ(d.npi, 120);
  EXPECT_EQ(d.nhdpi, 1);
  EXPECT_EQ(d.npn, 4);
  EXPECT_EQ(d.nhdpn, 2);
  EXPECT_EQ(lines_of(read_file("run.chk")), (std::vector<std::string>{"", " SUBROUTINE PPTCNT"}));
}

TEST(CountPrecip, FileWithNoDataRecordEndsWithTheReadErrorReport) {
  for (const std::string& text : {std::string(""), comments(2)}) {
    TempDir dir;
    write_file("irr.txt", "1990\n");
    write_file("non.txt", text);
    Units u;
    open_units(u, 17, "irr.txt");
    ASSERT_TRUE(u.open_old(18, "non.txt"));
    Dims d;
    EXPECT_EQ(ending([&] { pptcnt(u, d); }), ExitStatus::read_error);
  }
}

// --- Sub-irrigated crops -------------------------------------------------------

std::string crop_file(int structures, int largest) {
  std::string s = comments(1);
  for (int i = 1; i <= structures; ++i) {
    const int n = i == 2 ? largest : 1;
    s += head("CROP_" + std::to_string(i), n) + cells(n);
  }
  return s;
}

TEST(CountCrops, LargestOverTheCropsAndTheLogLine) {
  TempDir dir;
  write_file("crop1.txt", crop_file(10, 3));
  write_file("crop2.txt", crop_file(12, 2));
  Dims d;
  d.ndm2[2] = 99;  // crop 3 is not counted in a run with two crops
  {
    Units u;
    open_units(u, 52, "crop1.txt");
    ASSERT_TRUE(u.open_old(522, "crop2.txt"));
    irmcnt(u, 1, unit::crop_inputs[0], d);
    irmcnt(u, 2, unit::crop_inputs[1], d);
    irmcnt_report(u, 2, d);
  }
  EXPECT_EQ(d.ndm2[0], 10);
  EXPECT_EQ(d.ndm2[1], 12);
  EXPECT_EQ(d.ndvm2[0], 3);
  EXPECT_EQ(d.ndvm2[1], 2);
  EXPECT_EQ(d.nhdirm[0], 1);
  EXPECT_EQ(d.nhdirm[1], 1);
  EXPECT_EQ(d.ndm, 12);
  EXPECT_EQ(d.ndvm, 3);
  EXPECT_EQ(lines_of(read_file("run.log")),
            std::vector<std::string>{"   Varnock; ndm,ndvm, ndm2, ndvm2 12 3 10 12 3 2"});
  // This counter writes no check-file line.
  EXPECT_EQ(read_file("run.chk"), "");
}

TEST(CountCrops, ReportWithNoCropsOrOnlyEmptyBlocks) {
  TempDir dir;
  write_file("crop1.txt", head("A", 0) + head("B", -1));
  Dims none, empty;
  {
    Units u;
    open_units(u, 52, "crop1.txt");
    irmcnt_report(u, 0, none);
    irmcnt(u, 1, 52, empty);
    irmcnt_report(u, 1, empty);
  }
  EXPECT_EQ(none.ndm, 0);
  EXPECT_EQ(empty.ndm2[0], 2);
  EXPECT_EQ(empty.ndvm2[0], 0);
  EXPECT_EQ(empty.ndm, 2);
  EXPECT_EQ(empty.ndvm, 0);
  EXPECT_EQ(lines_of(read_file("run.log")), (std::vector<std::string>{"   Varnock; ndm,ndvm, ndm2, ndvm2 0 0",
                                                                      "   Varnock; ndm,ndvm, ndm2, ndvm2 2 0 2 0"}));
}

TEST(CountCrops, UnreadableCropFileStopsWithItsOwnMessage) {
  // After the message, the file and where the count stopped in it.
  const std::string file = "           File crop3.txt (unit 523)";
  struct Case {
    const char* what;
    std::string text;  // "<none>": no file bound to the crop's unit
    std::string where;
  };
  const Case cases[] = {
      // Reading a unit that no file is bound to connects it to fort.523,
      // which yields no record.
      {"no file bound", "<none>", "           File fort.523 (unit 523): no record read"},
      {"empty file", "", file + ": no record (end of file)"},
      {"comments only", comments(2), file + ": end of file after record 2: \"# comment 2\""},
      {"count does not convert", head("A", 1) + cells(1) + "CROP_B      twelve\n",
       file + ", record 3: \"CROP_B      twelve\""},
      // The block's header and three of its four cells.
      {"ends inside a block", head("A", 4) + cells(3),
       file + ": end of file after record 4: \"           1         3\""},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> want_log = {
        "  Varnock (Irmcnt) Problem reading file   523",
        "          Be sure you have the correct number of",
        "          subirrigated crops and files provided",
        "",
        c.where,
        " Varnock (IRmcnt) Problem; abnormal termination in Varnock (Irmcnt)",
        "         See *.log",
    };
    SCOPED_TRACE(c.what);
    TempDir dir;
    {
      Units u;
      ASSERT_TRUE(u.open_new(unit::check, "run.chk"));
      ASSERT_TRUE(u.open_new(unit::log, "run.log"));
      if (c.text != "<none>") {
        write_file("crop3.txt", c.text);
        ASSERT_TRUE(u.open_old(523, "crop3.txt"));
      }
      Dims d;
      EXPECT_EQ(ending([&] { irmcnt(u, 3, unit::crop_inputs[2], d); }), ExitStatus::problem);
    }
    EXPECT_EQ(lines_of(read_file("run.log")), want_log);
  }
}

// --- Record ends ---------------------------------------------------------------

// A file's last record without its newline is a record like the others: the
// counters skip detail records with "()" up to it and count it.
TEST(Counters, LastRecordWithoutNewlineCounts) {
  struct Case {
    const char* name;
    int unit;
    void (*count)(Units&, Dims&);
    std::string text;  // ends with a newline, which the second run drops
    std::vector<std::pair<std::int32_t Dims::*, std::int32_t>> want;
  };
  const Case cases[] = {
      // The last detail record of the last block.
      {"DIVCNT", 20, divcnt, head("A", 2) + cells(2) + head("B", 3) + cells(3), {{&Dims::ndl, 2}, {&Dims::nccmax, 3}}},
      // A last header with no records.
      {"IRLCNT", 25, irlcnt, head("A", 1) + cells(1) + head("B", 0), {{&Dims::nda, 2}, {&Dims::nacmax, 1}}},
      // The last of a structure's 33 + 21 x 2 records.
      {"CUCNT", 30, cucnt, cu_block("A", "1950", "1951", 75), {{&Dims::ndc, 1}, {&Dims::nyrs, 2}}},
      // The last well record of the last parcel.
      {"WELCNT", 40, welcnt, head("S", 1) + head("P", 2) + "    well 1\n    well 2\n",
       {{&Dims::ndw, 1}, {&Dims::ndpa, 1}, {&Dims::nwell, 2}}},
  };
  for (const Case& c : cases) {
    for (const bool cut : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (cut ? " without the final newline" : ""));
      TempDir dir;
      write_file("in.txt", cut ? c.text.substr(0, c.text.size() - 1) : c.text);
      Units u;
      open_units(u, c.unit, "in.txt");
      Dims d;
      ASSERT_EQ(ending([&] { c.count(u, d); }), ExitStatus::success);
      for (const auto& [field, value] : c.want) EXPECT_EQ(d.*field, value);
    }
  }
}

}  // namespace
}  // namespace varnock
