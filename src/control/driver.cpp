// The run sequence: start-up, switches and files, sizing, input, preparation,
// the stress-period loop and the close. Stages are called in a fixed order;
// each gets the run state and the units it needs.
#include "control/driver.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>

#include "control/alloc.hpp"
#include "control/control_file.hpp"
#include "control/counters.hpp"
#include "control/response.hpp"
#include "et/etsub2.hpp"
#include "input/model.hpp"
#include "input/read.hpp"
#include "recharge/averages.hpp"
#include "recharge/recharge.hpp"
#include "report/collector.hpp"
#include "report/namefile.hpp"
#include "report/page.hpp"
#include "textio/routines.hpp"
#include "textio/stop.hpp"
#include "wells/flwell.hpp"
#include "wells/pumping.hpp"

namespace varnock {

using textio::Format;
using textio::FString;
using textio::kScreen;
using textio::kStderr;
using textio::Units;

namespace {

const Format kBanner{"('     VARNOCK',/,'     VERSION ',F5.2,' Date ',A10)"};
const Format kOpenProblem{"('  Varnock; Problem opening file:',/,'          ',A127)"};
const Format kEtsScreen{"('---- MODFLOW ETS1 EVAPOTRANPIRATION FILE WILL BE ','CREATED')"};
const Format kDrainAg{"('---- MODFLOW DRAIN will include ag drains, springs',/,' and flowing wells')"};
const Format kDrainNoAg{"('---- MODFLOW DRAIN will include springs',/,' and flowing wells only (no Ag drains)')"};
const Format kSubListing{"(' MODFLOW ETS1 FILE WITH NATURAL SUB-IRRIGATION',' WILL BE CREATED')"};
const Format kSubScreen{
    "('---- MODFLOW ETS1 EVAPOTRANSPIRATION FILE WITH NATURAL',/,'     SUB-IRRIGATION WILL BE CREATED')"};
const Format kFluxWel{
    "(' Modflow Pumping file (*.wel) will include Constant',' Boundary Flux data using approach ',I5,/,'   where "
    "0=distribute porportional to cells',/,'   and   1=distribute porportional to Conductance')"};
const Format kFluxMnw{
    "(' Modflow Multi-Node Well file (*.mnw) will include Constant',' Boundary Flux data using approach ',I5,/,'   "
    "where 0=distribute porportional to cells',/,'   and   1=distribute porportional to Conductance')"};
const Format kFluxFhb{
    "(' Fixed Head Boundary file (*.fhb) will include Constant',' Boundary Flux data using approach ',I5,/,'   "
    "where 0=distribute porportional to cells',/,'   and   1=distribute porportional to Conductance')"};
const Format kFluxNeedsPumping{
    "(/,'  Varnock; Warning boundary flux (Ibflx > 0) needs pumping (Ipmp > 0):',/,'           no boundary flux is "
    "computed or written in this run')"};
const Format kEchoOnListing{"(' OUTPUT FILES THAT ECHO DATA INPUT FILES WILL',' BE CREATED')"};
const Format kEchoOnScreen{"(/,'---- OUTPUT FILES THAT ECHO DATA INPUT FILES',' WILL BE CREATED')"};
const Format kEchoOffListing{"(' OUTPUT FILES THAT ECHO DATA INPUT FILES WILL',' NOT BE CREATED')"};
const Format kEchoOffScreen{"('---- OUTPUT FILES THAT ECHO DATA INPUT FILES',' WILL NOT BE CREATED')"};
const Format kGridSize{
    "('     NUMBER OF LAYERS  = ',I3,/,'     NUMBER OF ROWS    = ',I3,/,'     NUMBER OF COLUMNS = ',I3,/)"};
const Format kSpScreen{"(' *** STRESS PERIOD ',I3,' OF ',I3,' ***')"};
const Format kSpCheck{"(/,'   **** STRESS PERIOD ',I4,' ****')"};
const Format kCompletion{
    "(/,/,'  Varnock; Successful completion',/,'  Output files are as follows:',/,'    Modflow drain:              "
    "*.drn or for Mod 2k *.drt',/,'    Modflow recharge:           *.rch',/,'    Modflow evaporation:        *.evt "
    "or for Mod2k *.ets',/,'    Modflow well:               *.wel',/,'    Subirrrigation Data         *.su1, "
    "*.su2, ...',/,'    Subirrrigation Acreage      *.ir1, *.ir2, ...',/,'    SW Return Flow Data         "
    "*.swr',/,'    Fixed Flux                  *.fhb for Mod2k',/,'    Check:                      SP.chk',/,'    "
    "Log:                        Varnock.log')"};
const Format kCompletionMnw{
    "(/,/,'  Varnock; Successful completion',/,'  Output files are as follows:',/,'    Modflow drain:              "
    "*.drn or for Mod 2k *.drt',/,'    Modflow recharge:           *.rch',/,'    Modflow evaporation:        *.evt "
    "or for Mod2k *.ets',/,'    Modflow Multi-Node Well:    *.mnw',/,'    Modflow well:               "
    "*.wel',/,'    Subirrrigation Data         *.su1, *.su2, ...',/,'    Subirrrigation Acreage      *.ir1, *.ir2, "
    "...',/,'    SW Return Flow Data         *.swr',/,'    Fixed Flux                  *.fhb for Mod2k',/,'    "
    "Check:                      SP.chk',/,'    Log:                        Varnock.log')"};
const Format kSwitchProblem{"('  Varnock; Problem see *.log file')"};
const Format kCropFiles{
    "('    Subirrigated ET file   ',I4,' SubIrrN.out',/,'    Subirrigated Acres Crop',I4,' IrrmedppN.out')"};

// The common end: the last screen line of every run that ends in the driver.
void common_end(Units& u) { u.print(kScreen, "End of program reached (label 1111)"); }

// A file the driver opens for output; one that cannot be opened ends the run.
// A held file is written only once the inputs are known not to include it.
void open_output(Units& u, int unit_no, const std::string& name, bool held = false) {
  if (held ? u.open_held(unit_no, name) : u.open_new(unit_no, name)) return;
  const FString<127> shown(name);
  // While the log itself is the file that failed, the message goes to standard error.
  u.write(u.connected(unit::log) ? unit::log : kStderr, kOpenProblem, shown);
  driver_stop(u);
}

std::string built(const RunState& st, const char* ext) { return textio::addext(127, st.run_name, ext); }

struct Output {
  int unit_no;
  std::string name;
};

// Step 8: every named output, check and echo file the switches call for, in
// the order they are opened.
std::vector<Output> driver_outputs(const RunState& st) {
  const Switches& s = st.sw;
  std::vector<Output> out{{unit::pump_trace, "temp"}, {unit::rch, built(st, "rch")}, {unit::wel, built(st, "wel")}};
  if (s.im2k > 0) out.push_back({unit::fhb, built(st, "fhb")});
  if (s.mnwflag > 0) out.push_back({unit::mnw, built(st, "mnw")});
  out.push_back({unit::ets, built(st, s.im2k == 0 ? "evt" : "ets")});
  out.push_back({unit::drn, built(st, s.im2k == 0 ? "drn" : "drt")});
  out.push_back({unit::swr, built(st, "swr")});
  out.push_back({unit::sub_data[0], built(st, "su1")});
  out.push_back({unit::sub_acres[0], built(st, "ir1")});
  out.push_back({unit::sub_data[1], built(st, "su2")});
  out.push_back({unit::sub_acres[1], built(st, "ir2")});
  out.push_back({unit::check, built(st, "chk")});

  const bool averaging = s.irch > 0 || s.ipmp > 0 || s.isir > 0;
  const bool echo = s.iprin == 1;
  struct Fixed {
    int unit_no;
    const char* name;
    bool when;
  };
  const Fixed fixed[] = {
      {unit::rchchk, "RCHCHK.OUT", s.irch > 0},
      {unit::cu_avg, "CUAVG.OUT", averaging},
      {unit::mi_avg, "MIAVG.OUT", averaging && s.ipmp > 0},
      {unit::rarray, "RARRAY.OUT", s.irch > 0},
      {unit::grid_echo, "MFGRID.OUT", echo},
      {unit::hk_echo, "HYCN.OUT", echo && s.iflw > 0},
      {unit::flowing_wells_echo, "FLWELLS.OUT", echo && s.iflw > 0},
      {unit::native_veg_echo, "ETVEG.OUT", echo && (s.ievt == 1 || s.isir > 0)},
      {unit::cu_echo, "CUDATA.OUT", echo && averaging},
      {unit::canals_echo, "CANALS.OUT", echo && s.irch > 0},
      {unit::irrland_echo, "IRRLAND.OUT", echo && s.irch > 0},
      {unit::rim_area_echo, "RIMAREA.OUT", echo && s.irch > 0},
      {unit::precip_zones_echo, "GISPRCH.OUT", echo && s.irch > 0},
      {unit::ppt_echo, "PRCPRCH.OUT", echo && s.irch > 0},
      {unit::rim_inflow_echo, "RIMFLOW.OUT", echo && s.irch > 0},
      {unit::irr_wells_echo, "IRRWELLS.OUT", echo && s.ipmp > 0},
      {unit::mi_echo, "MUIN.OUT", echo && s.ipmp > 0},
      {unit::crop_echo, "CROP.OUT", echo && s.isir > 0},
      {unit::irm_avg, "IRMAVG.OUT", s.isir > 0},
  };
  for (const Fixed& f : fixed)
    if (f.when) out.push_back({f.unit_no, f.name});
  return out;
}

// Every file the run will write by name: the driver's, and the traces that
// the stages open later on.
std::vector<Output> planned_outputs(const RunState& st) {
  const Switches& s = st.sw;
  std::vector<Output> out = driver_outputs(st);
  if (s.ipmp > 0) {
    out.push_back({unit::well_debug, "zor_wel_debug.out"});
    out.push_back({unit::structure_trace, "fort.2045"});
  }
  if (s.irch > 0 && s.ippt == 4) out.push_back({unit::pluvix_scratch, "fort.163"});
  return out;
}

// The file type an input unit is bound to, for messages.
std::string input_kind(int unit_no) {
  if (unit_no == unit::response) return "the response file";
  for (const FileKey& k : kFileKeys)
    if (k.unit == unit_no) return k.key;
  return "input";
}

// An output that is also one of the inputs (the same file under any name or
// link) would be cut to nothing when it is opened. Every such pair is
// reported and the run stops before any of them is written.
void refuse_inputs_as_outputs(Units& u, const std::vector<Output>& outputs) {
  bool any = false;
  for (const Output& o : outputs) {
    const int in = u.input_unit_of(o.name);
    if (in < 0) continue;
    any = true;
    const std::string msg = "  Varnock; Problem: output file " + o.name + " is the input file " + u.name(in) + " (" +
                            input_kind(in) + ", unit " + std::to_string(in) + ")";
    for (const int to : {kScreen, unit::log}) u.write_line(to, msg);
  }
  if (!any) return;
  for (const int to : {kScreen, unit::log})
    u.write_line(to, "           Nothing is written over an input: give one of them another name");
  driver_stop(u);
}

void open_files(Units& u, RunState& st) {
  for (const int scratch : {unit::wel_scratch, unit::no_land_scratch, unit::inactive_wells_scratch,
                            unit::no_capacity_scratch, unit::et_scratch[0], unit::et_scratch[1]})
    u.open_scratch(scratch);
  for (const Output& o : driver_outputs(st)) open_output(u, o.unit_no, o.name);
}

// Step 11: the counters, in this order and under these switches.
void count_records(Units& u, RunState& st) {
  const Switches& s = st.sw;
  Dims& d = st.dims;
  if (s.irch > 0) {
    divcnt(u, d);
    irlcnt(u, d);
  }
  if (u.connected(unit::rim_area) && s.irch > 0) rmacnt(u, d);
  if (s.irch > 0 || s.ipmp > 0 || s.isir > 0) cucnt(u, d);
  if (s.ipmp > 0) welcnt(u, d);
  if (s.ievt == 1 || s.isir > 0) etvcnt(u, d);
  if (s.iflw > 0) flwcnt(u, d);
  // The precipitation zones are counted for the kriged method too: its
  // recharge is placed over the same zone cells.
  if (s.irch > 0 && (s.ippt == 1 || s.ippt == 2)) pcpcnt(u, d);
  if (s.irch > 0 && s.ippt == 1) pptcnt(u, d);
  for (std::int32_t k = 1; k <= s.isir; ++k) irmcnt(u, k, unit::crop_inputs[static_cast<std::size_t>(k - 1)], d);
  irmcnt_report(u, s.isir, d);
}

// Step 9: what the run will create, on the listing and the screen.
void announce(Units& u, const RunState& st) {
  const Switches& s = st.sw;
  const int lst = unit::listing;
  u.write_line(kScreen, "");
  u.write(kScreen, kBanner, kVersion, kVersionDate);
  u.write_line(kScreen, "");
  if (s.ievt == 1 && s.isir == 0) {
    u.write_line(lst, " MODFLOW ETS1 EVAPOTRANSPIRATION FILE WILL BE CREATED");
    u.write(kScreen, kEtsScreen);
  }
  u.write(lst, s.iflw == 1 ? kDrainAg : kDrainNoAg);
  if (s.irch > 0) {
    u.write_line(lst, " MODFLOW RCH1 RECHARGE FILE WILL BE CREATED");
    u.write_line(kScreen, "---- MODFLOW RCH1 RECHARGE FILE WILL BE CREATED");
  }
  if (s.ipmp > 0) {
    u.write_line(lst, " MODFLOW WEL1 WELL FILE WILL BE CREATED");
    u.write_line(kScreen, "---- MODFLOW WEL1 WELL FILE WILL BE CREATED");
  }
  if (s.ievt == 1 && s.isir > 0) {
    u.write(lst, kSubListing);
    u.write(kScreen, kSubScreen);
  }
  if (s.mnwflag == 1) {
    u.write_line(lst, " MODFLOW MNW FILE WILL BE CREATED");
    u.write_line(kScreen, "---- MODFLOW MNW FILE WILL BE CREATED");
  }
  if (s.ibflx > 0) {
    for (const int to : {lst, unit::log}) {
      if (s.im2k == 0) {
        u.write(to, kFluxWel, st.ibfdist);
        if (s.mnwflag == 1) u.write(to, kFluxMnw, st.ibfdist);
      } else {
        u.write(to, kFluxFhb, st.ibfdist);
      }
    }
  }
  if (s.iprin == 1) {
    u.write(lst, kEchoOnListing);
    u.write_line(kScreen, "");
    u.write(kScreen, kEchoOnScreen);
  } else {
    u.write(lst, kEchoOffListing);
    u.write_line(kScreen, "");
    u.write(kScreen, kEchoOffScreen);
  }
  u.write_line(lst, "");
  u.write_line(kScreen, "");
}

// Units of the name-file fragment and the run report.
constexpr int kFragmentUnit = 10011;
constexpr int kReportUnit = 10012;

// The files a completed run adds: the name-file fragment when it wrote
// package files, the report when asked for.
std::vector<Output> closing_outputs(const RunState& st, const RunOptions& options) {
  std::vector<Output> out;
  if (!report::name_file_entries(st).empty()) out.push_back({kFragmentUnit, report::fragment_name(st)});
  if (options.report) out.push_back({kReportUnit, report::report_name(st)});
  return out;
}

// Step 17: the stress-period loop. The recharge, pumping and ET stages are
// called here in that order, each for the current stress period (ET in
// every stress period, whatever the ET switches are). Pumping
// rewrites the sprinkler split of the averages it has used.
void stress_period_loop(Units& u, RunState& st, const InputModel& model, Averages& av,
                        report::Collector* collector) {
  const Switches& s = st.sw;
  std::unique_ptr<Recharge> recharge;
  if (s.irch > 0) recharge = std::make_unique<Recharge>(u, st, model, av);
  std::unique_ptr<Pumping> pumping;
  if (s.ipmp > 0) pumping = std::make_unique<Pumping>(u, st, model, av);
  Etsub2 et(u, st, model, av);
  for (st.isp = 1; st.isp <= st.nsp; ++st.isp) {
    u.print(kScreen, "%%%$$$ MAIN: Top of loop for SP: ", st.isp, " of", st.nsp);
    u.write_line(kScreen, "");
    u.write(kScreen, kSpScreen, st.isp, st.nsp);
    u.write(unit::check, kSpCheck, st.isp);
    if (s.irch > 0) u.write_line(kScreen, " --- CALCULATING RECHARGE");
    u.print(kScreen, "%%%%%%ZOR debugging: Call to Recharge, SP:", st.isp);
    u.print(kScreen, "!!!!!!!!!!!!!!!!!Address of x(lcdvwl):");
    u.print(kScreen, static_cast<std::int32_t>(st.lcdvwl));
    u.print(kScreen, "!!!!!!!!!!!!!!!!!Address of x(lcspda):");
    u.print(kScreen, static_cast<std::int32_t>(st.lcspda));
    u.print(kScreen, "address of x(lcdvwl+48):", static_cast<std::int32_t>(st.lcdvwl + 48));
    if (recharge) {
      recharge->run(st.isp);
      if (collector) collector->recharge(st.isp, recharge->arrays(), recharge->totals());
    }
    u.print(kScreen, "%%%%%%ZOR debugging: Sub Recharge just exited, SP:", st.isp);
    if (pumping) {
      u.write_line(kScreen, " --- CALCULATING IRRIGATION PUMPING ");
      pumping->run(st.isp);
      if (collector) collector->pumping(st.isp, *pumping, av, model.wells);
    }
    if (s.isir > 0) u.print(kScreen, "--- CALCULATING ET WITH ", s.isir, " SUB-IRRIGATED CROPS");
    et.run(st.isp);
    if (collector) collector->et(st.isp, et.arrays());
    u.print(kScreen, "%%%$$$ MAIN: Bottom of loop for SP: ", st.isp, " of", st.nsp);
  }
}

// With --report: the lines of the log and the check file that mention a
// warning or a problem, counted as the files are written (the log can hold
// gigabytes that would otherwise be read back at the end).
struct ReportLines {
  std::shared_ptr<report::LineCounter> log, check;
  static std::shared_ptr<report::LineCounter> watch(Units& u, int unit_no) {
    auto counter = std::make_shared<report::LineCounter>();
    if (!u.observe(unit_no, [counter](std::string_view block) { counter->feed(block); })) return nullptr;
    return counter;
  }
  static report::MarkerCounts counts(const std::shared_ptr<report::LineCounter>& c) {
    return c ? c->counts() : report::MarkerCounts{-1, -1};
  }
};

// Steps 18 to 21: timing, the completion summary and the end line. Every
// output is written out first: a write that fails there stops the run
// before it can report a completion.
void finish(Units& u, RunState& st, const RunOptions& options, const report::Collector* collector,
            const ReportLines& lines) {
  u.flush_all();
  const std::string fragment = report::name_file_fragment(st);
  if (!fragment.empty()) {
    open_output(u, kFragmentUnit, report::fragment_name(st));
    u.write_text(kFragmentUnit, fragment);
    u.close(kFragmentUnit);
  }
  if (options.report && collector != nullptr) {
    report::RunFacts facts;
    std::vector<Output> files = driver_outputs(st);
    for (const Output& o : closing_outputs(st, options))
      if (o.unit_no != kReportUnit) files.push_back(o);
    for (const Output& o : files) {
      std::error_code ec;
      const auto bytes = std::filesystem::file_size(o.name, ec);
      facts.files.push_back({o.name, ec ? -1 : static_cast<std::int64_t>(bytes)});
    }
    facts.check_file = u.name(unit::check);
    facts.log_file = u.name(unit::log);
    facts.check_counts = ReportLines::counts(lines.check);
    facts.log_counts = ReportLines::counts(lines.log);
    open_output(u, kReportUnit, report::report_name(st));
    u.write_text(kReportUnit, report::report_page(st, *collector, facts));
    u.close(kReportUnit);
  }
  const std::int32_t years = st.nsp / 12 < 1 ? 1 : st.nsp / 12;
  textio::dattim2(u, unit::log, st.start_time, years, 1);
  const Format& summary = st.sw.mnwflag == 0 ? kCompletion : kCompletionMnw;
  u.write(kScreen, summary);
  u.write(unit::log, summary);
  for (std::int32_t k = 1; k <= st.sw.isir; ++k) {
    u.write(kScreen, kCropFiles, k, k);
    u.write(unit::log, kCropFiles, k, k);
  }
  u.print(kScreen, "Goto label 1111 reached (Varnock_kelvo, line 1560)");
  common_end(u);
}

void print_usage() {
  std::fputs(
      "Usage: varnock [response-file] [-run | -version | -help]\n"
      "\n"
      "Builds MODFLOW package files (RCH, WEL, ETS1, DRN/DRT, FHB) from the inputs\n"
      "that the response file binds to their file types.\n"
      "\n"
      "  response-file  the run's response file (default Response.rsp; read from\n"
      "                 standard input when no argument is given)\n"
      "  -run, -r       a normal run\n"
      "  -version, -v   write the version block and stop\n"
      "  -help, -h      write the option list to fort.99, then run normally\n"
      "  --help         this text\n"
      "  --version      the program version\n"
      "  --report       also write the run report, run.html (charts and maps)\n"
      "\n"
      "Outputs are named after the response file: run.rsp gives run.log, run.out,\n"
      "run.chk, run.rch, run.wel, run.evt/.ets, run.drn/.drt and the rest.\n"
      "Exit status: 0 on completion, 1 when the run stopped on a problem,\n"
      "2 on a read error in an input file, 3 on an internal error.\n",
      stdout);
}

// One run per folder: two runs in one folder would write their fixed-name
// files (RARRAY.OUT, temp, ...) over each other. The lock is on the folder
// itself and goes with the process, however the run ends.
class FolderLock {
 public:
  FolderLock() = default;
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  /// False only when another process holds the folder. A folder that cannot
  /// be opened or locked (a file system without locks) runs unlocked.
  bool acquire() {
    fd_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return true;
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    return errno != EWOULDBLOCK;
  }

