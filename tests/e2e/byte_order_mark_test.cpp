// Inputs saved by editors that put a UTF-8 byte-order mark in front of the
// text: the bundled example gives the same bytes in every output file.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "test_util.hpp"

namespace varnock {
namespace {

using testing::lines_of;
using testing::read_file;
using testing::run_binary;
using testing::RunResult;
using testing::TempDir;
using testing::write_file;
using testing::without_timing;
namespace fs = std::filesystem;

const fs::path& kExample = testing::kExampleDir;


// Runs a copy of the example in `dir`, with a byte-order mark put in front of
// each file named in `marked` ("*": every input and the response file).
RunResult run_example(const fs::path& dir, const std::vector<std::string>& marked) {
  fs::copy(kExample, dir);
  fs::remove(dir / "README.md");
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (std::find(marked.begin(), marked.end(), name) != marked.end() ||
        std::find(marked.begin(), marked.end(), "*") != marked.end())
      write_file(e.path(), "\xEF\xBB\xBF" + read_file(e.path()));
  }
  return run_binary(VARNOCK_BINARY, {"model.rsp"}, dir);
}

TEST(ByteOrderMark, ExampleOutputsUnchanged) {
  const std::vector<std::vector<std::string>> cases = {
      {"cu_data.dat"},      // structure IDs in the first columns of record 1
      {"well_adjust.dat"},  // comment lines first, then free-format records
      {"*"},
  };
  TempDir tmp;
  const RunResult plain = run_example(tmp.path() / "plain", {});
  ASSERT_EQ(plain.status, 0) << plain.err;
  std::set<std::string> inputs;
  for (const auto& e : fs::directory_iterator(kExample)) inputs.insert(e.path().filename().string());

  for (std::size_t k = 0; k < cases.size(); ++k) {
    const fs::path dir = tmp.path() / ("marked" + std::to_string(k));
    const std::string what = cases[k][0] == "*" ? "every input" : cases[k][0];
    const RunResult r = run_example(dir, cases[k]);
    ASSERT_EQ(r.status, 0) << what << "\n" << r.err;
    EXPECT_EQ(without_timing(r.out), without_timing(plain.out)) << what;
    std::size_t outputs = 0;
    for (const auto& e : fs::directory_iterator(tmp.path() / "plain")) {
      const std::string name = e.path().filename().string();
      if (inputs.count(name)) continue;
      ++outputs;
      ASSERT_TRUE(fs::exists(dir / name)) << what << ": " << name;
      EXPECT_EQ(without_timing(read_file(dir / name)), without_timing(read_file(e.path()))) << what << ": " << name;
    }
    EXPECT_GT(outputs, 30u);  // the example writes every output family
  }
}

}  // namespace
}  // namespace varnock
