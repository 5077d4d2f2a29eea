// Stress-period averaging of the gridded precipitation methods on a 200 x 400
// grid, one stress period per month, models built in memory:
//   average/kriged_1200          PptAve2 over 1200 monthly kriged grids (1950-2049)
//                                with monthly land-use factors and sand-dune cells;
//   average/orographic_cached    PptAve3X over 360 stress periods (30 years, 20
//                                stations), periods with the same months sharing one grid;
//   average/orographic_uncached  the same with every stress period computed afresh.
// One iteration is one full pass over the stress periods; items are
// stress-period cells (NROW x NCOL x NSP). The orographic loops use the
// default OpenMP thread count. The listing, log and check units go to files
// in --data-dir; the screen (standard output) goes to /dev/null while a pass
// runs, the way a batch run's screen is usually discarded.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "control/run_state.hpp"
#include "input/model.hpp"
#include "recharge/averages.hpp"
#include "recharge/precipitation_recharge.hpp"
#include "textio/stop.hpp"
#include "textio/units.hpp"

namespace fs = std::filesystem;
using namespace varnock;

namespace {

constexpr std::int32_t kRows = 200, kCols = 400;
std::string g_dir;

// A fixed, well-mixed hash of a cell and a record: the same model every run.
std::uint32_t mix(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  std::uint64_t x = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull) * 0xC2B2AE3D27D4EB4Full ^ c * 0x165667B19E3779F9ull;
  x ^= x >> 31;
  x *= 0xD6E8FEB86659FD93ull;
  x ^= x >> 32;
  return static_cast<std::uint32_t>(x);
}
float unit_float(std::uint32_t h) { return static_cast<float>(h >> 8) / 16777216.0f; }  // [0, 1)

// Standard output to /dev/null for the life of the guard (the benchmark's
// own report is printed after the function returns).
class ScreenToNull {
 public:
  ScreenToNull() {
    std::cout.flush();
    std::fflush(stdout);
    saved_ = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      close(null);
    }
  }
  ~ScreenToNull() {
    if (saved_ < 0) return;
    dup2(saved_, 1);
    close(saved_);
  }
  ScreenToNull(const ScreenToNull&) = delete;
  ScreenToNull& operator=(const ScreenToNull&) = delete;

 private:
  int saved_ = -1;
};

// Grid, stress periods and units shared by both methods: every month of
// first..last is a stress period.
struct Model {
  RunState st;
  InputModel m;
  textio::Units u;

  Model(std::int32_t first, std::int32_t last, const std::string& tag) {
    st.nlay = 1;
    st.nrow = kRows;
    st.ncol = kCols;
    st.ctl.iyrbeg = first;
    st.ctl.iyrend = last;
    st.nsp = 12 * (last - first + 1);
    st.ctl.sptab.resize(4, st.nsp);
    for (std::int32_t k = 1; k <= st.nsp; ++k) {
      const std::int32_t y = first + (k - 1) / 12, mo = (k - 1) % 12 + 1;
      st.ctl.sptab(1, k) = y;
      st.ctl.sptab(2, k) = y;
      st.ctl.sptab(3, k) = mo;
      st.ctl.sptab(4, k) = mo;
    }
    Grid& g = m.grid;
    g.delr.resize(kCols);
    g.delc.resize(kRows);
    g.delr.fill(660.0f);
    g.delc.fill(660.0f);
    // An elliptical valley of active cells; recharge factors 0.5..1.5, with
    // a few cells of zone <= 0 (-1).
    g.ibound.resize(1, kRows, kCols);
    g.rchfac.resize(kRows, kCols);
    for (std::int32_t j = 1; j <= kCols; ++j)
      for (std::int32_t i = 1; i <= kRows; ++i) {
        const double di = (i - 100.5) / 100.0, dj = (j - 200.5) / 200.0;
        g.ibound(1, i, j) = di * di + dj * dj <= 1.0 ? 1 : 0;
        const std::uint32_t h = mix(static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(j), 7);
        g.rchfac(i, j) = h % 211 == 0 ? -1.0f : 0.5f + unit_float(h);
      }
    const fs::path dir = fs::path(g_dir) / tag;
    fs::create_directories(dir);
    u.open_new(unit::listing, (dir / "run.out").string());
    u.open_new(unit::log, (dir / "run.log").string());
    u.open_new(unit::check, (dir / "run.chk").string());
  }
};

// --- kriged ------------------------------------------------------------------

constexpr std::int32_t kKrigedFirst = 1950, kKrigedLast = 2049, kSandCells = 300;

