// The command line and the response file that binds every input to its unit.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "control/run_state.hpp"
#include "textio/items.hpp"
#include "textio/units.hpp"

namespace varnock {

/// One file type of the response file and the unit its file is read from.
struct FileKey {
  const char* key;
  int unit;
};
extern const std::array<FileKey, kNumKeys> kFileKeys;

/// What the command line asked for.
struct CommandLine {
  int primary = 15;    // 1 -version, 2 -run, 3 -help, 4..11 '-', 15 none
  int secondary = 15;  // scanned and kept; no effect
  textio::FString<127> rsp_name;
};

/// Parses the joined arguments; option 3 writes the option list to unit 99;
/// an empty command line reads the name from standard input.
CommandLine cmdline(textio::Units& u, const std::vector<std::string>& args);

/// Opens the early log, parses the command line, writes the log header and
/// (unless -version was given) connects the response file to unit 3.
CommandLine response(textio::Units& u, const std::vector<std::string>& args);

/// One response-file line split into key and name.
struct NameLine {
  textio::FString<40> key;
  textio::FString<256> name;
  bool complete = false;  // the name ended at a pair of blanks
};
NameLine getname(textio::Units& u, const textio::FString<256>& line, int log);

/// Reads the response file on unit 3 and opens each listed file on its unit.
/// Returns the number of files bound.
int getfile(textio::Units& u, int log, RunState& st);

}  // namespace varnock
