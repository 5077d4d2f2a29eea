/*
 * Tests the Units table, which binds unit numbers to files: opened as input, as new output, as
 * held output or as scratch, or bound to fort.N on first use. The tests also cover reading,
 * writing, rewinding and stepping back records, and how failures stop the run with a RunStop whose
 * message goes to the report unit. Each test works inside a TempDir, so relative names land in a
 * fresh folder. Output is read back only after close, close_all, flush_all or release_held has
 * written it out. Several tests check that Units never writes over a file it holds open as input.
 */
#include "textio/units.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "test_util.hpp"
#include "textio/stop.hpp"

namespace varnock::textio {
namespace {

using varnock::testing::read_file;
using varnock::testing::TempDir;
using varnock::testing::write_file;

// Shared formats: one integer right-justified in five columns per record, and one eight-character
// field.
const Format kI5{"(I5)"};
const Format kA8{"(A8)"};

TEST(Units, WritingToAnUnconnectedUnitCreatesFortN) {
  TempDir dir;
  {
    // Scoped so the destructor writes and closes fort.99 and fort.77 before they are checked.
    Units u;
    u.write(99, kI5, 42);
    std::int32_t v = 0;
    EXPECT_EQ(u.read(77, kI5, v), ReadStatus::end);  // reading one meets end of file at once
  }
  // I5 right-justifies 42 in five columns, so the record is three blanks then "42".
  EXPECT_EQ(read_file(dir.path() / "fort.99"), "   42\n");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "fort.77"));
}

TEST(Units, OpenOldNeedsAnExistingFileAndOpenNewTruncates) {
  TempDir dir;
  write_file("out.txt", "old content that is long\n");
  Units u;
  EXPECT_FALSE(u.open_old(30, "missing.dat"));
  EXPECT_FALSE(u.open_old(30, "."));  // a folder is not a file
  EXPECT_FALSE(u.connected(30));
  ASSERT_TRUE(u.open_new(40, "out.txt"));
  u.write(40, kI5, 1);
  u.close(40);
  EXPECT_EQ(read_file("out.txt"), "    1\n");
  // Opening for output fails when the folder is missing rather than creating it.
  EXPECT_FALSE(u.open_new(41, "no/such/folder/x.txt"));
}

TEST(Units, ScratchAndWrittenFilesReadBackAfterRewind) {
  TempDir dir;
  Units u;
  // Unit 72 is scratch with no name and unit 163 is a named file; the loop checks that both behave
  // the same.
  u.open_scratch(72);
  ASSERT_TRUE(u.open_new(163, "fort.163"));
  for (const int unit_no : {72, 163}) {
    u.write(unit_no, kI5, 1);
    u.write(unit_no, kI5, 2);
    u.write(unit_no, kI5, 3);
    u.rewind(unit_no);
    std::int32_t a = 0, b = 0;
    ASSERT_EQ(u.read(unit_no, kI5, a), ReadStatus::ok);
    ASSERT_EQ(u.read(unit_no, kI5, b), ReadStatus::ok);
    EXPECT_EQ(a * 10 + b, 12) << unit_no;
    // Writing after reading replaces the rest of the file.
    u.write(unit_no, kI5, 9);
    u.rewind(unit_no);
    std::int32_t v[3] = {0, 0, 0};
    // Reading three elements with "(I5)" uses the single I5 again on a new record for each
    // element, so the read takes 1, 2 and 9 from three records. 1*100 + 2*10 + 9 packs them as
    // 129.
    ASSERT_EQ(u.read(unit_no, Format{"(I5)"}, std::span<std::int32_t>(v)), ReadStatus::ok);
    EXPECT_EQ(v[0] * 100 + v[1] * 10 + v[2], 129) << unit_no;
    // The write of 9 replaced the old third record, so a fourth read meets end of file.
    EXPECT_EQ(u.read(unit_no, kI5, a), ReadStatus::end);
  }
  u.close_all();
  EXPECT_EQ(read_file("fort.163"), "    1\n    2\n    9\n");
}

