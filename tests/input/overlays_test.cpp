/*
 * Tests for reading the canal and irrigated-land overlay files into Overlays. The tests cover
 * array sizing from the counts, the stored IDs, totals and cell values, the Iwegc factor lift, the
 * echo files governed by Iprin, the stop messages for bad records, and a round trip through
 * synthesized files. OverlayRun builds the shared setup: a scratch folder, output units, a
 * RunState with a 3 x 1000 x 1000 grid, and arrays allocated from the given Dims. Each test then
 * writes input text, opens it on the reader's unit and calls read_canals or read_irrigated_land
 * under screen_of or expect_stop.
 */
#include "input/overlays.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "control/counters.hpp"
#include "synth/writers.hpp"
#include "input/record_line.hpp"
#include "test_util.hpp"
#include "textio/stop.hpp"
#include "run_capture.hpp"

namespace varnock {
namespace {

using testing::expect_stop;
using testing::screen_of;

using varnock::testing::lines_of;
using varnock::testing::read_file;
using varnock::testing::TempDir;
using varnock::testing::write_file;

// Pads on the left so a number sits right-justified in a fixed-width field; s must be no longer
// than w, e.g. right("2", 12) gives eleven blanks then "2".
std::string right(const std::string& s, std::size_t w) { return std::string(w - s.size(), ' ') + s; }
// Pads on the right for the A12 identifier field: "DITCH A" (7 characters) gets 5 blanks, which is
// why the stored IDs compare as "DITCH A     ".
std::string left(const std::string& s, std::size_t w) { return s + std::string(w - s.size(), ' '); }

// A structure record "(A12,I12,2F12.0)" and a cell record "(3I12,2F12.0)",
// with the numbers given as the text of their fields.
std::string structure(const std::string& id, const std::string& n, const std::string& total,
                      const std::string& weighted) {
  // Each structure record is 48 characters: the 12-wide ID, then three right-justified 12-wide
  // numeric fields.
  return left(id, 12) + right(n, 12) + right(total, 12) + right(weighted, 12) + "\n";
}
std::string cell(const std::string& k, const std::string& i, const std::string& j, const std::string& size,
                 const std::string& factor) {
  // Each cell record is 60 characters: five right-justified 12-wide fields for layer, row, column,
  // size and factor.
  return right(k, 12) + right(i, 12) + right(j, 12) + right(size, 12) + right(factor, 12) + "\n";
}

// Two comment records; DITCH A with two cells, DITCH B with none, DITCH C
// with one cell whose length (30) is not its stated total (999).
// Counted: NDL = 3, NCCMAX = 2, NHDCAN = 2.
const std::string kCanals = "# canal overlay\n# ID, cells, feet, feet x factor\n" +
                            structure("DITCH A", "2", "300.00", "200.00") +
                            cell("1", "5", "7", "120.50", "0.35") + cell("2", "5", "8", "179.50", "0.0005") +
                            structure("DITCH B", "0", "0.00", "0.00") +
                            structure("DITCH C", "1", "999.00", "42.00") + cell("1", "6", "9", "30.00", "0.001");

// One comment record; PARCELS X with two cells, PARCELS Y with none.
// Counted: NDA = 2, NACMAX = 2, NHDIRL = 1.
const std::string kIrrLand = "# irrigated land\n" + structure("PARCELS X", "2", "80.00", "60.00") +
                             cell("1", "3", "4", "50.00", "0.35") + cell("1", "3", "5", "30.00", "1.00") +
                             structure("PARCELS Y", "0", "0.00", "0.00");

// Matches the counts noted at kCanals and kIrrLand, so each array holds exactly the fixture's
// structures; tests that need a different count, such as ndl = 1, start from this and change one
// field.
Dims fixture_dims() {
  Dims d;
  d.ndl = 3;
  d.nccmax = 2;
  d.nhdcan = 2;
  d.nda = 2;
  d.nacmax = 2;
  d.nhdirl = 1;
  return d;
}

// A run in a scratch folder: the output streams open on their units (the
// echo files only with Iprin = 1, as the driver does), the overlays sized
// from the given counts.
struct OverlayRun {
  // Declared first, so it is constructed before the other members and destroyed after them.
  TempDir dir;
  textio::Units u;
  RunState st;
  Overlays ov;
  PoolUsage usage;

