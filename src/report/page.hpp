// The run report: one self-contained HTML page (no network, no external
// script or font) with the run at a glance, charts of every stress period's
// volumes and maps of the final recharge array, MAXET and the well rates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "control/run_state.hpp"
#include "report/collector.hpp"

namespace varnock::report {

/// Lines of a text file that mention a warning, and a problem (case
/// ignored). A file that cannot be read counts -1 and -1.
struct MarkerCounts {
  std::int64_t warnings = 0, problems = 0;
};
MarkerCounts count_markers(const std::string& path);

/// What the page says about the run besides the collected data.
struct RunFacts {
  struct File {
    std::string name;
    std::int64_t bytes = -1;  // -1: not on disk
  };
  std::vector<File> files;
  std::string check_file, log_file;  // counted by report_page (count_markers)
};

/// The report's file name: *run*.html.
std::string report_name(const RunState& st);

/// Colour classes per sign of each map.
inline constexpr int kClasses = 12;

/// The whole page. The maps are coded and the check file and the log
/// counted on threads of their own.
std::string report_page(const RunState& st, const Collector& c, const RunFacts& facts);

/// The maps' data as the page carries it: cell after cell (row-major), the
/// class codes of stress periods 1, 2, ..., nsp and then of the mean, one
/// byte each (0 for inactive and constant-head cells); and the scale. A
/// cell's codes side by side repeat with the seasons, which deflate finds.
struct EncodedMap {
  std::vector<std::uint8_t> codes;
  std::vector<std::array<float, 2>> ranges;
  int positive = 0, negative = 0;
};
EncodedMap encode_map(const Collector& c, MapKind k);


}  // namespace varnock::report
