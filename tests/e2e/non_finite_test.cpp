// Values that overflow on the way to a package file: the run stops and names
// the array, the stress period and the cell; no infinity or NaN is written.
#include <gtest/gtest.h>

#include "test_util.hpp"

namespace varnock {
namespace {

using testing::read_file;
using testing::run_binary;
using testing::RunResult;
using testing::TempDir;
using testing::write_file;
namespace fs = std::filesystem;

const fs::path kExample = fs::path(VARNOCK_TEST_DATA) / ".." / "examples" / "small";

bool contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

TEST(NonFinite, OverflowingFactorStopsBeforeTheRechargeFileHoldsIt) {
  // The example's first irrigated-land cell gets a factor of 1e38: the
  // structure's weight, the sum of acres x factor, overflows to infinity and
  // the shares of its cells are infinity / infinity.
  TempDir dir;
  fs::copy(kExample, dir.path());
  const fs::path land = dir.path() / "irrigated_land.dat";
  std::string text = read_file(land);
  const std::string cell = "           1          15          19       36.23      1.0000";
  const std::size_t at = text.find(cell);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, cell.size(), "           1          15          19       36.23     1.0e38");
  write_file(land, text);

  const RunResult r = run_binary(VARNOCK_BINARY, {"model.rsp"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.out, "  Varnock; Problem: ")) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
  EXPECT_TRUE(contains(r.out, " is not a finite number ("));
  // The structure has no excess surface water before April: its cells take
  // infinity / infinity in the deep percolation of stress period 4.
  EXPECT_TRUE(contains(r.out, "  Varnock; Problem: RCHDPS is not a finite number (           NaN) in stress period     4,"));
  EXPECT_TRUE(contains(r.out, "          layer     1, row "));
  EXPECT_FALSE(contains(r.out, "Successful completion"));
  const std::string log = read_file(dir.path() / "model.log");
  EXPECT_TRUE(contains(log, " is not a finite number ("));
  for (const char* f : {"model.rch", "RARRAY.OUT"}) {
    const std::string out = read_file(dir.path() / f);
    EXPECT_FALSE(contains(out, "NaN")) << f;
    EXPECT_FALSE(contains(out, "Infinity")) << f;
  }
}

}  // namespace
}  // namespace varnock
