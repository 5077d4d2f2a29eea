/*
 * Builds the MODFLOW name-file lines for the package files a run wrote, and the fragment text that
 * carries them. name_file_entries picks the entries from the run's switches: the form (fixed when
 * im2k is 0) decides the extensions, the file types and whether a budget file is added.
 * name_file_fragment puts comment lines before those entries.
 */
#include "report/namefile.hpp"

#include <cstdio>

#include "textio/routines.hpp"

namespace varnock::report {

namespace {

std::string built(const RunState& st, const char* ext) { return textio::addext(127, st.run_name, ext); }

// The stress-period loop (and with it the ETS file) runs when anything is averaged.
bool stress_periods_run(const Switches& s) { return s.irch > 0 || s.ipmp > 0 || s.isir > 0; }

std::string entry_line(const NameFileEntry& e) {
  char buf[64];
  // File type left in 14 columns and unit right in 4. For example, RCH on unit 20 gives "RCH",
  // eleven spaces, "  20", two spaces, then the file name.
  std::snprintf(buf, sizeof buf, "%-14s%4d  ", e.ftype.c_str(), e.unit);
  return std::string(buf).append(e.file).append("\n");
}

}  // namespace

std::string fragment_name(const RunState& st) { return built(st, "nam").append("-fragment"); }

std::vector<NameFileEntry> name_file_entries(const RunState& st) {
  const Switches& s = st.sw;
  // The fixed form switches to the evt and drn extensions, the DRN type and a budget file.
  const bool fixed = s.im2k == 0;
  std::vector<NameFileEntry> out;
  if (s.irch > 0) out.push_back({"RCH", kRchUnit, built(st, "rch")});
  if (s.ipmp > 0) out.push_back({"WEL", kWelUnit, built(st, "wel")});
  // An ETS file is listed whenever recharge, pumping or the isir switch is on, even with no RCH or
  // WEL line.
  if (stress_periods_run(s)) out.push_back({"ETS", kEtsUnit, built(st, fixed ? "evt" : "ets")});
  if (s.iflw > 0) out.push_back({fixed ? "DRN" : "DRT", kDrnUnit, built(st, fixed ? "drn" : "drt")});
  if (!fixed && s.ibflx > 0 && s.ipmp > 0) out.push_back({"FHB", kFhbUnit, built(st, "fhb")});
  // Every fixed-form header (RCH, WEL, DRN, ETS) saves its cell-by-cell flows to unit 40.
  if (fixed && !out.empty()) out.push_back({"DATA(BINARY)", kBudgetUnit, built(st, "cbc")});
  return out;
}

std::string name_file_fragment(const RunState& st) {
  const std::vector<NameFileEntry> entries = name_file_entries(st);
  // When there is no entry, there is no fragment at all, not even its comments.
  if (entries.empty()) return {};
  const Switches& s = st.sw;
  const bool fixed = s.im2k == 0;
  const std::string self = fragment_name(st);
  std::string t;
  t.append("# MODFLOW name-file lines for the package files of this Varnock run (Im2K = ")
      .append(std::to_string(s.im2k))
      .append(").\n");
  t.append("# Append them to the model's own name file, for example:\n");
  // The example names the fragment itself, so the command stays correct for any run name.
  t.append("#   cat model-own.nam ").append(self).append(" > model.nam\n");
  if (fixed) {
    t.append("# The array control records of the RCH file name unit 20 and those of the\n");
    t.append("# ETS file unit 19: each file must be opened on that unit. The arrays are\n");
    t.append("# read in fixed format, so BAS6 must NOT carry the option FREE.\n");
    t.append("# The RCH, WEL, DRN and ETS headers save cell-by-cell flows to unit 40: the\n");
    t.append("# DATA(BINARY) line opens that budget file.\n");
  } else {
    t.append("# The RCH and ETS arrays are INTERNAL in free format and the headers save no\n");
    t.append("# cell-by-cell flows: BAS6 must carry the option FREE.\n");
    if (s.ibflx > 0 && s.ipmp > 0)
      t.append("# The FHB records name unit 34 for the times and the flows: keep it on 34.\n");
  }
  if (s.mnwflag > 0) t.append("# The MNW file of this run is created empty: it has no name-file line.\n");
  t.append("# The model also needs its own LIST, DIS, BAS6, flow package (BCF6, LPF or\n");
  t.append("# HUF2), solver and OC lines, on units other than these:");
  // Lists the units this fragment takes, so the modeller can keep the model's own files off them.
  for (const NameFileEntry& e : entries) t.append(" ").append(std::to_string(e.unit));
  t.append(".\n");
  for (const NameFileEntry& e : entries) t.append(entry_line(e));
  return t;
}

}  // namespace varnock::report