// 1200 monthly grids of 0.05..1.5 inches; cells outside the kriged area (a
// corner band) have no data (-999) in every month, and about one cell-month
// in 500 is 0 (no data that month).
Model& kriged_model() {
  static Model* model = [] {
    auto* s = new Model(kKrigedFirst, kKrigedLast, "kriged");
    RunState& st = s->st;
    st.sw.ippt = 2;
    st.sw.isand = 1;
    const float irr[12] = {0.05f, 0.05f, 0.08f, 0.12f, 0.2f, 0.25f, 0.25f, 0.22f, 0.15f, 0.1f, 0.06f, 0.05f};
    for (std::size_t mo = 0; mo < 12; ++mo) {
      st.ctl.pfirr[mo] = irr[mo];
      st.ctl.pfnon[mo] = 0.4f * irr[mo];
      st.ctl.pfsand[mo] = 0.6f + 0.02f * static_cast<float>(mo);
    }
    KrigedPpt& k = s->m.precip.kriged;
    k.nrow = kRows;
    k.ncol = kCols;
    for (std::int32_t y = kKrigedFirst; y <= kKrigedLast; ++y) k.krgyrs.push_back(y);
    const std::size_t cells = static_cast<std::size_t>(kRows) * kCols;
    k.grids.resize(static_cast<std::size_t>(st.nsp));
    for (std::int32_t n = 1; n <= st.nsp; ++n) {
      std::vector<float>& grid = k.grids[static_cast<std::size_t>(n - 1)];
      grid.resize(cells);
      for (std::int32_t j = 1; j <= kCols; ++j)
        for (std::int32_t i = 1; i <= kRows; ++i) {
          float& v = grid[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(kRows) * static_cast<std::size_t>(j - 1)];
          if (i + j < 30) {
            v = -999.0f;
            continue;
          }
          const std::uint32_t h = mix(static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(j), static_cast<std::uint64_t>(n));
          v = h % 500 == 0 ? 0.0f : 0.05f + 1.45f * unit_float(h);
        }
    }
    k.nrec = st.nsp;
    // A few hundred sand-dune cells of 10..250 acres (a share of 1 above 160).
    SandCells& sand = s->m.precip.sand;
    sand.nsand = kSandCells;
    for (std::int32_t e = 0; e < kSandCells; ++e) {
      const std::uint32_t h = mix(static_cast<std::uint64_t>(e), 11, 13);
      sand.sandrow.push_back(40 + static_cast<std::int32_t>(h % 60));
      sand.sandcol.push_back(250 + static_cast<std::int32_t>((h >> 8) % 100));
      sand.sandac.push_back(10.0f + 240.0f * unit_float(mix(static_cast<std::uint64_t>(e), 17, 19)));
    }
    return s;
  }();
  return *model;
}

void bench_kriged(benchmark::State& state) {
  Model& s = kriged_model();
  Averages av;
  allocate_averages(av, s.st, s.m);
  try {
    for (auto _ : state) {
      ScreenToNull quiet;
      for (std::int32_t isp = 1; isp <= s.st.nsp; ++isp) pptave2(s.u, s.st, isp, s.m, av);
    }
  } catch (const RunStop&) {
    state.SkipWithError("PptAve2 stopped the run");
    return;
  }
  // The last stress period: the corner band (406 cells) is marked, about one
  // cell in 500 of the rest has no data that month, the others get a rate.
  std::int32_t rated = 0;
  for (std::int32_t j = 1; j <= kCols; ++j)
    for (std::int32_t i = 1; i <= kRows; ++i) rated += av.kpi(i, j, s.st.nsp) > 0.0f ? 1 : 0;
  if (rated < kRows * kCols * 99 / 100 - 406 || rated > kRows * kCols - 406 || !(av.kpi(1, 1, s.st.nsp) < 0.0f)) {
    state.SkipWithError("unexpected kriged averages");
    return;
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(s.st.nsp) * kRows * kCols);
  state.counters["nsp"] = s.st.nsp;
}

// --- orographic --------------------------------------------------------------

constexpr std::int32_t kOroFirst = 1990, kOroLast = 2019, kStations = 20;