TEST(Units, BackspaceStepsBackOneRecord) {
  TempDir dir;
  write_file("in.txt", "first\nsecond\nthird");  // the last record has no newline
  Units u;
  ASSERT_TRUE(u.open_old(10, "in.txt"));
  FString<8> s;
  ASSERT_EQ(u.read(10, kA8, s), ReadStatus::ok);
  ASSERT_EQ(u.read(10, kA8, s), ReadStatus::ok);
  // After two reads the cursor is past "second"; one backspace puts it back before that record.
  u.backspace(10);
  ASSERT_EQ(u.read(10, kA8, s), ReadStatus::ok);
  EXPECT_EQ(s.trimmed(), "second");
  ASSERT_EQ(u.read(10, kA8, s), ReadStatus::ok);
  EXPECT_EQ(s.trimmed(), "third");
  // The last record has no newline but is still a whole record, so backspace steps back over it
  // like any other.
  u.backspace(10);
  ASSERT_EQ(u.read(10, kA8, s), ReadStatus::ok);
  EXPECT_EQ(s.trimmed(), "third");
  EXPECT_EQ(u.read(10, kA8, s), ReadStatus::end);
  // record_number stays at 3 after the end-of-file read, so meeting end of file does not count as
  // a record.
  EXPECT_EQ(u.record_number(10), 3u);
}

TEST(Units, AnUncheckedReadFailureReportsUnitFileRecordAndText) {
  TempDir dir;
  write_file("grid.dat", "  3 x 20\n");
  Units u;
  ASSERT_TRUE(u.open_new(101, "run.log"));
  // Problems go to unit 101 from here on, and the assertions below search that log.
  u.set_report_unit(101);
  ASSERT_TRUE(u.open_old(10, "grid.dat"));
  std::int32_t a = 0, b = 0, c = 0;
  try {
    // "  3 x 20" cannot give three integers because of the "x", so the checked read stops the run
    // with read_error instead of returning a status.
    u.read_free_checked(10, a, b, c);
    FAIL() << "the read should have stopped the run";
  } catch (const RunStop& s) {
    EXPECT_EQ(s.status, ExitStatus::read_error);
  }
  u.close_all();
  const std::string log = read_file("run.log");
  EXPECT_NE(log.find("unit 10"), std::string::npos) << log;
  EXPECT_NE(log.find("grid.dat"), std::string::npos) << log;
  EXPECT_NE(log.find("record 1"), std::string::npos) << log;
  EXPECT_NE(log.find("\"  3 x 20\""), std::string::npos) << log;
}

TEST(Units, FreeFormatWriteIsOneRecordWithALeadingBlank) {
  TempDir dir;
  Units u;
  ASSERT_TRUE(u.open_new(20, "f.txt"));
  // Each print writes one record: a leading blank, then the items separated by single blanks. An
  // empty print gives an empty record. Reals come out in shortest form, such as 0.1 and 1e+20.
  u.print(20, "Response file opened  ", 3, "model.rsp");
  u.print(20);
  u.print(20, 0.1f, 2.5, -3, 1.0e20f);
  u.close(20);
  EXPECT_EQ(read_file("f.txt"), " Response file opened   3 model.rsp\n\n 0.1 2.5 -3 1e+20\n");
}

}  // namespace
}  // namespace varnock::textio

