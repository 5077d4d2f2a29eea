/*
 * Turns the command-line arguments into an Options value and an output folder. Arguments are read
 * in "--name value" pairs: out, periods and seed have their own branches, and every other name is
 * looked up in a table that maps it to an int32 member of Options, written through a
 * pointer-to-member. Once all pairs are read, checks across fields reject bad combinations.
 * Options not named keep their defaults, and a name given twice takes its last value.
 */
#include "synth/options.hpp"

#include <algorithm>
#include <charconv>
#include <map>

namespace varnock::synth {

namespace {

// An integer option is added by giving it an entry here and nothing else; the name is what follows
// "--" on the command line.
std::map<std::string, std::int32_t Options::*> integer_options() {
  return {{"rows", &Options::nrow},
          {"cols", &Options::ncol},
          {"layers", &Options::nlay},
          {"first-year", &Options::first_year},
          {"years", &Options::years},
          {"structures", &Options::structures},
          {"parcels", &Options::parcels},
          {"native-percent", &Options::native_percent},
          {"wells", &Options::wells},
          {"mi-wells", &Options::mi_wells},
          {"mi-injection-wells", &Options::mi_injection_wells},
          {"counties", &Options::counties},
          {"hucs", &Options::hucs},
          {"rim-zones", &Options::rim_zones},
          {"recharge-zones", &Options::recharge_zones},
          {"et-zones", &Options::et_zones},
          {"veg-types", &Options::veg_types},
          {"et-points", &Options::et_points},
          {"flowing-wells", &Options::flowing_wells},
          {"springs", &Options::springs},
          {"initial-drains", &Options::initial_drains},
          {"stations", &Options::stations},
          {"sw-stations", &Options::sw_stations},
          {"sw-return-structures", &Options::sw_return_structures},
          {"ibfdist", &Options::ibfdist},
          // switches
          {"ievt", &Options::ievt},
          {"iflw", &Options::iflw},
          {"irch", &Options::irch},
          {"ipmp", &Options::ipmp},
          {"isir", &Options::isir},
          {"iprin", &Options::iprin},
          {"iwegc", &Options::iwegc},
          {"ibflx", &Options::ibflx},
          {"igr", &Options::igr},
          {"iswgw", &Options::iswgw},
          {"isand", &Options::isand},
          {"ippt", &Options::ippt},
          {"im2k", &Options::im2k},
          {"iwadj", &Options::iwadj},
          {"isw2gw", &Options::isw2gw},
          {"irchfac", &Options::irchfac},
          {"mnwflag", &Options::mnwflag},
          {"no-alloc-rech", &Options::no_alloc_rech},
          {"alloc-pump-max", &Options::alloc_pump_max}};
}

// The whole string must parse: "12x", "" and " 12" fail, "-5" passes, "+5" fails, and values past
// the range of long long fail.
bool to_int(const std::string& s, long long& v) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

const char* usage() {
  return "Usage: varnock-synth [options]\n"
         "Writes a complete, consistent Varnock model (model.rsp, control.dat and every input file).\n"
         "  --out DIR             folder to write (default: model)\n"
         "  --seed N              random seed (default 1); the same options and seed give the same bytes\n"
         "  --rows N --cols N --layers N        grid size (default 20 x 30 x 2)\n"
         "  --first-year Y --years N            simulation years (default 2000, 2)\n"
         "  --periods monthly|seasonal|annual|single   stress periods (default monthly)\n"
         "  --structures N --parcels N --wells N       structures, parcels per structure, wells per parcel\n"
         "  --native-percent N    percent of the valley's active cells left as native land (default 25;\n"
         "                        each structure's seed cell is irrigated whatever the share)\n"
         "  --mi-wells N --mi-injection-wells N --counties N --hucs N --rim-zones N --recharge-zones N\n"
         "  --et-zones N --veg-types N --flowing-wells N --springs N --initial-drains N --stations N\n"
         "  --sw-stations N\n"
         "  --sw-return-structures N   name the first N surface-water return stations after the first N\n"
         "                        structures, so their returns reach those structures' land (default 0: the\n"
         "                        stations match no structure)\n"
         "  --et-points N         points of every ET function, 1 to 10 (default 5): land surface first,\n"
         "                        the extinction depth last, rates falling with depth\n"
         "  --ibfdist N           boundary flux shares (0 equal per cell, 1 by conductance; default 1)\n"
         "  --ippt N              precipitation method (1 county/HUC, 2 kriged, 3 orographic, 4 prepared kriged)\n"
         "  --SWITCH N            any control switch by its lower-case name: --irch 0, --im2k 1, --iprin 2,\n"
         "                        --mnwflag 1, --no-alloc-rech 1, ... (defaults: every switch on)\n";
}

// Each option consumes the next argument as its value, so in "--out --help" the text "--help"
// becomes the folder name. An early return leaves any options already read in opt.
bool parse_options(const std::vector<std::string>& args, Options& opt, std::string& dir, std::string& error) {
  const auto ints = integer_options();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // -h is the only single-dash form accepted.
    if (a == "--help" || a == "-h") return false;
    // Stray values and single-dash options land here.
    if (a.rfind("--", 0) != 0) {
      error = "unexpected argument: " + a;
      return false;
    }
    const std::string name = a.substr(2);
    // An option in the last position has no value to take.
    if (i + 1 >= args.size()) {
      error = a + " needs a value";
      return false;
    }
    const std::string& value = args[++i];
    if (name == "out") {
      dir = value;
    } else if (name == "periods") {
      if (value == "monthly") opt.periods = Periods::monthly;
      else if (value == "seasonal") opt.periods = Periods::seasonal;
      else if (value == "annual") opt.periods = Periods::annual;
      else if (value == "single") opt.periods = Periods::single;
      else {
        error = "--periods takes monthly, seasonal, annual or single, not " + value;
        return false;
      }
    } else if (name == "seed") {
      // The seed is parsed as a signed long long, so only seeds from 0 to LLONG_MAX are accepted,
      // although the field holds a uint64.
      long long v;
      if (!to_int(value, v) || v < 0) {
        error = "--seed takes a whole number, not " + value;
        return false;
      }
      opt.seed = static_cast<std::uint64_t>(v);
    } else if (auto it = ints.find(name); it != ints.end()) {
      long long v;
      // The bounds keep the cast below lossless for int32; for example "--rows 200000000" is
      // rejected here, not truncated.
      if (!to_int(value, v) || v < -1000000 || v > 100000000) {
        error = a + " takes a whole number, not " + value;
        return false;
      }
      opt.*(it->second) = static_cast<std::int32_t>(v);
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  // These checks run on the final values, defaults included, so they do not depend on the order in
  // which options were given.
  if (opt.nrow < 1 || opt.ncol < 1 || opt.nlay < 1 || opt.years < 1) {
    error = "the grid and the years need at least one row, column, layer and year";
    return false;
  }
  if (opt.native_percent < 0 || opt.native_percent > 100) {
    error = "--native-percent takes 0 to 100";
    return false;
  }
  if (opt.et_points < 1 || opt.et_points > 10) {
    error = "--et-points takes 1 to 10";
    return false;
  }
  // A negative station count counts as zero, which then forces --sw-return-structures to 0. With
  // --sw-stations 3 and --structures 2, the allowed range is 0 to 2.
  const std::int32_t stations = std::max(0, opt.sw_stations);
  if (opt.sw_return_structures < 0 || opt.sw_return_structures > std::min(stations, opt.structures)) {
    error = "--sw-return-structures takes 0 to the smaller of --sw-stations and --structures";
    return false;
  }
  // This is checked after the return-structure test, so a run with zero structures and a nonzero
  // --sw-return-structures reports the return-structure message first.
  if (opt.structures < 1) {
    error = "a model needs at least one structure";
    return false;
  }
  return true;
}

}  // namespace varnock::synth
