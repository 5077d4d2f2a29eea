// Throughput of the text-record engine on the transfers a model run is made
// of: rows of reals written with an edit-descriptor layout, fixed-column
// records read back, and free-format rows of reals read back. The programs in
// bench/fortran do the same work with gfortran on the same data files, which
// this program writes (--make-data) from a fixed seed.
//
// Flags besides Google Benchmark's:
//   --data-dir=DIR  where the data and output files go (default: a new
//                   temporary directory, removed at exit)
//   --make-data     write the data files and stop

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textio/format.hpp"
#include "textio/units.hpp"

namespace fs = std::filesystem;
using varnock::textio::Format;
using varnock::textio::ReadStatus;
using varnock::textio::Units;

namespace {

// Sizes of the work. bench/fortran reads them from sizes.txt.
constexpr std::size_t kWriteValues = 1'000'000;  // values written per layout
constexpr std::size_t kRowLength = 100;          // values per write statement
constexpr std::size_t kFixedRecords = 1'000'000;
constexpr std::size_t kFreeRows = 200'000;
constexpr std::size_t kFreePerRow = 10;

fs::path g_dir;

// splitmix64: small, fast, and the same on every platform.
struct Rng {
  std::uint64_t s;
  std::uint64_t next() {
    std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  double log_uniform(double lo, double hi) { return lo * std::exp(unit() * std::log(hi / lo)); }
  double sign() { return (next() & 1) ? -1.0 : 1.0; }
};

// Writes `bytes` to `path` unless the file already holds exactly them, so the
// files the gfortran programs read stay put between runs.
void put_file(const fs::path& path, std::string_view bytes) {
  std::error_code ec;
  if (fs::exists(path, ec) && fs::file_size(path, ec) == bytes.size()) {
    std::ifstream in(path, std::ios::binary);
    std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (old == bytes) return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "varnock_bench: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

void put_floats(const fs::path& path, const std::vector<float>& v) {
  put_file(path, std::string_view(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(float)));
}

void append(std::string& s, const char* fmt, double v) {
  char buf[64];
  const int n = std::snprintf(buf, sizeof buf, fmt, v);
  s.append(buf, static_cast<std::size_t>(n));
}

// Values for the E layouts, in blocks of 100 x 100 cells cycling through the
// arrays a model writes: recharge rates, heads, and cell-by-cell flows (signed,
// with zeros for inactive cells).
const std::vector<float>& wide_values() {
  static const std::vector<float> v = [] {
    Rng rng{20240611};
    std::vector<float> out(kWriteValues);
    for (std::size_t i = 0; i < out.size(); ++i) {
      double x;
      switch ((i / 10'000) % 3) {
        case 0: x = rng.log_uniform(1e-6, 1e-1); break;
        case 1: x = rng.log_uniform(1.0, 1e5); break;
        default: x = rng.unit() < 0.02 ? 0.0 : rng.sign() * rng.log_uniform(1.0, 1e5); break;
      }
      out[i] = static_cast<float>(x);
    }
    put_floats(g_dir / "values_e.bin", out);
    return out;
  }();
  return v;
}

// Values for F11.6, which holds at most three digits before the point:
// recharge rates and signed drawdowns below 999.
const std::vector<float>& narrow_values() {
  static const std::vector<float> v = [] {
    Rng rng{20240612};
    std::vector<float> out(kWriteValues);
    for (std::size_t i = 0; i < out.size(); ++i) {
      const double x = ((i / 10'000) % 2 == 0) ? rng.log_uniform(1e-6, 1e-1)
                                               : rng.sign() * rng.log_uniform(1.0, 998.0);
      out[i] = static_cast<float>(x);
    }
    put_floats(g_dir / "values_f.bin", out);
    return out;
  }();
  return v;
}

// A well list: layer, row, column, rate and a second real, in "(3I12,2F12.0)"
// columns. The expected values are what strtof makes of each field.
struct FixedData {
  std::vector<std::int32_t> lay, row, col;
  std::vector<float> q, c;
  std::uintmax_t bytes = 0;
};

const FixedData& fixed_data() {
  static const FixedData d = [] {
    Rng rng{20240613};
    FixedData f;
    std::string text;
    text.reserve(kFixedRecords * 61);
    char field[64];
    for (std::size_t i = 0; i < kFixedRecords; ++i) {
      const auto lay = static_cast<std::int32_t>(1 + rng.next() % 5);
      const auto row = static_cast<std::int32_t>(1 + rng.next() % 1000);
      const auto col = static_cast<std::int32_t>(1 + rng.next() % 1000);
      const double q = rng.sign() * rng.log_uniform(0.01, 5000.0);
      const double c = rng.log_uniform(1e-6, 1e-1);
      std::snprintf(field, sizeof field, "%12d%12d%12d", lay, row, col);
      text += field;
      std::snprintf(field, sizeof field, "%12.4f", q);
      text += field;
      f.q.push_back(std::strtof(field, nullptr));
      std::snprintf(field, sizeof field, "%12.5E", c);
      text += field;
      f.c.push_back(std::strtof(field, nullptr));
      text += '\n';
      f.lay.push_back(lay);
      f.row.push_back(row);
      f.col.push_back(col);
    }
    put_file(g_dir / "fixed.txt", text);
    f.bytes = text.size();
    return f;
  }();
  return d;
}

// Rows of ten reals separated by blanks, in the forms hand-made and program-made
// files mix: "1.2345E-03", "4.5", "104.2817", "-3.51872E-02", "12345.7".
struct FreeData {
  std::vector<float> values;
  std::uintmax_t bytes = 0;
};

const FreeData& free_data() {
  static const FreeData d = [] {
    Rng rng{20240614};
    FreeData f;
    std::string text;
    std::string tok;
    for (std::size_t r = 0; r < kFreeRows; ++r) {
      for (std::size_t k = 0; k < kFreePerRow; ++k) {
        tok.clear();
        const double pick = rng.unit();
        if (pick < 0.4) {
          append(tok, "%.4E", rng.log_uniform(1e-6, 1e-1));
        } else if (pick < 0.55) {
          append(tok, "%.1f", rng.log_uniform(1.0, 1e5));
        } else if (pick < 0.7) {
          append(tok, "%.4f", rng.log_uniform(1.0, 1e5));
        } else {
          append(tok, "%.6G", rng.sign() * rng.log_uniform(1e-2, 1e5));
        }
        text += "  ";
        text += tok;
        f.values.push_back(std::strtof(tok.c_str(), nullptr));
      }
      text += '\n';
    }
    put_file(g_dir / "free.txt", text);
    f.bytes = text.size();
    return f;
  }();
  return d;
}

void make_data() {
  wide_values();
  narrow_values();
  fixed_data();
  free_data();
  std::string sizes = std::to_string(kWriteValues) + ' ' + std::to_string(kRowLength) + ' ' +
                      std::to_string(kFixedRecords) + ' ' + std::to_string(kFreeRows) + ' ' +
                      std::to_string(kFreePerRow) + '\n';
  put_file(g_dir / "sizes.txt", sizes);
}

// One write statement per row of kRowLength values: WRITE(u,fmt) (A(J),J=I,I+99).
// Timed from the open to the close, which puts the last bytes in the file.
void write_rows(benchmark::State& st, const Format& fmt, const std::vector<float>& v,
                const fs::path& out) {
  Units u;
  constexpr int unit = 21;
  for (auto _ : st) {
    st.PauseTiming();
    fs::remove(out);
    st.ResumeTiming();
    if (!u.open_new(unit, out.string())) {
      st.SkipWithError("cannot open the output file");
      return;
    }
    for (std::size_t i = 0; i < v.size(); i += kRowLength) {
      const std::size_t n = std::min(kRowLength, v.size() - i);
      u.write(unit, fmt, std::span<const float>(v.data() + i, n));
    }
    u.close(unit);
  }
  const auto bytes = fs::file_size(out);
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * v.size()));
  st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * bytes));
}

template <class T>
bool same(const std::vector<T>& got, const std::vector<T>& want) {
  return std::memcmp(got.data(), want.data(), want.size() * sizeof(T)) == 0;
}

// READ(u,'(3I12,2F12.0)') LAY(K),ROW(K),COL(K),Q(K),C(K) until end of file.
void read_fixed(benchmark::State& st) {
  static const Format fmt{"(3I12,2F12.0)"};
  const FixedData& want = fixed_data();
  const fs::path path = g_dir / "fixed.txt";
  const std::size_t cap = kFixedRecords + 1;
  std::vector<std::int32_t> lay(cap), row(cap), col(cap);
  std::vector<float> q(cap), c(cap);
  Units u;
  constexpr int unit = 22;
  for (auto _ : st) {
    if (!u.open_old(unit, path.string())) {
      st.SkipWithError("cannot open fixed.txt");
      return;
    }
    std::size_t k = 0;
    ReadStatus s = ReadStatus::ok;
    while (k < cap) {
      s = u.read(unit, fmt, lay[k], row[k], col[k], q[k], c[k]);
      if (s != ReadStatus::ok) break;
      ++k;
    }
    u.close(unit);
    benchmark::ClobberMemory();

    st.PauseTiming();
    if (s != ReadStatus::end || k != kFixedRecords) {
      st.SkipWithError("fixed.txt: wrong record count or a read error");
      return;
    }
    if (!same(lay, want.lay) || !same(row, want.row) || !same(col, want.col) || !same(q, want.q) ||
        !same(c, want.c)) {
      st.SkipWithError("fixed.txt: values read differ from the values written");
      return;
    }
    std::fill(q.begin(), q.end(), -1.0f);
    std::fill(lay.begin(), lay.end(), -1);
    st.ResumeTiming();
  }
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * kFixedRecords * 5));
  st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * want.bytes));
}