namespace varnock::textio {
namespace {

TEST(Units, LargeInputReadsTheSameAfterItsPagesAreLetGo) {
  // 400,000 records (about 10 MB): reading front to back lets the pages
  // behind the cursor go; a step back, a rewind and a second pass after
  // release_inputs() still see every record as written.
  testing::TempDir dir;
  std::string text;
  const int n = 400000;
  for (int k = 1; k <= n; ++k) text += "record " + std::to_string(k) + " of the file\n";
  testing::write_file("big.dat", text);
  Units u;
  ASSERT_TRUE(u.open_old(7, "big.dat"));
  for (int pass = 0; pass < 2; ++pass) {
    std::string_view rec;
    for (int k = 1; k <= n; ++k) {
      ASSERT_TRUE(u.next_record(7, rec));
      ASSERT_EQ(rec, "record " + std::to_string(k) + " of the file") << k;
      // At record n-3, two backspaces go back before record n-4. Reading n-4 and then n-3 again
      // leaves the cursor where it was, so the loop goes on at n-2.
      if (k == n - 3) {
        u.backspace(7);
        u.backspace(7);
        ASSERT_TRUE(u.next_record(7, rec));
        ASSERT_EQ(rec, "record " + std::to_string(k - 1) + " of the file");
        ASSERT_TRUE(u.next_record(7, rec));
      }
    }
    EXPECT_FALSE(u.next_record(7, rec));
    // The memory of the input is let go between passes; after the rewind the second pass must read
    // the same records again.
    u.release_inputs();
    u.rewind(7);
  }
  std::int32_t first = 0;
  // 6X skips the six columns of "record", and I2 reads " 1" from columns 7 and 8 as 1.
  ASSERT_EQ(u.read(7, Format("(6X,I2)"), first), ReadStatus::ok);
  EXPECT_EQ(first, 1);
}

}  // namespace
}  // namespace varnock::textio

