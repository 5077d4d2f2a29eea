// Throughput of the record counters on large inputs: a consumptive-use file
// (cucnt: a few header fields converted per structure, every other record
// passed over) and an irrigation-well file (welcnt: every record converted
// and traced to the debug file). The files are generated here from a fixed
// seed on the first run and kept in the data folder.
//
// Flags besides Google Benchmark's:
//   --data-dir=DIR  where the data files go, and the working folder of the
//                   counters (default: a new temporary directory, removed at exit)

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "control/counters.hpp"
#include "control/run_state.hpp"
#include "textio/stop.hpp"
#include "textio/units.hpp"

namespace fs = std::filesystem;
using varnock::Dims;
using varnock::textio::Units;

namespace {

// Sizes of the work.
constexpr int kCuStructures = 500;
constexpr int kCuFirstYear = 1946;
constexpr int kCuYears = 60;
constexpr int kWellStructures = 10'000;
constexpr int kParcelsPerStructure = 5;
constexpr int kWellsPerParcel = 8;

fs::path g_dir;

struct Rng {
  std::uint64_t s;
  std::uint64_t next() {
    std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
};

// Writes the file unless it already holds exactly these bytes.
void put_file(const fs::path& path, const std::string& bytes) {
  std::error_code ec;
  if (fs::exists(path, ec) && fs::file_size(path, ec) == bytes.size()) {
    std::ifstream in(path, std::ios::binary);
    std::string old(bytes.size(), '\0');
    in.read(old.data(), static_cast<std::streamsize>(old.size()));
    if (old == bytes) return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "count_bench: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

void line(std::string& s, const char* fmt, auto... v) {
  char buf[256];
  const int n = std::snprintf(buf, sizeof buf, fmt, v...);
  s.append(buf, static_cast<std::size_t>(n));
  s += '\n';
}

// A consumptive-use file laid out as the CU model writes it: per structure
// the ID line, 6 title records, the year-span record, the annual summary and
// 20 records per year (year, 6 parameter records, 12 months, a total), and 2
// closing records: 41 + 21 x years records, most of them ~150 characters.
std::uintmax_t make_cu_file(const fs::path& path) {
  Rng rng{20240701};
  std::string s;
  s.reserve(static_cast<std::size_t>(kCuStructures) * (41 + 21 * kCuYears) * 152);
  auto month_row = [&](const char* label) {
    char buf[200];
    int n = std::snprintf(buf, sizeof buf, "  %-6s", label);
    for (int k = 0; k < 13; ++k) n += std::snprintf(buf + n, sizeof buf - n, "%11.2f", rng.unit() * 5000.0);
    s.append(buf, static_cast<std::size_t>(n));
    s += '\n';
  };
  for (int k = 1; k <= kCuStructures; ++k) {
    line(s, "           ST%-10d%-24s", 100000 + k, "IRRIGATION DITCH CO.");
    for (int i = 0; i < 6; ++i) line(s, " Consumptive use model output, title record %d", i + 1);
    line(s, "  Years of data:%4d - %4d", kCuFirstYear, kCuFirstYear + kCuYears - 1);
    for (int i = 0; i < kCuYears + 31; ++i) month_row("ANNUAL");
    for (int y = 0; y < kCuYears; ++y) {
      line(s, "%4d", kCuFirstYear + y);
      for (int i = 0; i < 6; ++i) month_row("PARAM");
      static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
      for (const char* m : kMonths) month_row(m);
      month_row("TOTAL");
    }
    month_row("AVG");
    month_row("END");
  }
  put_file(path, s);
  return s.size();
}

// An irrigation-well file: structures of parcels of wells, in the columns the
// well reader takes.
std::uintmax_t make_well_file(const fs::path& path) {
  Rng rng{20240702};
  std::string s = "# Irrigation wells by structure and parcel\n# generated\n";
  for (int k = 1; k <= kWellStructures; ++k) {
    line(s, "S%-11d%12d%12.1f%12.1f", 1000000 + k, kParcelsPerStructure, rng.unit() * 5000.0, rng.unit() * 4000.0);
    for (int p = 1; p <= kParcelsPerStructure; ++p) {
      line(s, "P%06d_%-4d%12d%12.1f%12.1f%12d", k, p, kWellsPerParcel, rng.unit() * 900.0, rng.unit() * 800.0,
           static_cast<int>(rng.next() % 2));
      for (int w = 0; w < kWellsPerParcel; ++w) {
        line(s, "%12d%12d%12d%12.1f%12d", 1 + static_cast<int>(rng.next() % 3), 1 + static_cast<int>(rng.next() % 900),
             1 + static_cast<int>(rng.next() % 900), rng.unit() * 3000.0, 1950 + static_cast<int>(rng.next() % 56));
      }
    }
  }
  put_file(path, s);
  return s.size();
}

std::uintmax_t cu_bytes() {
  static const std::uintmax_t n = make_cu_file(g_dir / "cu_count.txt");
  return n;
}

std::uintmax_t well_bytes() {
  static const std::uintmax_t n = make_well_file(g_dir / "wells_count.txt");
  return n;
}

// One counter over its file per iteration, from opening the input to closing
// every unit (which puts the last of the check and debug files on disk). The
// previous iteration's outputs are deleted untimed, as a fresh run finds none.
template <class Count, class Check>
void run_counter(benchmark::State& st, int unit, const fs::path& input, std::uintmax_t bytes, Count count,
                 Check check) {
  for (auto _ : st) {
    st.PauseTiming();
    fs::remove(g_dir / "count.chk");
    fs::remove(g_dir / "zor_wel_debug.out");
    st.ResumeTiming();
    Dims d;
    Units u;
    if (!u.open_new(varnock::unit::check, (g_dir / "count.chk").string()) || !u.open_old(unit, input.string())) {
      st.SkipWithError("cannot open the files");
      return;
    }
    try {
      count(u, d);
    } catch (const varnock::RunStop&) {
      st.SkipWithError("the counter stopped the run");
      return;
    }
    u.close_all();
    if (!check(d)) {
      st.SkipWithError("wrong counts");
      return;
    }
  }
  st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * bytes));
}

void bench_cucnt(benchmark::State& st) {
  const auto bytes = cu_bytes();
  run_counter(
      st, 30, g_dir / "cu_count.txt", bytes, [](Units& u, Dims& d) { varnock::cucnt(u, d); },
      [](const Dims& d) { return d.ndc == kCuStructures && d.nyrs == kCuYears; });
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations()) * kCuStructures * (41 + 21 * kCuYears));
}

