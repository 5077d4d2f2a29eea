// Readers of a model's input files and of the recharge outputs, written for
// the whole-run tests that work out expected values from the inputs
// themselves: the grid, the overlay files (canals, irrigated land, rim
// areas), RARRAY.OUT blocks and the RCH file's arrays. They follow the
// files' documented layouts and share nothing with the program's readers.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test_util.hpp"

namespace varnock::e2e {

/// Text of columns [from, from + width) (1-based `from`), blanks trimmed;
/// shorter records are padded with blanks.
inline std::string field(const std::string& rec, std::size_t from, std::size_t width) {
  std::string f = from - 1 < rec.size() ? rec.substr(from - 1, width) : std::string();
  const auto b = f.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return f.substr(b, f.find_last_not_of(' ') - b + 1);
}
inline double number(const std::string& rec, std::size_t from, std::size_t width) {
  const std::string f = field(rec, from, width);
  return f.empty() ? 0.0 : std::stod(f);
}

/// The records of `text` after its leading '#' records.
inline std::vector<std::string> after_comments(const std::string& text) {
  std::vector<std::string> lines = testing::lines_of(text);
  std::size_t k = 0;
  while (k < lines.size() && !lines[k].empty() && lines[k][0] == '#') ++k;
  return {lines.begin() + static_cast<std::ptrdiff_t>(k), lines.end()};
}

/// The grid file: sizes, constant spacing and IBOUND.
struct GridFile {
  int nlay = 0, nrow = 0, ncol = 0;
  double delr = 0, delc = 0;  // the constants of the spacing headers (flag 0)
  std::vector<int> ibound;    // (lay, row, col), column fastest
  int ib(int k, int i, int j) const {
    return ibound[static_cast<std::size_t>(((k - 1) * nrow + (i - 1)) * ncol + (j - 1))];
  }
};

/// Reads a grid file whose column widths and row heights are constants
/// (flag 0), as generated models have; each IBOUND layer is a constant
/// (flag 0) or NROW records of NCOL values.
inline GridFile read_grid(const std::string& text) {
  std::istringstream in(text);
  GridFile g;
  in >> g.nlay >> g.nrow >> g.ncol;
  int flag = -1;
  in >> flag >> g.delr;
  EXPECT_EQ(flag, 0) << "column widths";
  in >> flag >> g.delc;
  EXPECT_EQ(flag, 0) << "row heights";
  g.ibound.assign(static_cast<std::size_t>(g.nlay * g.nrow * g.ncol), 0);
  for (int k = 1; k <= g.nlay; ++k) {
    int c = 0;
    in >> flag >> c;
    for (int n = 0; n < g.nrow * g.ncol; ++n) {
      int v = c;
      if (flag != 0) in >> v;
      g.ibound[static_cast<std::size_t>((k - 1) * g.nrow * g.ncol + n)] = v;
    }
  }
  EXPECT_TRUE(in) << "grid file cut short";
  return g;
}

/// A feature of an overlay file: its ID and cells (layer, row, column, size, factor).
struct FeatureCell {
  int lay, row, col;
  double size, factor;
};
struct Feature {
  std::string id;
  std::vector<FeatureCell> cells;
};

/// Canal or irrigated-land overlay: "(A12,I12,2F12.0)" per structure, then
/// its cells "(3I12,2F12.0)". Rim areas: "(A20,I4,2F12.0)" per zone.
inline std::vector<Feature> read_overlay(const std::string& text, bool rim_areas = false) {
  const std::vector<std::string> recs = after_comments(text);
  std::vector<Feature> out;
  for (std::size_t k = 0; k < recs.size();) {
    Feature f;
    const std::size_t id_width = rim_areas ? 20 : 12, count_width = rim_areas ? 4 : 12;
    f.id = field(recs[k], 1, id_width);
    const int n = static_cast<int>(number(recs[k], id_width + 1, count_width));
    ++k;
    for (int c = 0; c < n && k < recs.size(); ++c, ++k) {
      const std::string& r = recs[k];
      f.cells.push_back({static_cast<int>(number(r, 1, 12)), static_cast<int>(number(r, 13, 12)),
                         static_cast<int>(number(r, 25, 12)), number(r, 37, 12), number(r, 49, 12)});
    }
    EXPECT_EQ(f.cells.size(), static_cast<std::size_t>(n)) << f.id;
    out.push_back(f);
  }
  return out;
}

/// A grid of values, (row, column) 1-based.
struct Values {
  int nrow = 0, ncol = 0;
  std::vector<double> v;
  double operator()(int i, int j) const { return v[static_cast<std::size_t>((i - 1) * ncol + (j - 1))]; }
  double& operator()(int i, int j) { return v[static_cast<std::size_t>((i - 1) * ncol + (j - 1))]; }
  static Values zeros(int nrow, int ncol) {
    return {nrow, ncol, std::vector<double>(static_cast<std::size_t>(nrow * ncol))};
  }
};

/// The blocks of RARRAY.OUT by header line; the numbers of each block in
/// order (rows of 7E14.7).
inline std::map<std::string, Values> read_rarray(const std::string& text, int nrow, int ncol) {
  std::map<std::string, Values> out;
  std::string header;
  Values cur;
  const auto close = [&] {
    if (header.empty()) return;
    EXPECT_EQ(cur.v.size(), static_cast<std::size_t>(nrow * ncol)) << header;
    out[header] = cur;
  };
  for (const std::string& l : testing::lines_of(text)) {
    if (l.find("STRESS PERIOD") != std::string::npos) {
      close();
      header = l;
      cur = {nrow, ncol, {}};
      continue;
    }
    for (std::size_t k = 0; k + 14 <= l.size(); k += 14) cur.v.push_back(std::stod(l.substr(k, 14)));
  }
  close();
  return out;
}

/// The RARRAY.OUT block of stress period isp whose header holds `what`
/// ("RECHARGE-CANAL LEAKAGE", "FINAL RECHARGE ARRAY", ...).
inline const Values& block(const std::map<std::string, Values>& blocks, int isp, const std::string& what) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "STRESS PERIOD%3d ", isp);
  for (const auto& [h, v] : blocks)
    if (h.find(prefix) != std::string::npos && h.find(what) != std::string::npos) return v;
  ADD_FAILURE() << "no block " << what << " of stress period " << isp;
  static const Values none;
  return none;
}

}  // namespace varnock::e2e