// READ(u,*) (A(J),J=I,I+9) row by row until end of file.
void read_free_rows(benchmark::State& st) {
  const FreeData& want = free_data();
  const fs::path path = g_dir / "free.txt";
  std::vector<float> v((kFreeRows + 1) * kFreePerRow);
  Units u;
  constexpr int unit = 23;
  for (auto _ : st) {
    if (!u.open_old(unit, path.string())) {
      st.SkipWithError("cannot open free.txt");
      return;
    }
    std::size_t r = 0;
    ReadStatus s = ReadStatus::ok;
    while (r <= kFreeRows) {
      s = u.read_free(unit, std::span<float>(v.data() + r * kFreePerRow, kFreePerRow));
      if (s != ReadStatus::ok) break;
      ++r;
    }
    u.close(unit);
    benchmark::ClobberMemory();

    st.PauseTiming();
    if (s != ReadStatus::end || r != kFreeRows) {
      st.SkipWithError("free.txt: wrong row count or a read error");
      return;
    }
    if (std::memcmp(v.data(), want.values.data(), want.values.size() * sizeof(float)) != 0) {
      st.SkipWithError("free.txt: values read differ from the values written");
      return;
    }
    std::fill(v.begin(), v.end(), -1.0f);
    st.ResumeTiming();
  }
  st.SetItemsProcessed(static_cast<std::int64_t>(st.iterations() * kFreeRows * kFreePerRow));
  st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * want.bytes));
}

