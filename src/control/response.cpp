/*
 * Parses the command line and the response file, and opens every input the response file names on
 * its unit. `response` opens the held log, calls `cmdline` to choose the options and the
 * response-file name, and writes the log header. For -version it writes the banner and returns
 * without opening anything else; otherwise it opens the response file on `unit::response`.
 * `getfile` then reads that file line by line, splits each line with `getname`, and opens the
 * named file on the unit that `kFileKeys` gives for its key. It records each name in
 * `RunState::bound`. A missing `=`, an unknown key or a file that cannot be opened is logged and
 * stops the run, so `response` must run before `getfile`.
 */
#include "control/response.hpp"

#include "textio/routines.hpp"
#include "textio/stop.hpp"

namespace varnock {

using textio::Format;
using textio::FString;
using textio::kStdout;
using textio::ReadStatus;
using textio::Units;

// The position k of a key here is also its slot in `st.bound`. `getfile` compares keys with
// `text_equal`.
const std::array<FileKey, kNumKeys> kFileKeys{{
    {"Varnock_Control", unit::control},
    {"Modflow_Grid", unit::grid},
    {"Hydraulic_Conductivity", unit::conductivity},
    {"Et_Data", unit::et_data},
    {"Drain_Initial", unit::drains_initial},
    {"CU_Data", unit::cu},
    {"GIS_Canal_Data", unit::canals},
    {"GIS_IrrigLand_Data", unit::irrland},
    {"GIS_Well_Data", unit::irr_wells},
    {"GIS_NativeLand_Data", unit::native_veg},
    {"GIS_RimInflow_Data", unit::rim_area},
    {"GIS_FlowingWell_Data", unit::flowing_wells},
    {"GIS_PrecipZone_Data", unit::precip_zones},
    {"Rim_Inflow_Data", unit::rim_inflow},
    {"M&I_Pumping_Data", unit::mi_pumping},
    {"M&I_Recharge_Data", unit::mi_injection},
    {"CountyHucPpt_Irr", unit::ppt_irrigated},
    {"CountyHucPpt_Non", unit::ppt_nonirrigated},
    {"Ground_01", unit::ground_01},
    {"Ground_02", unit::ground_02},
    {"SubIrrigated_Crop_01", unit::crop_inputs[0]},
    {"SubIrrigated_Crop_02", unit::crop_inputs[1]},
    {"Spring_Location_Data", unit::springs},
    {"Krigged_Precipitation", unit::kriged_ppt},
    {"Constant_Boundary_Data", unit::boundary_flux},
    {"GIS_Sand_Dunes", unit::sand_dunes},
    {"Orographic_Ground_Data", unit::oro_ground},
    {"Orographic_Ppt_Data", unit::oro_data},
    {"Orographic_Ppt_Weights", unit::oro_weights},
    {"Orographic_Irrig_Land", unit::oro_irrigated},
    {"Orographic_NonIrr_Land", unit::oro_nonirrigated},
    {"Well_Adjustment_Data", unit::well_adjust},
    {"SurfaceWater_GroundWater", unit::sw_returns},
    {"Recharge_Zones", unit::recharge_zones},
}};

namespace {

const Format kA127{"(A127)"};
const Format kA256{"(A256)"};
const Format kOptionLine{"(2X,A10,' or ',A10)"};
const Format kSecondaryLine{"(I5,2X,A10,A50)"};
const Format kHeader{
    "('# ',/,'# ',60('_'),/,'# ',A12,/,'# Morvane',/,'# Version: ',F4.2,/,'# Last revision date:',A10,/,'# "
    "',60('_'),/,'# ')"};
const Format kCannotOpen{"(/,'  Response; Problem',/,'    Cannot open file: ',A,/,'    See *.log for more details')"};
const Format kSequential{"(/,'   ** Getfile; Sequential input from *.ctl #1')"};
const Format kNonSequential{"(/,'   ** Getfile; Non-sequential input from *.ctl')"};
const Format kBindHeading{
    "(/,/,'    #  Fn# Type                                    ',' Name',/,' ____ ____ "
    "________________________________________',' ',72('_'))"};
const Format kKeyHeading{
    "(/,/,'    #  Fn# Type                                    ',/,' ____ ____ "
    "________________________________________')"};
const Format kBound{"(2I5,1X,A40,1X,A256)"};
const Format kBoundCount{"(/,'  Getfile; Files successfuly read and opened = ',I5,/,'  Recognized file types include:')"};
const Format kKeyNotFound{"('  Getfile; Problem; ',/,'           File Type not found: ',A40)"};
const Format kCannotOpenBound{"('  Getfile; Problem; ',/,'           Cannot open file (check spelling in *.rsp)',/,A256)"};

// The option table: long forms of 12 characters, short forms of 10.
struct Option {
  FString<12> longf;
  FString<10> shortf;
};
// Only the first three rows are real options. Because `match_option` keeps the last match, a bare
// "-" matches rows 4 to 11 and yields 11.
const Option kOptions[11] = {{"-version", "-v"}, {"-run", "-r"}, {"-help", "-h"}, {"-", "-"}, {"-", "-"}, {"-", "-"},
                             {"-", "-"},         {"-", "-"},     {"-", "-"},      {"-", "-"}, {"-", "-"}};

// The secondary options serve only the help text.
FString<10> secondary_option(int i) { return i <= 19 ? FString<10>("-") : FString<10>(); }
FString<50> secondary_text(int i) {
  static const char* const kText[3] = {" Version", " Run", " Help"};
  return i <= 3 ? FString<50>(kText[i - 1]) : FString<50>();
}

// The option word that starts at the next '-' from `pos`; pos moves past it.
FString<12> next_option_word(std::string_view line, std::size_t& pos) {
  const std::size_t dash = line.find('-', pos);
  if (dash == std::string_view::npos) {
    pos = line.size();
    return {};
  }
  std::size_t end = line.find(' ', dash);
  if (end == std::string_view::npos) end = line.size();
  pos = end;
  return FString<12>(line.substr(dash, std::min<std::size_t>(end - dash, 12)));
}

// Returns 15 for a blank or unknown word, otherwise the 1-based row of the last entry whose long
// or short form matches. For example, "-run" or "-r" gives 2.
int match_option(const FString<12>& word) {
  if (word.blank()) return 15;
  int option = 15;
  for (int i = 0; i < 11; ++i) {
    if (word == kOptions[i].longf || textio::text_equal(word.view(), kOptions[i].shortf.view())) option = i + 1;
  }
  return option;
}

}  // namespace

// The arguments are joined with a trailing blank each and cut to 127 characters. For example,
// {"model.rsp", "-r"} gives rsp_name "model.rsp", primary 2 and secondary 15.
CommandLine cmdline(Units& u, const std::vector<std::string>& args) {
  CommandLine cl;
  std::string joined;
  for (const auto& a : args) {
    joined += a;
    joined += ' ';
  }
  const FString<127> line_buf(joined);
  const std::string_view line = line_buf.view();

  // "Response.rsp" is kept only when the line starts with a dash. Otherwise the first word is
  // taken as the name, and a blank line leaves the name blank.
  cl.rsp_name = "Response.rsp";
  std::size_t pos = 0;
  if (line[0] != '-') {
    cl.rsp_name = FString<127>();
    if (!line_buf.blank()) {
      std::size_t end = line.find(' ');
      if (end == std::string_view::npos) end = line.size();
      cl.rsp_name = line.substr(0, end);
      pos = end;
    }
  }
  cl.primary = match_option(next_option_word(line, pos));
  cl.secondary = match_option(next_option_word(line, pos));
  // Up to three more option words are consumed; they change nothing.
  for (int i = 0; i < 3; ++i) next_option_word(line, pos);  // further words: kept, no effect

  // -help lists the first 10 option rows and all 20 secondary rows on the diagnostic unit, then
  // the run goes on.
  if (cl.primary == 3) {
    u.print(textio::kDiagUnit);
    u.print(textio::kDiagUnit, " Primary options are:");
    for (int i = 0; i < 10; ++i) u.write(textio::kDiagUnit, kOptionLine, kOptions[i].longf, kOptions[i].shortf);
    u.print(textio::kDiagUnit);
    u.print(textio::kDiagUnit, " Secondary options are:");
    for (int i = 1; i <= 20; ++i)
      u.write(textio::kDiagUnit, kSecondaryLine, i, secondary_option(i), secondary_text(i));
  }
  // Only a blank name falls back to reading standard input.
  if (cl.rsp_name.blank()) u.read(textio::kStdin, kA127, cl.rsp_name);
  return cl;
}

CommandLine response(Units& u, const std::vector<std::string>& args) {
  const int log = unit::log;
  // Held until the inputs are bound: the early log is never written over one.
  u.open_held(log, "Varnock.log");
  CommandLine cl = cmdline(u, args);
  // The header always goes to the log, even for -version.
  u.write(log, kHeader, kProgramName, kVersion, kVersionDate);
  // -version returns before the response file is opened, so the caller must check primary before
  // calling `getfile`.
  if (cl.primary == 1) {
    u.write(kStdout, kHeader, kProgramName, kVersion, kVersionDate);
    return cl;
  }
  u.print(log, " ", "Open response file (.rsp)");
  const std::string_view name = cl.rsp_name.trimmed();
  // A blank name or a failed open is reported on standard output and in the log, and the run
  // stops. The reason from `open_problem` is added only when a name was given.
  if (name.empty() || !u.open_old(unit::response, name)) {
    // The name is shown cut to 72 characters.
    const FString<72> shown(cl.rsp_name.view());
    for (const int to : {kStdout, log}) {
      u.write(to, kCannotOpen, shown);
      if (!name.empty()) u.write_line(to, "    Reason: " + u.open_problem());
    }
    stop_run();
  }
  u.print(log, "Response file opened successfully ", unit::response, name);
  u.print(kStdout, "Response file opened  ", unit::response, name);
  u.print(log, "Response file opened  ", unit::response, name);
  return cl;
}

// The key is everything before the first '=', and a line without '=' stops the run. The name
// starts at the first non-blank after '=' and ends at the first pair of blanks. For example,
// "Modflow_Grid=grid.dat  x" gives key "Modflow_Grid", name "grid.dat" and complete true.
NameLine getname(Units& u, const FString<256>& line, int log) {
  NameLine nl;
  const std::string_view s = line.view();
  const std::size_t eq = s.find('=');
  if (eq == std::string_view::npos) {
    u.print(log, "  GetName (GetFile); Problem file type not found for: ", line);
    stop_run();
  }
  nl.key = s.substr(0, eq);
  std::size_t start = eq + 1;
  while (start < s.size() && s[start] == ' ') ++start;
  // A name of only blanks is returned blank with complete false, which ends `getfile`'s loop.
  if (start >= s.size()) return nl;  // only blanks after '='
  const std::size_t pair = s.find("  ", start);
  if (pair != std::string_view::npos) {
    nl.name = s.substr(start, pair - start);
    nl.complete = true;
  } else {
    nl.name = s.substr(start);
    nl.complete = false;
  }
  return nl;
}

// At most `kNumKeys` lines are read, each after `textio::skipn`. The loop stops early at a failed
// read or at a blank or incomplete name.
int getfile(Units& u, int log, RunState& st) {
  int bound = 0;
  for (int line_no = 1; line_no <= kNumKeys; ++line_no) {
    textio::skipn(u, unit::response);
    FString<256> line;
    if (u.read(unit::response, kA256, line) != ReadStatus::ok) break;
    const NameLine nl = getname(u, line, log);
    // A name starting with "N/A" is skipped and is not counted as bound.
    if (nl.name.view().substr(0, 3) == "N/A") continue;
    if (nl.name.blank() || !nl.complete) {
      // When the first usable line ends the loop, the log records sequential input from the
      // control file.
      if (bound == 0) u.write(log, kSequential);
      break;
    }
    // The first line that is bound writes the non-sequential note and the column heading once.
    if (bound == 0) {
      u.write(log, kNonSequential);
      u.write(log, kBindHeading);
    }
    bool matched = false;
    for (int k = 0; k < kNumKeys; ++k) {
      if (!textio::text_equal(nl.key.view(), kFileKeys[static_cast<std::size_t>(k)].key)) continue;
      matched = true;
      const int unit_k = kFileKeys[static_cast<std::size_t>(k)].unit;
      st.bound[static_cast<std::size_t>(k)] = nl.name;
      // A file that cannot be opened stops the run after its name and reason are written to the
      // log and standard output.
      if (!u.open_old(unit_k, nl.name.trimmed())) {
        const std::string reason = "           Reason: " + u.open_problem();
        for (const int to : {log, kStdout}) {
          u.write(to, kCannotOpenBound, nl.name);
          u.write_line(to, reason);
        }
        textio::write_stop1(u);
        stop_run();
      }
      ++bound;
      u.write(log, kBound, bound, unit_k, nl.key, nl.name);
    }
    // An unknown key stops the run after the count so far and the table of every known key and
    // unit are logged.
    if (!matched) {
      u.write(log, kKeyNotFound, nl.key);
      u.write(kStdout, kKeyNotFound, nl.key);
      u.write(log, kBoundCount, bound);
      u.write(log, kKeyHeading);
      for (int k = 0; k < kNumKeys; ++k) {
        const FString<40> key(kFileKeys[static_cast<std::size_t>(k)].key);
        u.write(log, kBound, k + 1, kFileKeys[static_cast<std::size_t>(k)].unit, key);
      }
      textio::write_stop1(u);
      stop_run();
    }
  }
  // The returned count is the number of files opened, excluding "N/A" lines.
  u.write(log, kBoundCount, bound);
  return bound;
}

}  // namespace varnock
