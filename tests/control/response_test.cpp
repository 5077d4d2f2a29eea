#include "control/response.hpp"

#include <gtest/gtest.h>

#include "test_util.hpp"
#include "textio/stop.hpp"

namespace varnock {
namespace {

using testing::read_file;
using testing::TempDir;
using textio::FString;
using textio::Units;

NameLine split(Units& u, const std::string& line) { return getname(u, FString<256>(line), 101); }

TEST(GetName, NameEndsAtThePairOfBlanks) {
  TempDir dir;
  Units u;
  NameLine n = split(u, "CU_Data = C:\\data\\cu 2005.txt   comment here");
  EXPECT_EQ(n.key.view().substr(0, 8), "CU_Data ");  // trailing blanks of a key do not count
  EXPECT_EQ(n.name.trimmed(), "C:\\data\\cu 2005.txt");
  EXPECT_TRUE(n.complete);
  n = split(u, "Modflow_Grid=");
  EXPECT_TRUE(n.name.blank());
  EXPECT_FALSE(n.complete);
  // A name running to column 256 has no pair of blanks after it.
  n = split(u, "K=" + std::string(254, 'x'));
  EXPECT_FALSE(n.complete);
  n = split(u, "K=" + std::string(252, 'x'));  // two blank columns remain
  EXPECT_TRUE(n.complete);
  EXPECT_THROW(split(u, "no equals sign here"), RunStop);
}

TEST(CmdLine, NameAndOptions) {
  TempDir dir;
  Units u;
  struct Case {
    std::vector<std::string> args;
    const char* name;
    int primary;
  };
  const Case cases[] = {
      {{"model.rsp"}, "model.rsp", 15},        {{"model.rsp", "-r"}, "model.rsp", 2},
      {{"model.rsp", "-x"}, "model.rsp", 15},  {{"-version"}, "Response.rsp", 1},
      {{"-h"}, "Response.rsp", 3},             {{"model.rsp", "-"}, "model.rsp", 11},
      {{"model.rsp", "-run", "-v"}, "model.rsp", 2},
  };
  for (const Case& c : cases) {
    const CommandLine cl = cmdline(u, c.args);
    EXPECT_EQ(cl.rsp_name.trimmed(), c.name) << c.args[0];
    EXPECT_EQ(cl.primary, c.primary) << c.args.back();
  }
  u.close_all();
  // -h wrote the option list to unit 99.
  const auto help = testing::lines_of(read_file("fort.99"));
  ASSERT_EQ(help.size(), 34u);
  EXPECT_EQ(help[1], "  Primary options are:");  // free format adds the leading blank
  EXPECT_EQ(help[2], "  -version   or -v        ");
  EXPECT_EQ(help[14], "    1  -" + std::string(10, ' ') + "Version" + std::string(42, ' '));
  EXPECT_EQ(help[33], "   20" + std::string(62, ' '));
}

}  // namespace
}  // namespace varnock