// 20 stations spread over the grid; each cell weighs them by inverse squared
// distance (weights summing to 1) times an elevation factor of 0.8..1.2.
// Monthly station depths 0.05..4 inches, wetter in winter. Irrigated-land
// shares 0..0.6, non-irrigated 0.1..0.4.
Model& orographic_model() {
  static Model* model = [] {
    auto* s = new Model(kOroFirst, kOroLast, "orographic");
    s->st.sw.ippt = 3;
    OrographicPpt& o = s->m.precip.oro;
    o.nsta = kStations;
    std::vector<double> sr(kStations), sc(kStations);
    for (std::int32_t t = 0; t < kStations; ++t) {
      sr[static_cast<std::size_t>(t)] = 1.0 + (kRows - 1) * static_cast<double>(unit_float(mix(static_cast<std::uint64_t>(t), 23, 29)));
      sc[static_cast<std::size_t>(t)] = 1.0 + (kCols - 1) * static_cast<double>(unit_float(mix(static_cast<std::uint64_t>(t), 31, 37)));
    }
    o.orwgt.resize(kRows, kCols, kStations);
    o.orland.resize(kRows, kCols, 3);
    std::vector<double> w(kStations);
    for (std::int32_t j = 1; j <= kCols; ++j)
      for (std::int32_t i = 1; i <= kRows; ++i) {
        double sum = 0.0;
        for (std::int32_t t = 0; t < kStations; ++t) {
          const double dr = i - sr[static_cast<std::size_t>(t)], dc = j - sc[static_cast<std::size_t>(t)];
          w[static_cast<std::size_t>(t)] = 1.0 / (dr * dr + dc * dc + 1.0);
          sum += w[static_cast<std::size_t>(t)];
        }
        const double elev = 0.8 + 0.4 * static_cast<double>(unit_float(mix(static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(j), 41)));
        for (std::int32_t t = 0; t < kStations; ++t)
          o.orwgt(i, j, t + 1) = static_cast<float>(w[static_cast<std::size_t>(t)] / sum * elev);
        const std::uint32_t h = mix(static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(j), 43);
        o.orland(i, j, 1) = 0.6f * unit_float(h);
        o.orland(i, j, 2) = 0.1f + 0.3f * unit_float(h * 2654435761u);
        o.orland(i, j, 3) = 5.0f / 12.0f * o.orland(i, j, 1) + 7.0f / 12.0f * o.orland(i, j, 2);
      }
    o.first_year = kOroFirst;
    o.last_year = kOroLast;
    o.nrec = 12 * (kOroLast - kOroFirst + 1);
    o.orppt.resize(static_cast<std::size_t>(o.nrec) * kStations);
    for (std::int32_t n = 1; n <= o.nrec; ++n) {
      const std::int32_t mo = (n - 1) % 12 + 1;
      const float season = mo <= 3 || mo >= 11 ? 2.5f : mo >= 6 && mo <= 8 ? 0.8f : 1.5f;
      for (std::int32_t t = 1; t <= kStations; ++t)
        o.orppt[static_cast<std::size_t>(n - 1) * kStations + static_cast<std::size_t>(t - 1)] =
            0.05f + season * 1.58f * unit_float(mix(static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(t), 47));
    }
    o.cellarea = 660.0f * 660.0f;
    return s;
  }();
  return *model;
}

void bench_orographic(benchmark::State& state, bool reuse) {
  Model& s = orographic_model();
  Averages av;
  std::size_t grids = 0;
  try {
    for (auto _ : state) {
      state.PauseTiming();
      av = Averages{};
      allocate_averages(av, s.st, s.m);
      state.ResumeTiming();
      ScreenToNull quiet;
      for (std::int32_t isp = 1; isp <= s.st.nsp; ++isp) pptave3x(s.u, s.st, isp, s.m, av, reuse);
      grids = av.orog.grids.size();
    }
  } catch (const RunStop&) {
    state.SkipWithError("PptAve3X stopped the run");
    return;
  }
  // Monthly stress periods: 12 distinct month ranges when grids are shared.
  const std::size_t want = reuse ? 12u : static_cast<std::size_t>(s.st.nsp);
  if (grids != want || !(av.orog.totals.at(0) > 0.0f)) {
    state.SkipWithError("unexpected orographic grids");
    return;
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(s.st.nsp) * kRows * kCols);
  state.counters["nsp"] = s.st.nsp;
  state.counters["grids"] = static_cast<double>(grids);
#ifdef _OPENMP
  state.counters["threads"] = omp_get_max_threads();
#else
  state.counters["threads"] = 1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    const std::string a = argv[i];
    if (i > 0 && a.rfind("--data-dir=", 0) == 0) g_dir = a.substr(11);
    else args.push_back(argv[i]);
  }
  if (g_dir.empty()) g_dir = (fs::temp_directory_path() / "varnock_precipitation_bench").string();
  fs::create_directories(g_dir);
  benchmark::RegisterBenchmark("average/kriged_1200", bench_kriged)
      ->UseRealTime()
      ->Unit(benchmark::kSecond)
      ->Iterations(1);
  benchmark::RegisterBenchmark("average/orographic_cached", bench_orographic, true)
      ->UseRealTime()
      ->Unit(benchmark::kSecond)
      ->Iterations(1);
  benchmark::RegisterBenchmark("average/orographic_uncached", bench_orographic, false)
      ->UseRealTime()
      ->Unit(benchmark::kSecond)
      ->Iterations(1);
  int n = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
