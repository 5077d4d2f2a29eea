// Throughput and memory of the consumptive-use reader on a large file: 500
// structures x 60 years (650,500 records, about 130 MB), read with the split
// of unused water (ISwGw = 1) and one sub-irrigated crop, the .swr file
// written, no echo. The file is written here on the first run, column by
// column with the test fixture's writer, and kept in the data folder.
//
// Besides the rate, the benchmark reports (as counters) the memory of one
// read measured in a separate pass before the timed runs:
//   arrays_MB   the tables the reader fills
//   peak_MB     growth of the peak resident size over the pass
//   mapped_MB   of that, pages of the memory-mapped input file
//   own_ratio   (peak - mapped) / arrays: the reader's own memory per byte of its tables
//
// Flags besides Google Benchmark's:
//   --data-dir=DIR  where the data file and the run's outputs go (default: a
//                   new temporary directory, removed at exit)

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "control/run_state.hpp"
#include "input/cu_data.hpp"
#include "input/cu_fixture.hpp"
#include "textio/stop.hpp"
#include "textio/units.hpp"

namespace fs = std::filesystem;
namespace fx = varnock::cu_fixture;
using varnock::CuData;
using varnock::RunState;
using varnock::textio::Units;

namespace {

constexpr int kStructures = 500;
constexpr int kFirstYear = 1946;
constexpr int kYears = 60;
constexpr int kCrops = 1;

fs::path g_dir;

struct Rng {
  std::uint64_t s;
  std::uint64_t next() {
    std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, hi), to two decimals.
  float cents(double hi) {
    const double u = static_cast<double>(next() >> 11) * 0x1.0p-53;
    return static_cast<float>(static_cast<std::int64_t>(u * hi * 100.0)) / 100.0f;
  }
};

// Monthly budgets of plausible size: a season from April to October.
fx::Block make_block(int k, Rng& rng) {
  char id[16];
  std::snprintf(id, sizeof id, "WD%06d", k);
  fx::Block b{id, "IRRIGATION DITCH CO.", kFirstYear, kFirstYear + kYears - 1, {}};
  for (int year = b.first; year <= b.last; ++year) {
    fx::Year y;
    y.year = year;
    y.p1 = 40.0f + rng.cents(60.0);
    y.p2 = rng.cents(100.0);
    const float acres = 200.0f + rng.cents(5000.0);
    y.areas = {acres * 0.4f, acres * 0.7f, acres};
    for (int m = 1; m <= 12; ++m) {
      fx::Month& mo = y.months[static_cast<std::size_t>(m - 1)];
      const bool season = m >= 4 && m <= 10;
      const double scale = season ? acres * 0.6 : acres * 0.02;
      mo.req = rng.cents(scale * 0.5);
      mo.div = rng.cents(scale);
      mo.loss = mo.div * 0.2f;
      mo.swrf = rng.cents(scale * 0.3);
      mo.gwsp = rng.cents(scale * 0.2);
      mo.gwns = rng.cents(scale * 0.2);
      mo.gwdv = mo.gwsp + mo.gwns;
      mo.gwrf = rng.cents(scale * 0.1);
      mo.defs = rng.cents(scale * 0.05);
      for (int j = 0; j < kCrops; ++j) {
        mo.crops.push_back(rng.cents(scale * 0.01));
        mo.crops.push_back(rng.cents(acres * 0.05));
      }
      mo.extra = mo.crops.empty() ? 0.0f : mo.crops[0];
    }
    b.years.push_back(y);
  }
  return b;
}

// Writes the file unless it already holds exactly these bytes.
std::uintmax_t make_cu_file(const fs::path& path) {
  Rng rng{20240801};
  std::string text;
  for (int k = 1; k <= kStructures; ++k) text += fx::text(std::vector<fx::Block>{make_block(k, rng)});
  std::error_code ec;
  bool same = false;
  if (fs::exists(path, ec) && fs::file_size(path, ec) == text.size()) {
    std::ifstream in(path, std::ios::binary);
    std::string old(text.size(), '\0');
    in.read(old.data(), static_cast<std::streamsize>(old.size()));
    same = old == text;
  }
  if (!same) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) {
      std::fprintf(stderr, "cu_bench: cannot write %s\n", path.c_str());
      std::exit(1);
    }
  }
  return text.size();
}

std::uintmax_t cu_bytes() {
  static const std::uintmax_t n = make_cu_file(g_dir / "cu_read.txt");
  return n;
}

RunState run_state() {
  RunState st;
  st.sw.irch = 1;
  st.sw.ipmp = 1;
  st.sw.isir = kCrops;
  st.sw.iswgw = 1;
  st.ctl.iyrbeg = kFirstYear;
  st.ctl.iyrend = kFirstYear + kYears - 1;
  st.dims.ndc = kStructures;
  st.dims.nyrs = kYears;
  return st;
}