namespace varnock::textio {
namespace {

// The status of the stop that `f` ends in (success when it returns).
ExitStatus stop_status(const std::function<void()>& f) {
  try {
    f();
  } catch (const RunStop& s) {
    return s.status;
  }
  return ExitStatus::success;
}

TEST(Units, AnInputCutShortWhileReadIsAReadErrorNotACrash) {
  // 1000 records of 40 bytes. Cut to nothing after record 1, every page is
  // gone; cut to 5000 bytes, records 1 to 125 (up to byte 5000) are whole;
  // cut to 39000 bytes, inside the last page (which raises no fault),
  // records 1 to 975 are.
  struct Case {
    std::uintmax_t keep;
    int whole;
  };
  for (const Case c : {Case{0, 1}, Case{5000, 125}, Case{39000, 975}}) {
    testing::TempDir dir;
    std::string text;
    char rec[48];
    for (int k = 1; k <= 1000; ++k) {
      // "%-39s\n" pads each record to 39 characters plus a newline, so record k ends at byte 40k.
      // Thus 5000 bytes hold 125 whole records and 39000 hold 975.
      std::snprintf(rec, sizeof rec, "%-39s\n", ("record " + std::to_string(k)).c_str());
      text += rec;
    }
    testing::write_file("in.dat", text);
    Units u;
    ASSERT_TRUE(u.open_new(101, "run.log"));
    u.set_report_unit(101);
    ASSERT_TRUE(u.open_old(30, "in.dat"));
    std::string_view got;
    ASSERT_TRUE(u.next_record(30, got));
    EXPECT_EQ(got.substr(0, 9), "record 1 ");
    // The file is cut while unit 30 still has it open, which the read loop must detect.
    std::filesystem::resize_file("in.dat", c.keep);
    int read = 1;
    const ExitStatus s = stop_status([&] {
      while (u.next_record(30, got)) ++read;
    });
    EXPECT_EQ(s, ExitStatus::read_error) << c.keep;
    EXPECT_EQ(read, c.whole) << c.keep;
    u.close_all();
    // The log holds exactly one line: the read error with the count of whole records read.
    EXPECT_EQ(read_file("run.log"),
              "  Run-time read error on unit 30, file in.dat: the file was cut short by another program while this "
              "run read it (after record " +
                  std::to_string(c.whole) + ")\n");
  }
}

TEST(Units, AnInputIsNeverOpenedForOutput) {
  // Not under its own name, not through a link, not as the fort.N file of
  // an unconnected unit: each stops the run and leaves the input as it was.
  testing::TempDir dir;
  testing::write_file("in.dat", "data\n");
  // link.dat reaches in.dat through a symbolic link and fort.44 is a hard link to it, so each
  // names the same input by another name.
  std::filesystem::create_symlink("in.dat", "link.dat");
  std::filesystem::create_hard_link("in.dat", "fort.44");
  for (const char* out : {"in.dat", "link.dat", ""}) {
    Units u;
    ASSERT_TRUE(u.open_old(30, "in.dat"));
    ASSERT_TRUE(u.open_new(101, "run.log"));
    u.set_report_unit(101);
    const ExitStatus s = stop_status([&] {
      // An empty name selects the case of writing to unconnected unit 44, which would bind
      // fort.44.
      if (*out) u.open_new(40, out);
      else u.write_line(44, "over the input");
    });
    EXPECT_EQ(s, ExitStatus::problem) << out;
    u.close_all();
    const std::string shown = *out ? out : "fort.44";
    const std::string unit_no = *out ? "40" : "44";
    EXPECT_EQ(read_file("run.log"), "  Varnock; Problem: output file " + shown + " (unit " + unit_no +
                                        ") is the input file in.dat (unit 30)\n           Nothing is written over "
                                        "an input: give one of them another name\n")
        << out;
    EXPECT_EQ(read_file("in.dat"), "data\n") << out;
  }
}

TEST(Units, AHeldFileIsWrittenOnlyWhenReleasedAndNeverOverAnInput) {
  testing::TempDir dir;
  testing::write_file("held.log", "old text of the held file\n");
  testing::write_file("in.log", "an input\n");
  {
    Units u;
    // A held file keeps its written text in memory: close and flush_all leave the old content on
    // disk until release_held.
    ASSERT_TRUE(u.open_held(101, "held.log"));
    ASSERT_TRUE(u.open_held(102, "in.log"));
    u.write_line(101, "first");
    u.write_line(102, "never written");
    u.close(101);  // still held
    u.flush_all();
    EXPECT_EQ(read_file("held.log"), "old text of the held file\n");
    // in.log is opened as an input before the release, so its held text is not written over it.
    ASSERT_TRUE(u.open_old(30, "in.log"));
    u.release_held();
    EXPECT_EQ(read_file("held.log"), "first\n");
    // Later writes to unit 102 are dropped too, and in.log keeps its original content.
    u.write_line(102, "dropped too");
    u.close_all();
  }
  EXPECT_EQ(read_file("in.log"), "an input\n");
}

TEST(Units, AFailedWriteStopsWithTheFileAndTheReason) {
  testing::TempDir dir;
  // /dev/full accepts the open but fails every write with "No space left on device".
  std::filesystem::create_symlink("/dev/full", "full.out");
  Units u;
  ASSERT_TRUE(u.open_new(101, "run.log"));
  u.set_report_unit(101);
  ASSERT_TRUE(u.open_new(65, "full.out"));
  u.write_line(65, "a record");  // buffered: nothing has failed yet
  const ExitStatus s = stop_status([&] { u.flush_all(); });
  EXPECT_EQ(s, ExitStatus::problem);
  u.close_all();
  // write_errors is empty once the failure has been reported, so close_all reports nothing a
  // second time.
  EXPECT_TRUE(u.write_errors().empty());  // reported once, when it happened
  EXPECT_EQ(read_file("run.log"), "  Varnock; Problem writing file: full.out (No space left on device)\n");
}

// A file lent to another thread takes that thread's text in place, after
// what the unit held and before what follows the give-back; a unit that
// cannot be lent (here scratch) keeps the text and writes it at the give-back.
TEST(Units, ALentFileTakesTheBorrowersTextInOrder) {
  testing::TempDir dir;
  Units u;
  ASSERT_TRUE(u.open_new(44, "run.wel"));
  u.open_scratch(45);
  for (const int n : {44, 45}) u.write_line(n, "header");
  LentOutput file = u.lend(44), scratch = u.lend(45);
  std::thread borrower([&] {
    for (LentOutput* out : {&file, &scratch}) {
      out->write("block 1\n");
      // A 100,000-character record checks that a long block stays whole and in order.
      out->write(std::string(100000, 'x').append("\n"));
    }
  });
  borrower.join();
  u.give_back(44, file);
  u.give_back(45, scratch);
  for (const int n : {44, 45}) u.write_line(n, "next");
  const std::string expected = std::string("header\nblock 1\n").append(100000, 'x').append("\nnext\n");
  u.close(44);
  EXPECT_EQ(read_file("run.wel"), expected);
  // The scratch unit has no file name, so it is read back through rewind and next_record.
  u.rewind(45);
  std::string back;
  std::string_view rec;
  while (u.next_record(45, rec)) back.append(rec).append("\n");
  EXPECT_EQ(back, expected);
}

TEST(Units, AFailedWriteToALentFileStopsTheRunWhenItIsGivenBack) {
  testing::TempDir dir;
  std::filesystem::create_symlink("/dev/full", "full.wel");
  Units u;
  ASSERT_TRUE(u.open_new(101, "run.log"));
  u.set_report_unit(101);
  ASSERT_TRUE(u.open_new(44, "full.wel"));
  LentOutput out = u.lend(44);
  // Both writes go to the lent file. The failure shows only when give_back returns the output, and
  // the log names the file once.
  out.write("a record\n");
  out.write("dropped after the failure\n");
  EXPECT_EQ(stop_status([&] { u.give_back(44, out); }), ExitStatus::problem);
  u.close_all();
  EXPECT_EQ(read_file("run.log"), "  Varnock; Problem writing file: full.wel (No space left on device)\n");
}

// Trimming writes every output out and frees its buffer; a held file keeps
// what waits for its release.
TEST(Units, TrimWritesOutputsAndKeepsHeldText) {
  testing::TempDir dir;
  Units u;
  ASSERT_TRUE(u.open_new(60, "echo.out"));
  ASSERT_TRUE(u.open_held(61, "held.log"));
  u.write_line(60, "echo");
  u.write_line(61, "held");
  u.trim();
  EXPECT_EQ(read_file("echo.out"), "echo\n");
  // The held file is still empty after trim; its text waits for release_held.
  EXPECT_EQ(read_file("held.log"), "");
  u.write_line(60, "after");
  u.release_held();
  u.close_all();
  EXPECT_EQ(read_file("echo.out"), "echo\nafter\n");
  EXPECT_EQ(read_file("held.log"), "held\n");
}

TEST(Units, OnlyRegularFilesAreInputs) {
  testing::TempDir dir;
  ASSERT_EQ(::mkfifo("pipe.dat", 0644), 0);
  Units u;
  EXPECT_FALSE(u.open_old(30, "pipe.dat"));  // returns at once: no writer is waited for
  // open_problem gives the reason for the last failed open: the kind of file when it is not a
  // regular one, and the system's error text otherwise.
  EXPECT_EQ(u.open_problem(), "not a regular file (a named pipe)");
  EXPECT_FALSE(u.open_old(30, "/dev/zero"));
  EXPECT_EQ(u.open_problem(), "not a regular file (a device)");
  EXPECT_FALSE(u.open_old(30, "missing.dat"));
  EXPECT_EQ(u.open_problem(), "No such file or directory");
  EXPECT_FALSE(u.connected(30));
}

// The line a problem message adds: the file, the record read last and its
// text, escaped. Each case reads `reads` records of `text` (one A8 read each).
struct NoteCase {
  const char* what;
  std::string text;
  int reads;
  std::string note;
};

TEST(Units, RecordNoteNamesTheFileTheRecordAndItsText) {
  // Every note starts with 11 blanks, then the file name and the unit.
  const std::string at = "           File cu.dat (unit 30)";
  // The cases cover each form of the note: nothing read yet, a record read, end of file met
  // (naming the last record), and an empty file. They also cover control and invalid bytes shown
  // as \xNN, a record cut after 200 bytes with its full length, and a cut moved back so a
  // multi-byte character starting at byte 200 is left out whole.
  const NoteCase cases[] = {
      {"nothing read", "first\nsecond\n", 0, at + ": no record read"},
      {"second record", "first\nsecond\nthird", 2, at + ", record 2: \"second\""},
      {"end of file met", "first\nsecond\n", 3, at + ": end of file after record 2: \"second\""},
      {"empty file", "", 1, at + ": no record (end of file)"},
      {"ESC, NUL and an invalid byte escaped", std::string("1\x1b[2J\0\xff", 7), 1,
       at + ", record 1: \"1\\x1b[2J\\x00\\xff\""},
      {"long record cut after 200 bytes", std::string(205, '7'), 1,
       at + ", record 1: \"" + std::string(200, '7') + "\"... (205 characters in all)"},
      {"cut before a character, never inside it", std::string(199, 'a') + "\xc3\xa9zzz", 1,
       at + ", record 1: \"" + std::string(199, 'a') + "\"... (204 characters in all)"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_file("cu.dat", c.text);
    Units u;
    ASSERT_TRUE(u.open_old(30, "cu.dat"));
    FString<8> s;
    // Reads that meet end of file still count toward what the note reports.
    for (int k = 0; k < c.reads; ++k) u.read(30, kA8, s);
    EXPECT_EQ(u.record_note(30), c.note) << c.what;
  }
}

TEST(Units, RecordNoteOfAStepBackAndOfAnUnconnectedUnit) {
  TempDir dir;
  write_file("in.dat", "one\ntwo\n");
  Units u;
  ASSERT_TRUE(u.open_old(30, "in.dat"));
  FString<8> s;
  u.read(30, kA8, s);
  u.read(30, kA8, s);
  u.backspace(30);
  // After a backspace the note names the record before the cursor, record 1.
  EXPECT_EQ(u.record_note(30), "           File in.dat (unit 30), record 1: \"one\"");
  EXPECT_EQ(u.record_note(44), "           File (no name) (unit 44): not connected");
  EXPECT_FALSE(u.connected(44));  // asking does not bind fort.44
}

TEST(Units, LastInputNoteFollowsTheInputReadLastEvenAfterItIsClosed) {
  TempDir dir;
  write_file("a.dat", "a1\na2\n");
  write_file("b.dat", "b1\n");
  Units u;
  // Empty before any input has been read.
  EXPECT_EQ(u.last_input_note(), "");
  ASSERT_TRUE(u.open_old(30, "a.dat"));
  ASSERT_TRUE(u.open_old(31, "b.dat"));
  FString<8> s;
  u.read(30, kA8, s);
  u.read(30, kA8, s);
  u.write(40, kA8, FString<8>("out"));  // writing is not reading an input
  EXPECT_EQ(u.last_input_note(), "           File a.dat (unit 30), record 2: \"a2\"");
  // Both forms give the note while unit 30 is open; the false form gives it only while the unit is
  // still connected.
  EXPECT_EQ(u.last_input_note(false), "           File a.dat (unit 30), record 2: \"a2\"");
  u.close(30);
  EXPECT_EQ(u.last_input_note(), "           File a.dat (unit 30), record 2: \"a2\"");
  EXPECT_EQ(u.last_input_note(false), "");  // closed: only when asked for
  ASSERT_TRUE(u.open_old(30, "b.dat"));  // the unit number used again
  // Opening unit 30 again on another file does not change the note until a record is read.
  EXPECT_EQ(u.last_input_note(), "           File a.dat (unit 30), record 2: \"a2\"");
  u.read(31, kA8, s);
  EXPECT_EQ(u.last_input_note(), "           File b.dat (unit 31), record 1: \"b1\"");
}

TEST(Units, ARunTimeReadErrorEchoesTheRecordEscaped) {
  TempDir dir;
  // The record holds an escape sequence and a tab. The echo must show them as \x1b and \t, so no
  // raw control byte reaches stderr.
  write_file("grid.dat", "  3\x1b[31m 20\t5\n");
  Units u;
  ASSERT_TRUE(u.open_old(10, "grid.dat"));
  std::int32_t a = 0, b = 0, c = 0;
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(u.read_free_checked(10, a, b, c), RunStop);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("    Record: \"  3\\x1b[31m 20\\t5\"\n"), std::string::npos) << err;
  EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
}

}  // namespace
}  // namespace varnock::textio
