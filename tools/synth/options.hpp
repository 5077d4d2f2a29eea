// Command-line options of varnock-synth.
#pragma once

#include <string>
#include <vector>

#include "synth/scenario.hpp"

namespace varnock::synth {

/// Fills `opt` and `dir` from the arguments. False with an empty `error` for
/// --help, with a message for a bad argument.
bool parse_options(const std::vector<std::string>& args, Options& opt, std::string& dir, std::string& error);

/// The usage text.
const char* usage();

}  // namespace varnock::synth