// Standard output goes to /dev/null while it lives: the reader's progress
// lines would otherwise fill the benchmark's report.
class QuietScreen {
 public:
  QuietScreen() {
    std::fflush(stdout);
    saved_ = ::dup(1);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 1);
      ::close(null);
    }
  }
  ~QuietScreen() {
    if (saved_ < 0) return;
    ::dup2(saved_, 1);
    ::close(saved_);
  }
  QuietScreen(const QuietScreen&) = delete;
  QuietScreen& operator=(const QuietScreen&) = delete;

 private:
  int saved_ = -1;
};

// One read, from opening the units to closing them (the outputs on disk).
// False when the run stopped or the tables do not hold what was written.
bool read_once(CuData& cu, const std::function<void()>& before_close = {}) {
  const QuietScreen quiet;
  const RunState st = run_state();
  Units u;
  for (const auto& [n, name] : {std::pair{varnock::unit::log, "run.log"},
                                {varnock::unit::listing, "run.out"},
                                {varnock::unit::check, "run.chk"},
                                {varnock::unit::swr, "run.swr"}})
    if (!u.open_new(n, (g_dir / name).string())) return false;
  if (!u.open_old(varnock::unit::cu, (g_dir / "cu_read.txt").string())) return false;
  try {
    varnock::PoolUsage usage;
    varnock::allocate_cu(cu, st, usage);
    varnock::read_cu(u, st, cu, {});
  } catch (const varnock::RunStop&) {
    return false;
  }
  if (before_close) before_close();
  u.close_all();
  return cu.ndc == kStructures && cu.nyrs == kYears &&
         cu.cudat(varnock::cu_slot::year, kStructures, kYears, 12) == static_cast<float>(kFirstYear + kYears - 1);
}

// kB figures of /proc/self/status.
std::int64_t status_kb(std::string_view key) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ':')
      return std::atoll(line.c_str() + key.size() + 1);
  return -1;
}

struct Memory {
  double arrays_mb = 0, peak_mb = 0, mapped_mb = 0;
  bool ok = false;
};

// One read with the peak resident size reset before it (clear_refs 5).
Memory measure() {
  Memory m;
  { std::ofstream("/proc/self/clear_refs") << "5"; }
  const std::int64_t rss0 = status_kb("VmRSS"), file0 = status_kb("RssFile");
  std::int64_t file_in_read = file0;
  CuData cu;
  m.ok = read_once(cu, [&] { file_in_read = status_kb("RssFile"); });
  const std::int64_t hwm = status_kb("VmHWM");
  const double bytes =
      4.0 * static_cast<double>(cu.cudat.size() + cu.siriwr.size() + cu.sirarea.size() + cu.swtosw.size() +
                                cu.spray.size() + cu.floodaw.size() + cu.floodac.size() + cu.cuyrs.size()) +
      36.0 * cu.ndc;
  m.arrays_mb = bytes / 1e6;
  m.peak_mb = static_cast<double>(hwm - rss0) * 1024.0 / 1e6;
  m.mapped_mb = static_cast<double>(file_in_read - file0) * 1024.0 / 1e6;
  return m;
}

void bench_read_cu(benchmark::State& st) {
  const auto bytes = cu_bytes();
  static const Memory mem = measure();
  if (!mem.ok) {
    st.SkipWithError("the reader stopped or read the wrong values");
    return;
  }
  for (auto _ : st) {
    CuData cu;
    if (!read_once(cu)) {
      st.SkipWithError("the reader stopped or read the wrong values");
      return;
    }
  }
  st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * bytes));
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations()) * kStructures * (41 + 21 * kYears));
  st.counters["arrays_MB"] = mem.arrays_mb;
  st.counters["peak_MB"] = mem.peak_mb;
  st.counters["mapped_MB"] = mem.mapped_mb;
  st.counters["own_ratio"] = mem.arrays_mb > 0 ? (mem.peak_mb - mem.mapped_mb) / mem.arrays_mb : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (i > 0 && a.starts_with("--data-dir=")) {
      g_dir = std::string(a.substr(11));
    } else {
      args.push_back(argv[i]);
    }
  }
  bool own_dir = false;
  if (g_dir.empty()) {
    std::string tmpl = (fs::temp_directory_path() / "varnock_cu_bench.XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
      std::perror("cu_bench: mkdtemp");
      return 1;
    }
    g_dir = tmpl;
    own_dir = true;
  }
  fs::create_directories(g_dir);
  g_dir = fs::absolute(g_dir);

  benchmark::RegisterBenchmark("read/cu_data", bench_read_cu)->UseRealTime()->Unit(benchmark::kMillisecond);
  int n = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (own_dir) fs::remove_all(g_dir);
  return 0;
}
