// Whole runs with --report and the name-file fragment: the other outputs keep
// their bytes, the page is self-contained and its recharge map holds what the
// RCH file holds, and the fragment's units are the ones the package files name.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cctype>
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "test_util.hpp"

namespace varnock {
namespace {

using testing::lines_of;
using testing::read_file;
using testing::run_binary;
using testing::RunResult;
using testing::TempDir;
using testing::without_timing;
namespace fs = std::filesystem;

const fs::path& kExample = testing::kExampleDir;


RunResult run_example(const fs::path& dir, const std::vector<std::string>& args) {
  fs::create_directories(dir);
  for (const auto& e : fs::directory_iterator(kExample)) fs::copy_file(e.path(), dir / e.path().filename());
  return run_binary(VARNOCK_BINARY, args, dir);
}

std::map<std::string, std::string> outputs(const fs::path& dir) {
  std::set<std::string> inputs;
  for (const auto& e : fs::directory_iterator(kExample)) inputs.insert(e.path().filename().string());
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (!inputs.count(name)) out[name] = read_file(e.path());
  }
  return out;
}

// An independent base64 decoder (RFC 4648).
std::string unbase64(const std::string& in) {
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (const char c : in) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else continue;
    acc = acc << 6 | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  return out;
}

std::vector<std::uint8_t> inflate(const std::string& z, std::size_t size) {
  std::vector<std::uint8_t> out(size + 1);
  uLongf n = out.size();
  EXPECT_EQ(uncompress(out.data(), &n, reinterpret_cast<const Bytef*>(z.data()), z.size()), Z_OK);
  out.resize(n);
  return out;
}

std::string script(const std::string& page, const std::string& id) {
  const std::string open = "<script id=\"" + id + "\"";
  const std::size_t at = page.find(open);
  if (at == std::string::npos) return {};
  const std::size_t from = page.find('>', at) + 1;
  return page.substr(from, page.find("</script>", from) - from);
}

TEST(ReportRun, OtherOutputsKeepTheirBytesAndThePageStandsAlone) {
  TempDir tmp;
  const RunResult plain = run_example(tmp.path() / "plain", {"model.rsp"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const RunResult with = run_example(tmp.path() / "report", {"model.rsp", "--report"});
  ASSERT_EQ(with.status, 0) << with.err;
  EXPECT_EQ(without_timing(with.out), without_timing(plain.out));

  auto a = outputs(tmp.path() / "plain"), b = outputs(tmp.path() / "report");
  EXPECT_FALSE(a.count("model.html"));
  ASSERT_TRUE(b.count("model.html"));
  const std::string page = b["model.html"];
  b.erase("model.html");
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [name, text] : a) {
    ASSERT_TRUE(b.count(name)) << name;
    EXPECT_EQ(without_timing(b[name]), without_timing(text)) << name;
  }
  EXPECT_TRUE(a.count("model.nam-fragment"));

  // Nothing the page needs comes from elsewhere: no source, link, import or
  // address (the SVG name space is a name, never fetched).
  for (const char* banned : {" src=", " href=", "url(", "@import", "https:", "<link", "<iframe"})
    EXPECT_EQ(page.find(banned), std::string::npos) << banned;
  std::string rest = page;
  for (std::size_t at; (at = rest.find("http://www.w3.org/2000/svg")) != std::string::npos;) rest.erase(at, 26);
  EXPECT_EQ(rest.find("http"), std::string::npos);
  EXPECT_NE(page.find("\"run\":\"model\""), std::string::npos);
  EXPECT_LT(page.size(), 1u << 20);
}

// The lines of the check file and the log that mention a warning or a
// problem, counted while the run wrote them: the numbers the finished files
// give, counted here line by line (the log's last lines, written after the
// page, mention neither).
TEST(ReportRun, ChecksCountTheFinishedFiles) {
  TempDir tmp;
  const RunResult r = run_example(tmp.path(), {"model.rsp", "--report"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = read_file(tmp.path() / "model.html");
  const auto count = [&](const char* file) {
    int warnings = 0, problems = 0;
    for (std::string line : lines_of(read_file(tmp.path() / file))) {
      for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      warnings += line.find("warning") != std::string::npos ? 1 : 0;
      problems += line.find("problem") != std::string::npos ? 1 : 0;
    }
    return std::to_string(warnings).append(",").append(std::to_string(problems));
  };
  const std::string chk = count("model.chk"), log = count("model.log");
  // The example's check file and log both hold warnings.
  EXPECT_NE(chk.substr(0, 2), "0,");
  EXPECT_NE(log.substr(0, 2), "0,");
  const std::string want = "\"checks\":[[\"model.chk\"," + chk + "],[\"model.log\"," + log + "]]";
  EXPECT_NE(page.find(want), std::string::npos) << want;
}

// The example: 20 x 30 cells, 24 stress periods. Every recharge value of the
// RCH file lies in the class the page gives its cell, in each stress period
// and for the mean of the 24.
TEST(ReportRun, RechargeMapHoldsTheRchArrays) {
  TempDir tmp;
  const RunResult r = run_example(tmp.path(), {"model.rsp", "--report"});
  ASSERT_EQ(r.status, 0) << r.err;
  constexpr int nrow = 20, ncol = 30, nsp = 24, ncell = nrow * ncol;
  const std::string page = read_file(tmp.path() / "model.html");

  // The RCH file's arrays, fixed form: a control record, then each row in
  // fields of 12 columns, seven to a line.
  std::vector<std::vector<double>> rch;
  const auto lines = lines_of(read_file(tmp.path() / "model.rch"));
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (lines[k].find("(7G12.5)") == std::string::npos) continue;
    std::vector<double> v;
    while (v.size() < static_cast<std::size_t>(ncell)) {
      const std::string& l = lines.at(++k);
      for (std::size_t f = 0; f + 12 <= l.size(); f += 12) v.push_back(std::stod(l.substr(f, 12)));
    }
    EXPECT_EQ(v.size(), static_cast<std::size_t>(ncell));
    rch.push_back(v);
  }
  ASSERT_EQ(rch.size(), static_cast<std::size_t>(nsp));
  std::vector<double> mean(ncell, 0.0);
  for (const auto& v : rch)
    for (int c = 0; c < ncell; ++c) mean[static_cast<std::size_t>(c)] += v[static_cast<std::size_t>(c)] / nsp;

  const std::vector<std::uint8_t> marks = inflate(unbase64(script(page, "marks")), ncell);
  ASSERT_EQ(marks.size(), static_cast<std::size_t>(ncell));
  // Cell after cell: the codes of stress periods 1..24, then of the mean.
  const std::vector<std::uint8_t> codes = inflate(unbase64(script(page, "map-recharge")), ncell * (nsp + 1));
  ASSERT_EQ(codes.size(), static_cast<std::size_t>(ncell * (nsp + 1)));

  std::smatch m;
  const std::string facts = script(page, "facts");
  ASSERT_TRUE(std::regex_search(facts, m, std::regex(R"re(\{"key":"recharge","positive":(\d+),"negative":(\d+),"ranges":\[(.*?)\]\})re")));
  std::vector<std::pair<double, double>> ranges;
  const std::string list = m[3];
  const std::regex pair(R"re(\[([-0-9.e+]+),([-0-9.e+]+)\])re");
  for (auto it = std::sregex_iterator(list.begin(), list.end(), pair); it != std::sregex_iterator(); ++it)
    ranges.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  ASSERT_EQ(ranges.size(), static_cast<std::size_t>(std::stoi(m[1]) + std::stoi(m[2])));

  int active = 0, checked = 0;
  for (int c = 0; c < ncell; ++c) {
    if (marks[static_cast<std::size_t>(c)] != 0) {
      for (int s = 0; s <= nsp; ++s) EXPECT_EQ(codes[static_cast<std::size_t>(c * (nsp + 1) + s)], 0);
      continue;
    }
    ++active;
    for (int s = 0; s <= nsp; ++s) {
      const double v = s < nsp ? rch[static_cast<std::size_t>(s)][static_cast<std::size_t>(c)] : mean[static_cast<std::size_t>(c)];
      const int code = codes[static_cast<std::size_t>(c * (nsp + 1) + s)];
      if (code == 0) {
        EXPECT_EQ(v, 0.0) << "cell " << c << " period " << s;
        continue;
      }
      ASSERT_LE(code, static_cast<int>(ranges.size()));
      const auto [lo, hi] = ranges[static_cast<std::size_t>(code - 1)];
      // Values are kept to 8 significant bits, the RCH file to 5 digits.
      EXPECT_GE(v, lo * (1 - 5e-3)) << "cell " << c << " period " << s;
      EXPECT_LE(v, hi * (1 + 5e-3)) << "cell " << c << " period " << s;
      ++checked;
    }
  }
  // The example's grid file: of its 600 columns 164 are inactive in both
  // layers and 6 are constant head in the highest cell that is not inactive,
  // which leaves 430 active; most of them get recharge.
  EXPECT_EQ(active, 430);
  EXPECT_GT(checked, active * nsp / 2);
}

// The units in the fragment are those the package files name.
struct UnitCase {
  const char* name;
  std::vector<std::string> synth;  // extra varnock-synth options
};

void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.name; }

class FragmentUnits : public ::testing::TestWithParam<UnitCase> {};

TEST_P(FragmentUnits, AreTheUnitsThePackageFilesName) {
  TempDir dir;
  std::vector<std::string> args{"--out", "model", "--rows", "6", "--cols", "8", "--years", "1"};
  args.insert(args.end(), GetParam().synth.begin(), GetParam().synth.end());
  const RunResult gen = run_binary(VARNOCK_SYNTH, args, dir.path());
  ASSERT_EQ(gen.status, 0) << gen.err;
  const fs::path model = dir.path() / "model";
  const RunResult r = run_binary(VARNOCK_BINARY, {"model.rsp"}, model);
  ASSERT_EQ(r.status, 0) << r.err;

  std::map<std::string, std::pair<int, std::string>> entry;  // file type -> unit, file
  for (const std::string& l : lines_of(read_file(model / "model.nam-fragment"))) {
    if (l.starts_with("#")) continue;
    std::istringstream in(l);
    std::string type, file;
    int unit = 0;
    ASSERT_TRUE(in >> type >> unit >> file) << l;
    entry[type] = {unit, file};
  }
  const bool fixed = entry.count("DRN") > 0;
  ASSERT_TRUE(fixed || entry.count("DRT"));
  for (const char* type : {"RCH", "WEL", "ETS"}) ASSERT_TRUE(entry.count(type)) << type;

  // Array control records: the fixed form names a unit in columns 1-10.
  const auto control_units = [&](const std::string& type, const std::string& marker) {
    std::set<int> units;
    for (const std::string& l : lines_of(read_file(model / entry[type].second)))
      if (l.find(marker) != std::string::npos) units.insert(std::stoi(l.substr(0, 10)));
    return units;
  };
  const auto header = [&](const std::string& type, std::size_t line) {
    std::istringstream in(lines_of(read_file(model / entry[type].second)).at(line));
    std::vector<int> v;
    for (int x; in >> x;) v.push_back(x);
    return v;
  };
  if (fixed) {
    EXPECT_EQ(control_units("RCH", "(7G12.5)"), std::set<int>{entry["RCH"].first});
    EXPECT_EQ(control_units("ETS", "(7f11.0)"), std::set<int>{entry["ETS"].first});
    // Budget unit of the RCH (item 1: option, IRCHCB), WEL (MXACTW, IWELCB),
    // DRN (MXACTD, IDRNCB) and ETS (NETSOP, IETSCB) headers.
    ASSERT_TRUE(entry.count("DATA(BINARY)"));
    const int budget = entry["DATA(BINARY)"].first;
    for (const char* type : {"RCH", "WEL", "DRN", "ETS"}) EXPECT_EQ(header(type, 0).at(1), budget) << type;
    EXPECT_FALSE(entry.count("FHB"));
  } else {
    EXPECT_EQ(control_units("RCH", "(7G12.5)"), std::set<int>{});
    EXPECT_FALSE(entry.count("DATA(BINARY)"));
    for (const char* type : {"RCH", "WEL", "DRT", "ETS"}) EXPECT_EQ(header(type, 0).at(1), 0) << type;
    // FHB: the time and flow records (lines 2 and 4) name the unit the file is read on.
    ASSERT_TRUE(entry.count("FHB"));
    EXPECT_EQ(header("FHB", 1).at(0), entry["FHB"].first);
    EXPECT_EQ(header("FHB", 3).at(0), entry["FHB"].first);
  }
  // Every unit once.
  std::set<int> units;
  for (const auto& [type, e] : entry) EXPECT_TRUE(units.insert(e.first).second) << type;
}

INSTANTIATE_TEST_SUITE_P(Forms, FragmentUnits,
                         ::testing::Values(UnitCase{"fixed", {"--im2k", "0", "--ibflx", "1"}},
                                           UnitCase{"free", {"--im2k", "1", "--ibflx", "1"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace varnock
