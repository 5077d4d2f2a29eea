// The same inputs give the same bytes in every output, run after run and
// whatever number of threads the parallel loops get; only the log's
// elapsed-time lines may differ. Each stage that formats on a second thread
// (recharge, pumping, ET) is at work in these models.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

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



// Every file of the folder that the generator did not write, by name.
std::map<std::string, std::string> outputs(const fs::path& dir, const std::map<std::string, std::string>& inputs) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (!inputs.count(name) && e.is_regular_file()) files[name] = without_timing(read_file(e.path()));
  }
  return files;
}

std::map<std::string, std::string> folder(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = read_file(e.path());
  return files;
}

// Runs a copy of the generated model in `dir` with `threads` OpenMP threads.
std::map<std::string, std::string> run_copy(const fs::path& model, const fs::path& dir, const char* threads,
                                            const std::map<std::string, std::string>& inputs) {
  fs::copy(model, dir);
  ::setenv("OMP_NUM_THREADS", threads, 1);
  const RunResult r = run_binary(VARNOCK_BINARY, {"model.rsp"}, dir);
  ::unsetenv("OMP_NUM_THREADS");
  EXPECT_EQ(r.status, 0) << r.err;
  auto files = outputs(dir, inputs);
  files["(screen)"] = without_timing(r.out + r.err);
  return files;
}

TEST(Determinism, SameBytesRunAfterRunAndWithOneOrTwoThreads) {
  struct Model {
    const char* what;
    std::vector<std::string> options;
  };
  const std::vector<Model> models{
      {"every stage, MODFLOW 1998, boundary flux by conductance",
       {"--isir", "2", "--ibfdist", "1", "--mi-wells", "6", "--springs", "4", "--flowing-wells", "5"}},
      {"every stage, MODFLOW 2000, sprinkler allocation", {"--isir", "2", "--im2k", "1", "--ipmp", "2"}},
  };
  for (const Model& m : models) {
    SCOPED_TRACE(m.what);
    TempDir tmp;
    std::vector<std::string> args{"--out", "model"};
    args.insert(args.end(), m.options.begin(), m.options.end());
    const RunResult gen = run_binary(VARNOCK_SYNTH, args, tmp.path());
    ASSERT_EQ(gen.status, 0) << gen.err;
    const fs::path model = tmp.path() / "model";
    const auto inputs = folder(model);

    const auto one = run_copy(model, tmp.path() / "one", "1", inputs);
    const auto two = run_copy(model, tmp.path() / "two", "2", inputs);
    const auto again = run_copy(model, tmp.path() / "again", "2", inputs);
    ASSERT_TRUE(one.count("model.wel") && one.count("model.rch") && one.count("temp")) << "not a pumping run";
    EXPECT_FALSE(one.at("model.wel").empty());
    EXPECT_GT(one.size(), 30u);  // every output family of the run
    for (const auto* other : {&two, &again}) {
      ASSERT_EQ(other->size(), one.size());
      for (const auto& [name, bytes] : one) {
        ASSERT_TRUE(other->count(name)) << name;
        EXPECT_TRUE(other->at(name) == bytes) << name << " differs";
      }
    }
  }
}

}  // namespace
}  // namespace varnock