 private:
  int fd_ = -1;
};

std::string working_folder() {
  std::string buf(4096, '\0');
  if (::getcwd(buf.data(), buf.size()) == nullptr) return ".";
  return buf.c_str();
}

}  // namespace

void driver_stop(Units& u) {
  common_end(u);
  stop_run();
}

void varnock_main(Units& u, RunState& st, const std::vector<std::string>& args, const RunOptions& options) {
  // 1. Banner.
  u.write(kStderr, kBanner, kVersion, kVersionDate);
  // 2. Command line, early log, response file.
  const CommandLine cl = response(u, args);
  if (cl.primary == 1) stop_run(ExitStatus::success);
  st.run_name = std::string(cl.rsp_name.trimmed());
  // 3. The log moves to run.log. Until the inputs are bound, the logs and
  // the listing are held: none of them may be an input.
  u.close(unit::log);
  open_output(u, unit::log, built(st, "log"), true);
  u.set_report_unit(unit::log);
  ReportLines report_lines;
  if (options.report) report_lines.log = ReportLines::watch(u, unit::log);
  // 4. Start of the run timer.
  st.start_time = textio::dattim2(u, unit::log, 0.0f, 1, 0);
  // 5. The listing replaces standard input on unit 5.
  open_output(u, unit::listing, built(st, "out"), true);
  u.write(unit::listing, kBanner, kVersion, kVersionDate);
  // 6. Bind the inputs.
  getfile(u, unit::log, st);
  st.control_name = st.bound[0].view();
  refuse_inputs_as_outputs(u, {{unit::log, "Varnock.log"}, {unit::log, built(st, "log")},
                               {unit::listing, built(st, "out")}});
  u.release_held();
  // 7. The switch section of the control file.
  u.print(unit::listing);
  if (!read_switches(u, st)) {
    u.write(kScreen, kSwitchProblem);
    u.write(unit::log, kSwitchProblem);
    driver_stop(u);
  }
  // 8. Outputs, check and scratch files, none of them an input.
  std::vector<Output> planned = planned_outputs(st);
  for (Output& o : closing_outputs(st, options)) planned.push_back(std::move(o));
  refuse_inputs_as_outputs(u, planned);
  open_files(u, st);
  if (options.report) report_lines.check = ReportLines::watch(u, unit::check);
  // 9. Announcements.
  announce(u, st);
  // Boundary flux is computed by the pumping stage: without pumping there is none.
  if (st.sw.ibflx > 0 && st.sw.ipmp <= 0)
    for (const int to : {unit::log, unit::check}) u.write(to, kFluxNeedsPumping);
  // 10. Grid size from record 1 of the grid file.
  st.dims = Dims{};
  st.nsp = 0;
  u.read_free_checked(unit::grid, st.nlay, st.nrow, st.ncol);
  u.write(unit::listing, kGridSize, st.nlay, st.nrow, st.ncol);
  // 11. Record counts of the block-structured inputs.
  u.write_line(kScreen, " --- READING DATA FILES FOR ARRAY ALLOCATION");
  count_records(u, st);
  u.release_inputs();
  // 12. Storage.
  u.write_line(kScreen, "");
  u.write_line(kScreen, " --- ALLOCATING SPACE IN DATA ARRAYS");
  InputModel model;
  alloc(u, st, model);
  // 13. Every input, read once.
  u.write_line(kScreen, "");
  u.write_line(kScreen, " --- READING INPUT DATA FILES");
  u.print(unit::log, "  Varnock; nfwadj = ", unit::well_adjust);
  read_tables(u, st);
  read_input(u, st, model);
  u.release_inputs();
  // 14-16. Preparation.
  const Switches& s = st.sw;
  const bool averaging = s.irch > 0 || s.ipmp > 0 || s.isir > 0;
  Averages av;
  if (averaging) {
    u.write_line(kScreen, "");
    u.write_line(kScreen, " --- AVERAGING DATA FOR EACH STRESS PERIOD ");
    allocate_averages(av, st, model);
    avgdata(u, st, model, av);
  }
  if (s.ievt == 1 && s.isir == 0) {
    u.write_line(kScreen, "");
    u.write_line(kScreen, " --- CALCULATING ET FUNCTIONS ");
  }
  if (s.iflw > 0) {
    u.write_line(kScreen, "");
    u.write_line(kScreen, " --- CALCULATING FLOWING WELL CONDUCTANCE ");
    flwell(u, st, model);
  }
  // The echoes of the inputs are written: their buffers go before the
  // stress periods' outputs take over.
  u.trim();
  // 17. Stress periods; with --report their results are kept for the report.
  std::unique_ptr<report::Collector> collector;
  if (options.report) collector = std::make_unique<report::Collector>(st, model.grid);
  if (averaging) stress_period_loop(u, st, model, av, collector.get());
  // 18-21. Close.
  finish(u, st, options, collector.get(), report_lines);
}

int run_program(const std::vector<std::string>& all_args) {
  RunOptions options;
  std::vector<std::string> args;
  for (const auto& a : all_args) {
    if (a == "--report") options.report = true;
    else args.push_back(a);
  }
  for (const auto& a : args) {
    if (a == "--help") {
      print_usage();
      return 0;
    }
    if (a == "--version") {
      std::printf("Varnock %.2f (%s)\n", static_cast<double>(kVersion), std::string(kVersionDate.trimmed()).c_str());
      return 0;
    }
  }
  // A file-size limit makes a write fail (and is reported) rather than end the process.
  std::signal(SIGXFSZ, SIG_IGN);
  FolderLock lock;
  if (!lock.acquire()) {
    std::fprintf(stderr,
                 "  Varnock; Problem: another run is working in the folder\n           %s\n"
                 "           One run at a time per folder: both would write the same files\n",
                 working_folder().c_str());
    return static_cast<int>(ExitStatus::problem);
  }
  ExitStatus status = ExitStatus::success;
  Units u;
  RunState st;
  try {
    varnock_main(u, st, args, options);
  } catch (const RunStop& s) {
    status = s.status;
  } catch (const std::bad_alloc&) {
    u.write_line(kStderr, "  Varnock; Problem: not enough memory for this model");
    status = ExitStatus::internal;
  } catch (const std::exception& e) {
    u.write_line(kStderr, std::string("  Varnock; Internal error: ") + e.what());
    status = ExitStatus::internal;
  }
  u.close_all();
  for (const auto& name : u.write_errors()) {
    std::fprintf(stderr, "  Varnock; Problem writing file: %s\n", name.c_str());
    if (status == ExitStatus::success) status = ExitStatus::problem;
  }
  return static_cast<int>(status);
}

int run_program(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return run_program(args);
}

}  // namespace varnock
