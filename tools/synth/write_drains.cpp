// Springs and the initial drains of a generated model.
//
// Springs issue a few feet below land surface. The initial drain file lists,
// for every stress period, a drain on each spring's cell (marked -1, with
// nearly the spring's own conductance, so it is taken as the spring's drain)
// and the ordinary agricultural drains, which lie a few feet below land in the
// river bottom first and elsewhere in the valley when that is full.
#include <algorithm>
#include <cmath>
#include <vector>

#include "synth/writers.hpp"

namespace varnock::synth {

using textio::Format;

namespace {

// Streams of the files written here.
enum Stream : std::uint64_t { kSprings = 220, kDrains = 221 };

const Format kI10{"(I10)"};
const Format kDrain{"(3I10,3F10.2)"};  // read "(3I10,3F10.0)"

double round_to(double v, double step) { return std::round(v / step) * step; }

struct Spring {
  Cell cell;
  float elevation = 0, conductance = 0;  // feet; square feet per day
};

std::vector<Spring> springs(const Scenario& s) {
  Rng rng(s.opt.seed, kSprings);
  std::vector<Spring> out;
  for (const Cell& c : s.springs) {
    const double elev = s.ground(c.row, c.col) - rng.uniform(1.5, 6.0);
    out.push_back(
        {c, static_cast<float>(round_to(elev, 0.01)), static_cast<float>(round_to(rng.uniform(200.0, 2500.0), 0.01))});
  }
  return out;
}

struct Drain {
  Cell cell;
  float elevation = 0, conductance = 0, v = 0;
};

/// The drains of every stress period: the springs' drains, then the ordinary ones by row and column.
std::vector<Drain> initial_drains(const Scenario& s, const std::vector<Spring>& sp) {
  Rng rng(s.opt.seed, kDrains);
  std::vector<Drain> out;
  for (const Spring& p : sp)
    out.push_back(
        {p.cell, p.elevation, static_cast<float>(round_to(p.conductance + rng.uniform(-0.5, 0.5), 0.01)), -1.0f});

  // Candidate cells: active, no spring; the river bottom first, each group shuffled.
  std::vector<char> spring_cell(static_cast<std::size_t>(s.nrow) * s.ncol, 0);
  for (const Spring& p : sp) spring_cell[static_cast<std::size_t>((p.cell.row - 1) + s.nrow * (p.cell.col - 1))] = 1;
  const double axis = (s.nrow + 1) / 2.0, band = std::max(1.0, 0.12 * s.nrow);
  std::vector<Cell> bottom, rest;
  for (const Cell& c : s.active_cells()) {
    if (spring_cell[static_cast<std::size_t>((c.row - 1) + s.nrow * (c.col - 1))]) continue;
    (std::fabs(c.row - axis) <= band ? bottom : rest).push_back(c);
  }
  auto shuffle = [&](std::vector<Cell>& v) {
    for (std::size_t i = v.size(); i > 1; --i)
      std::swap(v[i - 1], v[static_cast<std::size_t>(rng.integer(0, static_cast<std::int32_t>(i) - 1))]);
  };
  shuffle(bottom);
  shuffle(rest);
  bottom.insert(bottom.end(), rest.begin(), rest.end());
  const std::size_t n = std::min(bottom.size(), static_cast<std::size_t>(std::max(0, s.opt.initial_drains)));
  std::vector<Cell> cells(bottom.begin(), bottom.begin() + static_cast<std::ptrdiff_t>(n));
  std::sort(cells.begin(), cells.end(),
            [](const Cell& a, const Cell& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
  for (const Cell& c : cells) {
    const double elev = s.ground(c.row, c.col) - rng.uniform(3.0, 8.0);
    out.push_back({c, static_cast<float>(round_to(elev, 0.01)),
                   static_cast<float>(round_to(rng.uniform(300.0, 3000.0), 0.1)), 0.0f});
  }
  return out;
}

}  // namespace

void write_drains(const Scenario& s, Model& m) {
  const std::vector<Spring> sp = springs(s);
  {
    OutFile f(m.path("springs.dat"));
    f.line("# Springs: layer, row, column, elevation (ft), conductance (ft2/day)");
    for (const Spring& p : sp) f.free(p.cell.lay, p.cell.row, p.cell.col, p.elevation, p.conductance);
    f.close();
    m.bind("Spring_Location_Data", "springs.dat");
  }
  {
    const std::vector<Drain> drains = initial_drains(s, sp);
    const auto n = static_cast<std::int32_t>(drains.size());
    OutFile f(m.path("drains_initial.dat"));
    f.write(kI10, n);
    for (std::size_t p = 0; p < s.periods.size(); ++p) {
      f.write(kI10, n);
      for (const Drain& d : drains)
        f.write(kDrain, d.cell.lay, d.cell.row, d.cell.col, d.elevation, d.conductance, d.v);
    }
    f.close();
    m.bind("Drain_Initial", "drains_initial.dat");
  }
}

}  // namespace varnock::synth
