// Problem messages that name only a unit number are followed by a line that
// names the file, the record read last and the record's text, with the bytes
// a terminal would act on escaped. Each case runs the bundled example with
// one input record changed.
#include <gtest/gtest.h>

#include <functional>

#include "test_util.hpp"

namespace varnock {
namespace {

using testing::lines_of;
using testing::read_file;
using testing::run_binary;
using testing::TempDir;
using testing::write_file;
namespace fs = std::filesystem;

const fs::path kExample = fs::path(VARNOCK_TEST_DATA) / ".." / "examples" / "small";

// True when `first` is a line of `text` and `second` the line right after it.
bool adjacent(const std::string& text, const std::string& first, const std::string& second) {
  const auto lines = lines_of(text);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i] == first && lines[i + 1] == second) return true;
  return false;
}

struct MessageCase {
  const char* what;
  std::function<void()> change;  // run in the model's folder
  int status;
  std::string problem;  // the problem line as it always was
  std::string note;     // the line that follows it
};

// Every year record `from` of the file becomes `to`.
void replace_years(const std::string& file, const std::string& from, const std::string& to) {
  std::string text = read_file(file);
  for (std::size_t p; (p = text.find("\n" + from)) != std::string::npos;) text.replace(p + 1, from.size(), to);
  write_file(file, text);
}

// ChkTime names only the file type; the line after its block names the file
// the years came from, its last record read and that record's text.
TEST(ProblemMessages, ChkTimeNamesTheFileTheRecordAndItsEscapedText) {
  const std::string note = "    Note solution may be add more data or a bad file name";
  const MessageCase cases[] = {
      {"M&I pumping without the last year; its last record (18 of 18) ends in ESC [31m and the byte 0xFF",
       [] {
         replace_years("mi_pumping.dat", " 2001 ", " 2000 ");
         std::string text = read_file("mi_pumping.dat");
         ASSERT_EQ(text.back(), '\n');
         text.insert(text.size() - 1, "  \x1b[31m\xff");  // after the 13 values a record holds: never read
         write_file("mi_pumping.dat", text);
       },
       1, note,
       "           File mi_pumping.dat (unit 80), record 18: "
       "\" 2000 10.7 9.9 11.6 13 16.4 20 23.5 20.4 17.8 15.2 11.3 10.2  \\x1b[31m\\xff\""},
      {"rim inflow without the last year: 3 comment records, then 3 zones of 11 records; the last is 36",
       [] { replace_years("rim_inflow.dat", "      2001 ", "      2000 "); }, 1, note,
       "           File rim_inflow.dat (unit 50), record 36: \"      2000     325.4     338.8     444.5     745.3"
       "    1297.5    1665.4     986.5     549.6     437.4     419.7     384.6     323.4\""},
  };
  for (const auto& c : cases) {
    TempDir dir;
    for (const auto& e : fs::directory_iterator(kExample)) fs::copy_file(e.path(), dir.path() / e.path().filename());
    c.change();
    const auto r = run_binary(VARNOCK_BINARY, {"model.rsp"}, dir.path());
    EXPECT_EQ(r.status, c.status) << c.what;
    const std::string log = read_file(dir.path() / "model.log");
    EXPECT_TRUE(adjacent(r.out, c.problem, c.note)) << c.what << "\n" << r.out;
    EXPECT_TRUE(adjacent(log, c.problem, c.note)) << c.what << "\n" << log;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << c.what;
    EXPECT_EQ(log.find('\x1b'), std::string::npos) << c.what;
  }
}

// The report of a read that no reader checks echoes the record escaped too.
TEST(ProblemMessages, RunTimeReadErrorEchoesTheRecordEscaped) {
  TempDir dir;
  for (const auto& e : fs::directory_iterator(kExample)) fs::copy_file(e.path(), dir.path() / e.path().filename());
  std::string grid = read_file(dir.path() / "grid.dat");
  const std::size_t end = grid.find('\n');
  ASSERT_NE(end, std::string::npos);
  const std::string first = grid.substr(0, end);
  grid.replace(0, end, "\x1b]0;pwned\x07" + first);
  write_file(dir.path() / "grid.dat", grid);
  const auto r = run_binary(VARNOCK_BINARY, {"model.rsp"}, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("grid.dat, record 1: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("    Record: \"\\x1b]0;pwned\\x07" + first + "\""), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x07'), std::string::npos) << r.err;
}

}  // namespace
}  // namespace varnock
