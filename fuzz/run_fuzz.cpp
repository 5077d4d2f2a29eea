// A whole run of a small model with one input replaced by the fuzzer's bytes.
//   VARNOCK_FUZZ_MODEL   folder of the model (model.rsp and every input)
//   VARNOCK_FUZZ_TARGET  the file the bytes replace (model.rsp, control.dat, ...)
// The run happens in this process, in a scratch folder (under /dev/shm when
// there is one) that holds a copy of the model. A run may stop on a problem it
// reports; any other end (an internal error, a sanitizer report, a crash)
// is a finding.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "control/driver.hpp"
#include "control/run_state.hpp"
#include "textio/stop.hpp"
#include "textio/units.hpp"

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> g_model;  // file name -> bytes
std::string g_target;
std::string g_folder;  // the scratch folder, removed at exit

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void put(const std::string& name, const char* data, std::size_t size) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr) {
    std::perror(name.c_str());
    std::abort();
  }
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

[[noreturn]] void usage(const char* why) {
  std::fprintf(stderr, "run_fuzz: %s (set VARNOCK_FUZZ_MODEL and VARNOCK_FUZZ_TARGET)\n", why);
  std::exit(2);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* model = std::getenv("VARNOCK_FUZZ_MODEL");
  const char* target = std::getenv("VARNOCK_FUZZ_TARGET");
  if (model == nullptr || target == nullptr) usage("no model");
  for (const auto& e : fs::directory_iterator(model))
    if (e.is_regular_file()) g_model[e.path().filename().string()] = slurp(e.path());
  g_target = target;
  if (!g_model.count(g_target)) usage("the target is not a file of the model");
  const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string tmpl = (base / "varnock-fuzz-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) usage("no scratch folder");
  g_folder = tmpl;
  fs::current_path(g_folder);
  std::atexit([] {
    std::error_code ec;
    fs::current_path("/", ec);
    fs::remove_all(g_folder, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Outputs of the run before are removed: each run starts from the model alone.
  for (const auto& e : fs::directory_iterator(".")) {
    std::error_code ec;
    if (!g_model.count(e.path().filename().string())) fs::remove_all(e.path(), ec);
  }
  for (const auto& [name, bytes] : g_model) {
    if (name == g_target) put(name, reinterpret_cast<const char*>(data), size);
    else put(name, bytes.data(), bytes.size());
  }
  varnock::textio::Units u;
  varnock::RunState st;
  try {
    varnock::varnock_main(u, st, {"model.rsp"});
  } catch (const varnock::RunStop&) {
    // A stop the run reported.
  } catch (const std::bad_alloc&) {
    // The model asked for more memory than there is: reported as such.
  }
  // Anything else thrown leaves here and ends the fuzzer as a finding.
  u.close_all();
  return 0;
}