  // The grid is 3 layers by 1000 rows by 1000 columns, so every fixture cell fits, while row 1001
  // and layer 0 fall outside it in the grid test; st.dims must be set before allocate_overlays,
  // since the sizes follow the counts.
  explicit OverlayRun(const Dims& d, const Switches& sw = {}) {
    st.sw = sw;
    st.dims = d;
    st.nlay = 3;
    st.nrow = 1000;
    st.ncol = 1000;
    EXPECT_TRUE(u.open_new(unit::log, "run.log"));
    EXPECT_TRUE(u.open_new(unit::listing, "run.out"));
    EXPECT_TRUE(u.open_new(unit::check, "run.chk"));
    // Only Iprin = 1 connects the echo units here; with Iprin = 2 they stay unconnected, which
    // EchoFollowsIprin relies on.
    if (sw.iprin == 1) {
      EXPECT_TRUE(u.open_new(unit::canals_echo, "CANALS.OUT"));
      EXPECT_TRUE(u.open_new(unit::irrland_echo, "IRRLAND.OUT"));
    }
    allocate_overlays(ov, st, usage);
  }
  // Writes the text to disk and opens it on the given unit for reading; this must run before the
  // reader is called.
  void input(int unit_no, const std::string& name, const std::string& text) {
    write_file(name, text);
    EXPECT_TRUE(u.open_old(unit_no, name));
  }
  // Flushes every unit first, so output that is still buffered reaches the file before it is read
  // back.
  std::string text(const std::string& name) {
    u.flush_all();
    return read_file(name);
  }
};

// Progress lines that each reader prints to the screen and to run.log; the failure tests expect
// them ahead of every stop message.
const std::string kCanalProgress = "  Read; Reading Canal and Ditch GIS (20)";
const std::string kIrrProgress = "  Read; Reading Irrigated Land GIS Data (25)";
const std::string kStopped = "   Stopped in Read, see *.log";  // free format: a leading blank

// ---------------------------------------------------------------- sizing

TEST(OverlaysAllocate, SizesFollowTheCounts) {
  // NDL 3, NCCMAX 7, NDA 2, NACMAX 4:
  // reals CANTOT 12 + CANCEL 105 + IRLTOT 8 + IRLCEL 40 = 165; IDs 3 + 2.
  RunState st;
  st.dims.ndl = 3;
  st.dims.nccmax = 7;
  st.dims.nda = 2;
  st.dims.nacmax = 4;
  Overlays ov;
  PoolUsage usage;
  allocate_overlays(ov, st, usage);
  EXPECT_EQ(ov.canid.size(), 3u);
  // Four totals per structure (sequence number, cell count, stated total and weighted total), so 4
  // x 3 = 12.
  EXPECT_EQ(ov.cantot.size(), 12u);
  // The extents run value, then cell, then structure, matching the cancel(v, cell, structure)
  // indexing used below: 5 x 7 x 3 = 105.
  EXPECT_EQ(ov.cancel.extent(0), 5);
  EXPECT_EQ(ov.cancel.extent(1), 7);
  EXPECT_EQ(ov.cancel.extent(2), 3);
  EXPECT_EQ(ov.irlid.size(), 2u);
  EXPECT_EQ(ov.irltot.size(), 8u);
  EXPECT_EQ(ov.irlcel.extent(1), 4);
  EXPECT_EQ(ov.irlcel.extent(2), 2);
  EXPECT_EQ(usage.reals, 165);
  EXPECT_EQ(usage.identifiers, 5);
  EXPECT_EQ(usage.integers, 0);
}

// ---------------------------------------------------------------- stored data

TEST(OverlaysRead, CanalRecordsStoredInFileOrder) {
  OverlayRun r(fixture_dims());
  r.input(unit::canals, "canals.dat", kCanals);
  // screen_of captures what the reader prints; these tests discard that text.
  screen_of(r, [&] { read_canals(r.u, r.st, r.ov); });
  const Overlays& ov = r.ov;
  EXPECT_EQ(ov.canid(1).view(), "DITCH A     ");
  EXPECT_EQ(ov.canid(2).view(), "DITCH B     ");
  EXPECT_EQ(ov.canid(3).view(), "DITCH C     ");
  // Sequence number, cell count, totals as stated (DITCH C: 999 and 42
  // although its one cell holds 30 feet).
  const float tot[3][4] = {{1, 2, 300, 200}, {2, 0, 0, 0}, {3, 1, 999, 42}};
  for (int i = 1; i <= 3; ++i)
    for (int t = 1; t <= 4; ++t) EXPECT_FLOAT_EQ(ov.cantot(t, i), tot[i - 1][t - 1]) << i << "," << t;
  // DITCH B consumed only its structure record: DITCH C's cell is intact.
  const float a1[5] = {1, 5, 7, 120.5f, 0.35f}, a2[5] = {2, 5, 8, 179.5f, 0.0005f}, c1[5] = {1, 6, 9, 30, 0.001f};
  for (int v = 1; v <= 5; ++v) {
    EXPECT_FLOAT_EQ(ov.cancel(v, 1, 1), a1[v - 1]) << v;
    EXPECT_FLOAT_EQ(ov.cancel(v, 2, 1), a2[v - 1]) << v;
    EXPECT_FLOAT_EQ(ov.cancel(v, 1, 3), c1[v - 1]) << v;
  }
  std::string_view rec;
  // Once NDL structures and their cells are read, no record should remain, which shows the reader
  // took exactly as many records as were counted.
  EXPECT_FALSE(r.u.next_record(unit::canals, rec)) << "left before the end: " << rec;
}

TEST(OverlaysRead, CanalWeightAdjustment) {
  // Factors 0.35, 0.0005 and 0.001: only Iwegc = 1 lifts those above 0.001 to 1.0.
  struct Case {
    std::int32_t iwegc;
    float a1, a2, c1;
  };
  // Iwegc = 2 gives the same result as 0, and 0.001 stays at 0.001 even with Iwegc = 1, so the
  // lift applies only to factors strictly above 0.001.
  const Case cases[] = {
      {0, 0.35f, 0.0005f, 0.001f},
      {1, 1.0f, 0.0005f, 0.001f},
      {2, 0.35f, 0.0005f, 0.001f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iwegc);
    Switches sw;
    sw.iwegc = c.iwegc;
    OverlayRun r(fixture_dims(), sw);
    r.input(unit::canals, "canals.dat", kCanals);
    screen_of(r, [&] { read_canals(r.u, r.st, r.ov); });
    // Exact equality holds because each stored factor is either the value as read or exactly 1.0.
    EXPECT_EQ(r.ov.cancel(5, 1, 1), c.a1);
    EXPECT_EQ(r.ov.cancel(5, 2, 1), c.a2);
    EXPECT_EQ(r.ov.cancel(5, 1, 3), c.c1);
    // Lengths and totals are never adjusted.
    EXPECT_EQ(r.ov.cancel(4, 1, 1), 120.5f);
    // This is the stated weighted total of 200, not a sum recomputed from the lifted factor (120.5
    // x 1.0 + 179.5 x 0.0005).
    EXPECT_EQ(r.ov.cantot(4, 1), 200.0f);
  }
}

TEST(OverlaysRead, IrrigatedLandKeepsItsFactors) {
  Switches sw;
  sw.iwegc = 1;  // canals only
  OverlayRun r(fixture_dims(), sw);
  r.input(unit::irrland, "irrland.dat", kIrrLand);
  // Even with Iwegc = 1, the 0.35 factor of PARCELS X is stored unchanged.
  screen_of(r, [&] { read_irrigated_land(r.u, r.st, r.ov); });
  const Overlays& ov = r.ov;
  EXPECT_EQ(ov.irlid(1).view(), "PARCELS X   ");
  EXPECT_EQ(ov.irlid(2).view(), "PARCELS Y   ");
  const float tot[2][4] = {{1, 2, 80, 60}, {2, 0, 0, 0}};
  for (int i = 1; i <= 2; ++i)
    for (int t = 1; t <= 4; ++t) EXPECT_FLOAT_EQ(ov.irltot(t, i), tot[i - 1][t - 1]) << i << "," << t;
  const float x1[5] = {1, 3, 4, 50, 0.35f}, x2[5] = {1, 3, 5, 30, 1.0f};
  for (int v = 1; v <= 5; ++v) {
    EXPECT_FLOAT_EQ(ov.irlcel(v, 1, 1), x1[v - 1]) << v;
    EXPECT_FLOAT_EQ(ov.irlcel(v, 2, 1), x2[v - 1]) << v;
  }
}

TEST(OverlaysRead, StructuresPastTheCountAreNotRead) {
  // The count says 1 structure; the second one in the file is left alone.
  Dims d = fixture_dims();
  // With NDL = 1 the reader stops after DITCH A and its two cells.
  d.ndl = 1;
  OverlayRun r(d);
  r.input(unit::canals, "canals.dat", kCanals);
  screen_of(r, [&] { read_canals(r.u, r.st, r.ov); });
  EXPECT_EQ(r.ov.canid(1).view(), "DITCH A     ");
  std::string_view rec;
  // next_record returns the raw text of the next record, so the first 7 characters hold the A12 ID
  // of the structure left unread.
  ASSERT_TRUE(r.u.next_record(unit::canals, rec));
  EXPECT_EQ(rec.substr(0, 7), "DITCH B");
}

// ---------------------------------------------------------------- messages and echoes

// The listing, CANALS.OUT and IRRLAND.OUT of the two fixtures with Iprin = 1
// and Iwegc = 1, as a gfortran program writes the same values with the same
// layouts (0.0005 and 0.001 both show as 0.001 in F13.3).
const std::string kBannerCanal = "\n\n" + std::string(50, '-') + "\n CANAL LENGTH DATA\n LENGTH IS IN FEET\n" +
                                 std::string(50, '-') + "\n";
const std::string kBannerIrr = "\n\n" + std::string(50, '-') + "\n IRRIGATED LAND DATA\n" + std::string(50, '-') + "\n";
// Begins with a blank line and is written before every structure, including DITCH B, whose cell
// heading is followed by no cells.
const std::string kCanalHead =
    "\n STRUCTURE ID   SEQ NO.   NO. CELLS   TOT LENGTH  TOT LNTH*FC\n";
const std::string kCanalCellHead = "  LAYER   ROW   COLUMN      LENGTH       FACTOR\n";
const std::string kIrrHead = "\n IRR. LAND ID   SEQ NO.   NO. CELLS   TOT ACRES  TOT AC*FAC\n";
const std::string kIrrCellHead = "  LAYER   ROW   COLUMN   ACRES    FACTOR\n";

// The echo prints the factor after the lift (0.35 shows as 1.000) and the totals as stated (DITCH
// C: 999.00, not 30).
const std::string kCanalsOut = kBannerCanal + kCanalHead +
                               "DITCH A            1           2         300.00      200.00\n" + kCanalCellHead +
                               "    1       5       7      120.500        1.000\n"
                               "    2       5       8      179.500        0.001\n" +
                               kCanalHead +
                               "DITCH B            2           0           0.00        0.00\n" + kCanalCellHead +
                               kCanalHead +
                               "DITCH C            3           1         999.00       42.00\n" + kCanalCellHead +
                               "    1       6       9       30.000        0.001\n";

// The irrigated-land echo uses narrower columns with two decimals, and its 0.35 factor is printed
// as read.
const std::string kIrrlandOut = kBannerIrr + kIrrHead +
                                "PARCELS X          1           2         80.00      60.00\n" + kIrrCellHead +
                                "    1       3       4    50.00     0.35\n"
                                "    1       3       5    30.00     1.00\n" +
                                kIrrHead +
                                "PARCELS Y          2           0          0.00       0.00\n" + kIrrCellHead;

TEST(OverlaysEcho, DetailedPrintout) {
  Switches sw;
  sw.iprin = 1;
  sw.iwegc = 1;
  OverlayRun r(fixture_dims(), sw);
  r.input(unit::canals, "canals.dat", kCanals);
  r.input(unit::irrland, "irrland.dat", kIrrLand);
  const std::string screen = screen_of(r, [&] {
    read_canals(r.u, r.st, r.ov);
    read_irrigated_land(r.u, r.st, r.ov);
  });
  // Only the progress lines reach the screen; the echoes go solely to their files.
  EXPECT_EQ(screen, kCanalProgress + "\n" + kIrrProgress + "\n");
  EXPECT_EQ(r.text("CANALS.OUT"), kCanalsOut);
  EXPECT_EQ(r.text("IRRLAND.OUT"), kIrrlandOut);
  // For each file the listing gets its banner followed by a pointer to that file's echo.
  EXPECT_EQ(r.text("run.out"), kBannerCanal + "\n     SEE CANALS.OUT\n" + kBannerIrr + "\n     SEE IRRLAND.OUT\n");
  // The check file lines are in upper case, and the irrigated-land line carries one more leading
  // blank than the canal line.
  EXPECT_EQ(r.text("run.chk"),
            "\n Read; READING CANAL AND DITCH GIS DATA\n"
            "\n  Read; READING IRRIGATED LAND GIS DATA\n");
  EXPECT_EQ(r.text("run.log"), kCanalProgress + "\n" + kIrrProgress + "\n");
}

TEST(OverlaysEcho, EchoFollowsIprin) {
  // Iprin = 0 writes no echo; Iprin = 2 echoes although the driver connects
  // no file, so the engine's fort.22 and fort.27 take it.
  struct Case {
    std::int32_t iprin;
    std::string listing, canals, irrland;
  };
  const Case cases[] = {
      {0, kBannerCanal + kBannerIrr, "", ""},
      {2, kBannerCanal + "\n     SEE CANALS.OUT\n" + kBannerIrr + "\n     SEE IRRLAND.OUT\n", kCanalsOut, kIrrlandOut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iprin);
    Switches sw;
    sw.iprin = c.iprin;
    sw.iwegc = 1;
    OverlayRun r(fixture_dims(), sw);
    r.input(unit::canals, "canals.dat", kCanals);
    r.input(unit::irrland, "irrland.dat", kIrrLand);
    screen_of(r, [&] {
      read_canals(r.u, r.st, r.ov);
      read_irrigated_land(r.u, r.st, r.ov);
    });
    EXPECT_EQ(r.text("run.out"), c.listing);
    // Both files must exist exactly when Iprin is positive.
    EXPECT_EQ(std::filesystem::exists("fort.22"), c.iprin > 0);
    EXPECT_EQ(std::filesystem::exists("fort.27"), c.iprin > 0);
    if (c.iprin > 0) {
      EXPECT_EQ(r.text("fort.22"), c.canals);
      EXPECT_EQ(r.text("fort.27"), c.irrland);
    }
  }
}

TEST(OverlaysEcho, RereadAfterTheCounterRewinds) {
  // The counter leaves the file at its end; the reader starts from the top.
  OverlayRun r(fixture_dims());
  r.input(unit::canals, "canals.dat", kCanals);
  std::string_view rec;
  // Drains every record to leave the unit at its end, as a counting pass would.
  while (r.u.next_record(unit::canals, rec)) {
  }
  screen_of(r, [&] { read_canals(r.u, r.st, r.ov); });
  EXPECT_EQ(r.ov.canid(1).view(), "DITCH A     ");
  // 999 is DITCH C's stated total, so reading reached the third structure from the top of the
  // file.
  EXPECT_EQ(r.ov.cantot(3, 3), 999.0f);
}

// ---------------------------------------------------------------- failures

struct Reader {
  int unit;
  const char* file;
  // Refers to the namespace-scope progress strings, which are defined above and outlive every
  // Reader.
  const std::string& progress;
  void (*read)(textio::Units&, const RunState&, Overlays&);
};
const Reader kCanalReader{unit::canals, "canals.dat", kCanalProgress, read_canals};
const Reader kIrrReader{unit::irrland, "irrland.dat", kIrrProgress, read_irrigated_land};

TEST(OverlaysRead, UnreadableCommentOrCellStopsInRead) {
  // Every case is counted with the fixture's dimensions (NCCMAX = NACMAX = 2).
  const std::string a = structure("A", "2", "3", "3");
  const std::string a3 = structure("A", "3", "3", "3");
  // Where the stop leaves each file: the record read last (counted from 1),
  // or the end of the file after it, or no record at all.
  enum class At { record, end, empty };
  struct Case {
    const char* what;
    const Reader& reader;
    std::string text;
    At at;
    std::size_t record = 0;
    std::string record_text = "";  // with its newline, as in `text`
  };
  // The canal file is counted with two comment records (NHDCAN = 2) but holds one, so the stop
  // comes at the end after record 1; the irrigated-land case needs one comment but the file is
  // empty.
  const Case cases[] = {
      {"canal file shorter than its comments", kCanalReader, "# one comment only\n", At::end, 1,
       "# one comment only\n"},
      {"irrigated land file shorter than its comments", kIrrReader, "", At::empty},
      {"cut-off canal cell list", kCanalReader, "#\n#\n" + a + cell("1", "1", "1", "1", "1"), At::end, 4,
       cell("1", "1", "1", "1", "1")},
      {"cut-off irrigated land cell list", kIrrReader, "#\n" + a + cell("1", "1", "1", "1", "1"), At::end, 3,
       cell("1", "1", "1", "1", "1")},
      {"letter in a row field", kCanalReader,
       "#\n#\n" + a + cell("1", "1", "1", "1", "1") + cell("1", "x", "1", "1", "1"), At::record, 5,
       cell("1", "x", "1", "1", "1")},
      {"decimal point in a layer field", kIrrReader, "#\n" + a + cell("1.5", "1", "1", "1", "1"), At::record, 3,
       cell("1.5", "1", "1", "1", "1")},
      {"unreadable factor", kCanalReader, "#\n#\n" + a + cell("1", "1", "1", "1", "one"), At::record, 4,
       cell("1", "1", "1", "1", "one")},
      // The file changed since it was counted: more cells than any counted
      // structure, found on the structure record.
      {"canal cells beyond NCCMAX", kCanalReader,
       "#\n#\n" + a3 + cell("1", "1", "1", "1", "1") + cell("1", "1", "2", "1", "1") + cell("1", "1", "3", "1", "1"),
       At::record, 3, a3},
      {"irrigated land cells beyond NACMAX", kIrrReader,
       "#\n" + a3 + cell("1", "1", "1", "1", "1") + cell("1", "1", "2", "1", "1") + cell("1", "1", "3", "1", "1"),
       At::record, 2, a3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OverlayRun r(fixture_dims());
    r.input(c.reader.unit, c.reader.file, c.text);
    // Runs the reader expecting a stop with ExitStatus::problem and returns what reached the
    // screen.
    const std::string screen = expect_stop(r, [&] { c.reader.read(r.u, r.st, r.ov); }, ExitStatus::problem);
    const std::string problem = "   Read; Problem reading file  " + std::to_string(c.reader.unit);
    // Drops the trailing newline, because the location line shows the record text without it.
    const std::string text = c.record_text.empty() ? "" : c.record_text.substr(0, c.record_text.size() - 1);
    const std::string where = c.at == At::empty ? testing::empty_file_line(c.reader.file, c.reader.unit)
                              : c.at == At::end ? testing::end_line(c.reader.file, c.reader.unit, c.record, text)
                                                : testing::record_line(c.reader.file, c.reader.unit, c.record, text);
    // The screen and the log carry the same four lines: the progress line, the problem line with
    // the unit number, the location and the stop notice.
    EXPECT_EQ(screen, c.reader.progress + "\n" + problem + "\n" + where + "\n" + kStopped + "\n");
    EXPECT_EQ(r.text("run.log"), c.reader.progress + "\n" + problem + "\n" + where + "\n" + kStopped + "\n");
  }
}

TEST(OverlaysRead, CellOutsideTheGridStopsInRead) {
  // Row 1001 of a 1000-row grid, and layer 0: named with the file's unit and record.
  struct Case {
    const Reader& reader;
    std::string text;
    const char* problem;
    std::size_t record;  // the cell's record, read last
    std::string cell;    // its text, with the newline
  };
  const std::string a = structure("A", "2", "3", "3");
  // Record 5 is the second cell after two comments and the structure; row 1001 exceeds nrow =
  // 1000, and in the second case layer 0 is below 1.
  const Case cases[] = {
      {kCanalReader, "#\n#\n" + a + cell("1", "1", "1", "1", "1") + cell("1", "1001", "1", "1", "1"),
       "  Read; Problem cell outside the grid in file   20, record        5: layer     1, row  1001, column     1", 5,
       cell("1", "1001", "1", "1", "1")},
      {kIrrReader, "#\n" + a + cell("0", "4", "5", "1", "1"),
       "  Read; Problem cell outside the grid in file   25, record        3: layer     0, row     4, column     5", 3,
       cell("0", "4", "5", "1", "1")},
  };
  for (const Case& c : cases) {
    OverlayRun r(fixture_dims());
    r.input(c.reader.unit, c.reader.file, c.text);
    const std::string screen = expect_stop(r, [&] { c.reader.read(r.u, r.st, r.ov); }, ExitStatus::problem);
    const std::string problem = "   Read; Problem reading file  " + std::to_string(c.reader.unit);
    const std::string where =
        testing::record_line(c.reader.file, c.reader.unit, c.record, c.cell.substr(0, c.cell.size() - 1));
    // The grid message comes before the generic problem line.
    EXPECT_EQ(screen, c.reader.progress + "\n" + c.problem + "\n" + problem + "\n" + where + "\n" + kStopped + "\n");
  }
}

// These cases end with ExitStatus::read_error rather than problem, and the run-time report is
// checked only for pieces: the unit, the file name and the record or end of file.
TEST(OverlaysRead, UnreadableStructureRecordIsAReadError) {
  struct Case {
    const char* what;
    const Reader& reader;
    std::string text;
    const char* report;  // part of the run-time report
  };
  const Case cases[] = {
      {"cell count not a number", kCanalReader, "#\n#\n" + structure("A", "two", "3", "3"), "record 3"},
      {"total not a number", kIrrReader, "#\n" + structure("A", "0", "3x", "3"), "record 2"},
      // Three structures counted, the file holds one.
      {"missing structure record", kCanalReader, "#\n#\n" + structure("A", "0", "0", "0"), "end of file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OverlayRun r(fixture_dims());
    r.input(c.reader.unit, c.reader.file, c.text);
    std::string err;
    expect_stop(r, [&] { c.reader.read(r.u, r.st, r.ov); }, ExitStatus::read_error, &err);
    EXPECT_NE(err.find("unit " + std::to_string(c.reader.unit)), std::string::npos) << err;
    EXPECT_NE(err.find(c.reader.file), std::string::npos) << err;
    EXPECT_NE(err.find(c.report), std::string::npos) << err;
  }
}

// ---------------------------------------------------------------- generated overlays

// Counts and reads the generated overlays as a run does and compares every
// stored value with the generated model.
TEST(OverlaysSynth, GeneratedFilesReadBackAsCounted) {
  struct Case {
    const char* what;
    std::int32_t rows, cols, structures, iwegc;
  };
  const Case cases[] = {
      {"small valley", 14, 20, 8, 1},
      {"one structure", 10, 10, 1, 0},
      {"many structures", 30, 40, 40, 1},
      {"many structures, factors as read", 30, 40, 40, 0},
  };
  // Totals kept across all cases, so the closing checks see every canal factor that was adjusted.
  long small_factors = 0, lifted = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    synth::Options o;
    o.nrow = c.rows;
    o.ncol = c.cols;
    o.structures = c.structures;
    const synth::Scenario s = synth::build_scenario(o);
    TempDir dir;
    synth::Model m{dir.path(), {}};
    synth::write_overlays(s, m);

    textio::Units u;
    ASSERT_TRUE(u.open_new(unit::log, "run.log"));
    ASSERT_TRUE(u.open_new(unit::listing, "run.out"));
    ASSERT_TRUE(u.open_new(unit::check, "run.chk"));
    ASSERT_TRUE(u.open_old(unit::canals, m.path("canals.dat").string()));
    ASSERT_TRUE(u.open_old(unit::irrland, m.path("irrigated_land.dat").string()));
    RunState st;
    st.nlay = 3;
    st.nrow = st.ncol = 1000;
    st.sw.iwegc = c.iwegc;
    // Counts both files into st.dims as a run does, before allocation; the readers then start
    // again from the top of each file.
    divcnt(u, st.dims);
    irlcnt(u, st.dims);
    ASSERT_EQ(st.dims.ndl, c.structures);
    ASSERT_EQ(st.dims.nda, c.structures);
    Overlays ov;
    PoolUsage usage;
    allocate_overlays(ov, st, usage);
    ::testing::internal::CaptureStdout();
    read_canals(u, st, ov);
    read_irrigated_land(u, st, ov);
    ::testing::internal::GetCapturedStdout();

    struct File {
      const char* name;
      int unit;
      const Array1<textio::FString<12>>& id;
      const Array2<float>& tot;
      const Array3<float>& cel;
      // A pointer to member that selects the canal list or the land list of each generated
      // structure.
      std::vector<synth::OverlayCell> synth::Structure::*cells;
      // Factors are adjusted only for canals, and only when Iwegc = 1.
      bool adjusted;
    };
    const File files[] = {
        {"canals", unit::canals, ov.canid, ov.cantot, ov.cancel, &synth::Structure::canal, c.iwegc == 1},
        {"irrigated land", unit::irrland, ov.irlid, ov.irltot, ov.irlcel, &synth::Structure::land, false},
    };
    for (const File& f : files) {
      SCOPED_TRACE(f.name);
      for (std::int32_t i = 1; i <= c.structures; ++i) {
        const synth::Structure& want = s.structures[static_cast<std::size_t>(i - 1)];
        const std::vector<synth::OverlayCell>& cells = want.*f.cells;
        SCOPED_TRACE(want.id);
        EXPECT_EQ(f.id(i).trimmed(), want.id);
        // The first total is the sequence number, so structure i stores i.
        EXPECT_EQ(f.tot(1, i), static_cast<float>(i));
        // An assertion, because the loop below indexes the stored cells by this count.
        ASSERT_EQ(f.tot(2, i), static_cast<float>(cells.size()));
        double sum = 0, weighted = 0;
        for (std::size_t n = 0; n < cells.size(); ++n) {
          const synth::OverlayCell& w = cells[n];
          const auto cc = static_cast<std::int32_t>(n + 1);
          EXPECT_EQ(f.cel(1, cc, i), static_cast<float>(w.cell.lay));
          EXPECT_EQ(f.cel(2, cc, i), static_cast<float>(w.cell.row));
          EXPECT_EQ(f.cel(3, cc, i), static_cast<float>(w.cell.col));
          EXPECT_NEAR(f.cel(4, cc, i), w.size, 0.005);
          // Uses the same strict threshold as the reader: factors above 0.001 become 1.0 when
          // adjusted.
          const bool lift = f.adjusted && w.factor > 0.001;
          EXPECT_NEAR(f.cel(5, cc, i), lift ? 1.0 : w.factor, 0.00005);
          if (f.adjusted && !lift) ++small_factors;
          if (lift && w.factor < 1.0) ++lifted;
          sum += w.size;
          weighted += w.size * w.factor;
        }
        // The stated totals (written to 0.01), not a sum of adjusted factors.
        EXPECT_NEAR(f.tot(3, i), sum, 0.01 * (1 + cells.size()));
        EXPECT_NEAR(f.tot(4, i), weighted, 0.01 * (1 + cells.size()));
      }
      std::string_view rec;
      // Each file must be fully consumed, with no record left after the counted structures.
      EXPECT_FALSE(u.next_record(f.unit, rec)) << "left before the end: " << rec;
    }
  }
  // The generated canals hold factors on both sides of 0.001.
  EXPECT_GT(small_factors, 0);
  EXPECT_GT(lifted, 0);
}

}  // namespace
}  // namespace varnock
