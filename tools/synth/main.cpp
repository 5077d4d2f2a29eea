// varnock-synth: writes a complete, consistent model for Varnock.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <string>

#include "synth/options.hpp"
#include "synth/writers.hpp"

// Help and errors share one exit path: an empty error means --help was asked, so the usage goes to
// stdout with status 0; otherwise the message and usage go to stderr with status 2.
int main(int argc, char** argv) {
  using namespace varnock::synth;
  std::vector<std::string> args(argv + 1, argv + argc);
  Options opt;
  std::string dir = "model";
  std::string error;
  if (!parse_options(args, opt, dir, error)) {
    if (!error.empty()) std::fprintf(stderr, "varnock-synth: %s\n\n", error.c_str());
    std::fputs(usage(), error.empty() ? stdout : stderr);
    return error.empty() ? 0 : 2;
  }
  try {
    const Scenario s = build_scenario(opt);
    Model m;
    m.dir = dir;
    write_model(s, m);
    // The count adds one to the bound files, for model.rsp itself.
    std::printf("varnock-synth: wrote %zu files to %s (response file: model.rsp)\n", m.bound.size() + 1, dir.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "varnock-synth: %s\n", e.what());
    return 1;
  }
  return 0;
}
