// Helpers shared by the tests of the scenario generator's file writers:
// writing one input family into a folder, finding the file bound to a key,
// the same-seed check, and the names the tests read the files with.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "control/run_state.hpp"
#include "synth/writers.hpp"
#include "test_util.hpp"
#include "textio/units.hpp"

namespace varnock::synth_test {

namespace fs = std::filesystem;
using testing::lines_of;
using testing::read_file;
using testing::TempDir;
using textio::Format;
using textio::FString;
using textio::ReadStatus;
using textio::Units;

/// One writer of an input family (write_cu, write_wells, ...).
using Writer = void (*)(const synth::Scenario&, synth::Model&);

/// Writes the family of `s` with `write` into `dir`, made when missing.
inline synth::Model write_family(const synth::Scenario& s, const fs::path& dir, Writer write) {
  fs::create_directories(dir);
  synth::Model m;
  m.dir = dir;
  write(s, m);
  return m;
}

/// A scenario and the model folder one writer wrote it into.
struct Generated {
  synth::Scenario s;
  synth::Model m;
};

/// Builds the scenario of `o` and writes its family with `write` into `dir`.
inline Generated generate(const synth::Options& o, const fs::path& dir, Writer write) {
  Generated g{synth::build_scenario(o), {}};
  g.m = write_family(g.s, dir, write);
  return g;
}

/// The path of the file bound to `key`; empty, and a failure, when none is.
inline std::string file_of(const synth::Model& m, const std::string& key) {
  for (const auto& [k, file] : m.bound)
    if (k == key) return m.path(file).string();
  ADD_FAILURE() << "no file bound to " << key;
  return "";
}

/// The records with '#' in column 1 that lead `text`.
inline int leading_comments(const std::string& text) {
  int n = 0;
  for (const std::string& l : lines_of(text)) {
    if (l.empty() || l[0] != '#') break;
    ++n;
  }
  return n;
}

/// Opens the check file and the log that the counters write to.
inline void open_check_and_log(Units& u) {
  ASSERT_TRUE(u.open_new(unit::check, "run.chk"));
  ASSERT_TRUE(u.open_new(unit::log, "run.log"));
}

/// What `expect_seed_determinism` generates and checks.
struct SeedCheck {
  Writer write;
  synth::Options options;
  std::uint64_t other_seed;
  std::vector<std::string> keys;            // every key the family binds
  std::vector<std::string> seed_free = {};  // keys whose file follows the shared model alone
};

/// Same seed, same bytes; other seed, other bytes. Writes the family of
/// `c.options` twice and once more with `c.other_seed`, into the folders a, b
/// and c below `dir`. Every run binds `c.keys` and nothing else, each to the
/// same file name; every file is non-empty and the same byte for byte in both
/// runs of the seed, and differs under the other seed unless its key is one
/// of `c.seed_free`. Returns the model of the first run.
inline synth::Model expect_seed_determinism(const fs::path& dir, const SeedCheck& c) {
  synth::Options o = c.options;
  const Generated a = generate(o, dir / "a", c.write);
  const Generated b = generate(o, dir / "b", c.write);
  o.seed = c.other_seed;
  const Generated other = generate(o, dir / "c", c.write);
  EXPECT_EQ(a.m.bound.size(), c.keys.size());
  for (const std::string& key : c.keys) EXPECT_FALSE(file_of(a.m, key).empty()) << key;
  EXPECT_EQ(b.m.bound, a.m.bound);
  EXPECT_EQ(other.m.bound, a.m.bound);
  for (const auto& [key, file] : a.m.bound) {
    SCOPED_TRACE(key);
    const std::string text = read_file(a.m.path(file));
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text, read_file(b.m.path(file)));
    if (std::find(c.seed_free.begin(), c.seed_free.end(), key) == c.seed_free.end()) {
      EXPECT_NE(text, read_file(other.m.path(file)));
    }
  }
  return a.m;
}

}  // namespace varnock::synth_test
