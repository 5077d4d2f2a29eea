// The name-file fragment: which package files it lists, on which units, and
// what it tells the modeller about BAS6 and the budget file.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "report/namefile.hpp"

namespace varnock::report {
namespace {

// One parameterised case: the switch values fed to the fragment and the exact non-comment lines
// expected from it, compared as a whole vector so order and count both matter.
struct FragmentCase {
  const char* name;
  Switches sw;
  std::vector<std::string> lines;  // the name-file lines, in order
};

// Sets only the six switches the fragment depends on, in this argument order; every other field of
// Switches keeps its default, so a test that needs one, like mnwflag, sets it afterwards.
Switches switches(std::int32_t irch, std::int32_t ipmp, std::int32_t isir, std::int32_t iflw, std::int32_t ibflx,
                  std::int32_t im2k) {
  Switches s;
  s.irch = irch;
  s.ipmp = ipmp;
  s.isir = isir;
  s.iflw = iflw;
  s.ibflx = ibflx;
  s.im2k = im2k;
  return s;
}

// Splits the fragment at each newline and keeps the lines not starting with '#'; empty lines are
// kept because they do not start with '#', so a stray blank line in the output fails the
// comparison.
std::vector<std::string> entry_lines(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  for (const char c : text) {
    if (c != '\n') {
      line += c;
      continue;
    }
    if (!line.starts_with("#")) out.push_back(line);
    line.clear();
  }
  // A trailing piece with no newline is never pushed into `out`, so this check is the only place
  // it shows up as a failure.
  EXPECT_TRUE(line.empty()) << "the last line has no newline";
  return out;
}

// Lets gtest print a failing parameter by its case name instead of its raw bytes.
void PrintTo(const FragmentCase& c, std::ostream* os) { *os << c.name; }

class Fragment : public ::testing::TestWithParam<FragmentCase> {};

// Units: RCH 20 and ETS 19 (their array control records), FHB 34 (its
// records), budget 40 (the fixed-form headers); WEL 12 and DRN/DRT 13.
const FragmentCase kCases[] = {
    {"recharge_fixed", switches(1, 0, 0, 0, 0, 0),
     {"RCH             20  model.rch", "ETS             19  model.evt", "DATA(BINARY)    40  model.cbc"}},
    {"pumping_with_flux_fixed", switches(0, 1, 0, 0, 2, 0),
     {"WEL             12  model.wel", "ETS             19  model.evt", "DATA(BINARY)    40  model.cbc"}},
    {"everything_fixed", switches(1, 1, 1, 1, 1, 0),
     {"RCH             20  model.rch", "WEL             12  model.wel", "ETS             19  model.evt",
      "DRN             13  model.drn", "DATA(BINARY)    40  model.cbc"}},
    {"everything_free", switches(1, 1, 1, 1, 1, 1),
     {"RCH             20  model.rch", "WEL             12  model.wel", "ETS             19  model.ets",
      "DRT             13  model.drt", "FHB             34  model.fhb"}},
    // Boundary flux needs pumping: without it there is no FHB file.
    {"flux_without_pumping_free", switches(1, 0, 0, 0, 2, 1),
     {"RCH             20  model.rch", "ETS             19  model.ets"}},
    // Drains alone: the stress-period loop (and the ETS file) does not run.
    {"drains_only_fixed", switches(0, 0, 0, 1, 0, 0),
     {"DRN             13  model.drn", "DATA(BINARY)    40  model.cbc"}},
    {"crops_only_free", switches(0, 0, 2, 0, 0, 1), {"ETS             19  model.ets"}},
    {"nothing", switches(0, 0, 0, 0, 0, 0), {}},
};

TEST_P(Fragment, ListsThePackageFilesOnTheirUnits) {
  const FragmentCase& c = GetParam();
  RunState st;
  st.run_name = "model.rsp";
  st.sw = c.sw;
  // The result is compared against the expected lines, against name_file_entries' count and
  // against itself on a second call, so the fragment and the entry list must agree.
  const std::string text = name_file_fragment(st);
  EXPECT_EQ(entry_lines(text), c.lines);
  EXPECT_EQ(name_file_entries(st).size(), c.lines.size());
  // With no entries the whole text is empty, header comments included, so the other checks are
  // skipped.
  if (c.lines.empty()) {
    EXPECT_EQ(text, "");
    return;
  }
  // Fixed form is im2k 0; for example everything_fixed wants the NOT FREE sentence and
  // everything_free wants the FREE one, and each text must hold exactly one of the two.
  const bool fixed = c.sw.im2k == 0;
  EXPECT_EQ(text.find("BAS6 must NOT carry the option FREE") != std::string::npos, fixed) << text;
  EXPECT_EQ(text.find("BAS6 must carry the option FREE") != std::string::npos, !fixed) << text;
  // The FHB note appears only in free form with both pumping and boundary flux, matching when
  // kCases lists an FHB line.
  EXPECT_EQ(text.find("FHB records name unit 34") != std::string::npos, !fixed && c.sw.ipmp > 0 && c.sw.ibflx > 0);
  // The same switches give the same bytes.
  EXPECT_EQ(name_file_fragment(st), text);
}

// The third argument names each instantiated test after its case, so the names must be valid gtest
// identifiers, hence the underscores.
INSTANTIATE_TEST_SUITE_P(Switches, Fragment, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The cases show the name is cut at the first dot or space and always ends in .nam-fragment, never
// .nam.
TEST(FragmentName, NeverTheModelsNameFile) {
  RunState st;
  for (const auto& [rsp, want] : std::vector<std::pair<std::string, std::string>>{
           {"model.rsp", "model.nam-fragment"}, {"model", "model.nam-fragment"},
           {"my run.rsp", "my.nam-fragment"}, {"a.b.rsp", "a.nam-fragment"}}) {
    st.run_name = rsp;
    EXPECT_EQ(fragment_name(st), want) << rsp;
  }
}

TEST(FragmentText, FixedFormInFull) {
  RunState st;
  st.run_name = "model.rsp";
  st.sw = switches(1, 1, 0, 0, 0, 0);
  // switches() does not take mnwflag; setting it here adds the MNW sentence to the header, while
  // the entry lines and the unit list stay the four of RCH, WEL, ETS and the budget file.
  st.sw.mnwflag = 1;
  EXPECT_EQ(name_file_fragment(st),
            "# MODFLOW name-file lines for the package files of this Varnock run (Im2K = 0).\n"
            "# Append them to the model's own name file, for example:\n"
            "#   cat model-own.nam model.nam-fragment > model.nam\n"
            "# The array control records of the RCH file name unit 20 and those of the\n"
            "# ETS file unit 19: each file must be opened on that unit. The arrays are\n"
            "# read in fixed format, so BAS6 must NOT carry the option FREE.\n"
            "# The RCH, WEL, DRN and ETS headers save cell-by-cell flows to unit 40: the\n"
            "# DATA(BINARY) line opens that budget file.\n"
            "# The MNW file of this run is created empty: it has no name-file line.\n"
            "# The model also needs its own LIST, DIS, BAS6, flow package (BCF6, LPF or\n"
            "# HUF2), solver and OC lines, on units other than these: 20 12 19 40.\n"
            "RCH             20  model.rch\n"
            "WEL             12  model.wel\n"
            "ETS             19  model.evt\n"
            "DATA(BINARY)    40  model.cbc\n");
}

}  // namespace
}  // namespace varnock::report
