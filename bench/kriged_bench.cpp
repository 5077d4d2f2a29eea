// Reading monthly kriged precipitation grids (free format): 1200 grids of
// 200 x 400 cells, about 700 MB of text. Reports bytes/s and the storage the
// grids take against the floats they hold.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "control/run_state.hpp"
#include "input/precipitation.hpp"
#include "textio/buffer.hpp"
#include "textio/fields.hpp"
#include "textio/units.hpp"

namespace fs = std::filesystem;
using namespace varnock;

namespace {

constexpr std::int32_t kRows = 200, kCols = 400, kMonths = 1200, kFirstYear = 1950;
std::string g_dir;

// The grid file: a comment, then per month "month year" and one record per row.
fs::path data_file() {
  const fs::path p = fs::path(g_dir) / "kriged_1200x200x400.dat";
  // A file already at this path is used as it stands, without checking its contents, so a change
  // to the sizes or values needs a fresh folder.
  if (fs::exists(p)) return p;
  std::FILE* f = std::fopen(p.c_str(), "wb");
  textio::TextBuffer b;
  b.append("# kriged precipitation, inches per month\n");
  std::vector<float> row(kCols);
  for (std::int32_t n = 0; n < kMonths; ++n) {
    char head[32];
    // Each month's header is " month year", e.g. n = 13 gives " 2 1951".
    std::snprintf(head, sizeof head, " %d %d\n", n % 12 + 1, kFirstYear + n / 12);
    b.append(head);
    for (std::int32_t i = 0; i < kRows; ++i) {
      for (std::int32_t j = 0; j < kCols; ++j)
        row[static_cast<std::size_t>(j)] = 0.05f + 0.01f * static_cast<float>((i * 7 + j * 3 + n * 11) % 150);
      textio::put_fixed_run(b, row.data(), row.size(), 6, 2);
      b += '\n';
    }
    // Flushing once the buffer passes 16 MiB keeps the 700 MB of text from being held in memory at
    // once.
    if (b.size() > (1u << 24)) {
      std::fwrite(b.data(), 1, b.size(), f);
      b.clear();
    }
  }
  // Writes what is left after the last flush.
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
  return p;
}

void bench_read_kriged(benchmark::State& st) {
  const fs::path file = data_file();
  const auto bytes = static_cast<std::int64_t>(fs::file_size(file));
  RunState rs;
  rs.nrow = kRows;
  rs.ncol = kCols;
  rs.ctl.iyrbeg = kFirstYear;
  rs.ctl.iyrend = kFirstYear + kMonths / 12 - 1;
  double held = 0, floats = 0;
  for (auto _ : st) {
    textio::Units u;
    u.open_new(unit::log, "/dev/null");
    if (!u.open_old(unit::kriged_ppt, file.string())) {
      st.SkipWithError("cannot open the grid file");
      return;
    }
    KrigedPpt k;
    readppt1(u, rs, k);
    // Every one of the 1200 grids must have been read.
    if (k.nrec != kMonths) {
      st.SkipWithError("not every grid was read");
      return;
    }
    // Counts the outer vector's reserved slots, then each grid's reserved floats, so spare
    // capacity shows up as overhead.
    held = static_cast<double>(k.grids.capacity()) * sizeof(std::vector<float>);
    for (const auto& g : k.grids) held += static_cast<double>(g.capacity()) * sizeof(float);
    // 1200 x 200 x 400 x 4 bytes = 384,000,000, so grids_MB reports 384.
    floats = static_cast<double>(kMonths) * kRows * kCols * sizeof(float);
  }
  st.SetBytesProcessed(st.iterations() * bytes);
  st.counters["grids_MB"] = floats / 1e6;
  // A ratio of 1.0 means the grids take no room beyond their floats; the guard leaves it at 0 when
  // no iteration ran.
  st.counters["held_ratio"] = floats > 0 ? held / floats : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (i > 0 && a.rfind("--data-dir=", 0) == 0) g_dir = a.substr(11);
    else args.push_back(argv[i]);
  }
  // The default is the temporary directory itself, which is not removed, so the data file is kept
  // for later runs.
  if (g_dir.empty()) g_dir = fs::temp_directory_path().string();
  fs::create_directories(g_dir);
  benchmark::RegisterBenchmark("read/kriged_grids", bench_read_kriged)->UseRealTime()->Unit(benchmark::kMillisecond);
  int n = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