// The layouts, each compiled once for the whole run.
const Format& layout(int i) {
  static const Format f[] = {Format{"(7E12.5)"}, Format{"(7E14.7)"}, Format{"(7F11.6)"}};
  return f[i];
}

void register_all() {
  struct WriteCase {
    const char* name;  // write/<layout>; the output file is cxx_<layout>.txt
    int which;
    bool wide;
  };
  static const WriteCase cases[] = {
      {"write/7E12.5", 0, true},
      {"write/7E14.7", 1, true},
      {"write/7F11.6", 2, false},
  };
  for (const WriteCase& c : cases) {
    benchmark::RegisterBenchmark(c.name, [c](benchmark::State& st) {
      write_rows(st, layout(c.which), c.wide ? wide_values() : narrow_values(),
                 g_dir / ("cxx_" + std::string(c.name + 6) + ".txt"));
    })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("read/3I12_2F12.0", read_fixed)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("read/free_10reals", read_free_rows)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  bool make_only = false;
  for (int i = 0; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (i > 0 && a.starts_with("--data-dir=")) {
      g_dir = std::string(a.substr(11));
    } else if (i > 0 && a == "--make-data") {
      make_only = true;
    } else {
      args.push_back(argv[i]);
    }
  }
  bool own_dir = false;
  if (g_dir.empty()) {
    std::string tmpl = (fs::temp_directory_path() / "varnock_bench.XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
      std::perror("varnock_bench: mkdtemp");
      return 1;
    }
    g_dir = tmpl;
    own_dir = true;
  }
  fs::create_directories(g_dir);

  if (make_only) {
    make_data();
    return 0;
  }

  register_all();
  int n = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (own_dir) fs::remove_all(g_dir);
  return 0;
}