void bench_welcnt(benchmark::State& st) {
  const auto bytes = well_bytes();
  run_counter(
      st, 40, g_dir / "wells_count.txt", bytes, [](Units& u, Dims& d) { varnock::welcnt(u, d); },
      [](const Dims& d) {
        return d.ndw == kWellStructures && d.ndpa == kWellStructures * kParcelsPerStructure &&
               d.nwell == kWellStructures * kParcelsPerStructure * kWellsPerParcel && d.nhdwel == 2;
      });
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations()) * kWellStructures *
                       (1 + kParcelsPerStructure * (1 + kWellsPerParcel)));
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
    std::string tmpl = (fs::temp_directory_path() / "varnock_count_bench.XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
      std::perror("count_bench: mkdtemp");
      return 1;
    }
    g_dir = tmpl;
    own_dir = true;
  }
  fs::create_directories(g_dir);
  g_dir = fs::absolute(g_dir);
  // welcnt writes its debug file into the working folder.
  const fs::path old_cwd = fs::current_path();
  fs::current_path(g_dir);

  benchmark::RegisterBenchmark("count/cucnt", bench_cucnt)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("count/welcnt", bench_welcnt)->UseRealTime()->Unit(benchmark::kMillisecond);
  int n = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::current_path(old_cwd);
  if (own_dir) fs::remove_all(g_dir);
  return 0;
}
