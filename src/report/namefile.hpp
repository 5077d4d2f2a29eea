// The name-file fragment: the MODFLOW name-file lines for the package files a
// run wrote, each on the unit its own records name, with comment lines saying
// what else the model needs. The modeller appends it to the model's own name
// file (MODFLOW reads '#' lines of a name file as comments).
#pragma once

#include <string>
#include <vector>

#include "control/run_state.hpp"

namespace varnock::report {

/// One name-file line: file type, unit, file name.
struct NameFileEntry {
  std::string ftype;
  int unit = 0;
  std::string file;
};

/// Units of the package files. RCH and ETS are read on the units their array
/// control records name (20 and 19 in the fixed form), FHB on the unit its
/// records name (34), and the fixed-form headers save cell-by-cell flows to
/// unit 40. WEL and DRN/DRT may be on any unit: 12 and 13 are taken.
inline constexpr int kRchUnit = 20, kEtsUnit = 19, kFhbUnit = 34, kBudgetUnit = 40, kWelUnit = 12, kDrnUnit = 13;

/// The fragment's file name: *run*.nam-fragment. A built name never holds a
/// second period, so it can never be *run*.nam, the name file a modeller
/// would give the model.
std::string fragment_name(const RunState& st);

/// The package files a completed run with these switches wrote, in name-file
/// order, and the budget file when a header names one. Empty when the run
/// wrote no package file.
std::vector<NameFileEntry> name_file_entries(const RunState& st);

/// The fragment's text (empty when the run wrote no package file). The same
/// switches and run name give the same bytes.
std::string name_file_fragment(const RunState& st);

}  // namespace varnock::report
