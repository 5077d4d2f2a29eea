// The run report: one self-contained HTML page (no network, no external
// script or font) with the run at a glance, charts of every stress period's
// volumes and maps of the final recharge array, MAXET and the well rates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "control/run_state.hpp"
#include "report/collector.hpp"
#include "report/markers.hpp"

namespace varnock::report {

/// What the page says about the run besides the collected data.
struct RunFacts {
  struct File {
    std::string name;
    std::int64_t bytes = -1;  // -1: not on disk
  };
  std::vector<File> files;
  // The check file and the log, and their lines that mention a warning or a
  // problem (counted as they were written, see LineCounter).
  std::string check_file, log_file;
  MarkerCounts check_counts{-1, -1}, log_counts{-1, -1};
};

/// The report's file name: *run*.html.
std::string report_name(const RunState& st);

/// Colour classes per sign of each map.
inline constexpr int kClasses = 12;

/// The whole page. The maps are coded on threads of their own.
std::string report_page(const RunState& st, const Collector& c, const RunFacts& facts);

/// The maps' data as the page carries it: the zlib stream of the class codes
/// of Collector::codes (cell after cell, row-major: stress periods 1, 2, ...,
/// nsp and then the mean, one byte each, 0 for a cell that is not active);
/// and the scale. A cell's codes side by side repeat with the seasons, which
/// deflate finds. Empty when the map was not made.
struct EncodedMap {
  std::string deflated;
  std::vector<std::array<float, 2>> ranges;
  int positive = 0, negative = 0;
};
EncodedMap encode_map(const Collector& c, MapKind k);


}  // namespace varnock::report
