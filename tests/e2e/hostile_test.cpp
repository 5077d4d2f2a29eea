// The program in hostile surroundings: inputs that are also outputs, inputs
// that are not files, writes that fail, a second run in the same folder.
// Each case runs the bundled example in a fresh folder with one thing
// changed and checks the exit status, the message naming the file(s), and
// that every input is byte for byte what it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "test_util.hpp"

namespace varnock {
namespace {

using testing::read_file;
using testing::contains;
using testing::copy_example;
using testing::snapshot;
using testing::TempDir;
using testing::write_file;
namespace fs = std::filesystem;

const fs::path& kExample = testing::kExampleDir;

struct Outcome {
  int status = -1;
  std::string screen;  // standard output, then standard error
};

// Runs the program in `dir` on model.rsp (or `rsp`), with a file-size limit
// when `fsize` > 0. A run that hangs is killed after a minute.
Outcome run_in(const fs::path& dir, const std::string& rsp = "model.rsp", rlim_t fsize = 0) {
  const fs::path out = dir / ".stdout", err = dir / ".stderr";
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    if (!::freopen("/dev/null", "r", stdin) || !::freopen(out.c_str(), "w", stdout) ||
        !::freopen(err.c_str(), "w", stderr))
      ::_exit(127);
    if (fsize > 0) {
      const rlimit lim{fsize, fsize};
      if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(127);
    }
    ::alarm(60);
    ::execl(VARNOCK_BINARY, VARNOCK_BINARY, rsp.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  Outcome o;
  o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  o.screen = read_file(out) + read_file(err);
  fs::remove(out);
  fs::remove(err);
  return o;
}

// Gives an input another name, in the folder and in the response file.
void rename_input(const fs::path& dir, const std::string& from, const std::string& to) {
  fs::rename(dir / from, dir / to);
  std::string rsp = read_file(dir / "model.rsp");
  const std::string bound = "= " + from + "\n";
  rsp.replace(rsp.find(bound), bound.size(), "= " + to + "\n");
  write_file(dir / "model.rsp", rsp);
}

struct Case {
  const char* what;
  std::function<void(const fs::path&)> setup;
  int status;
  std::vector<std::string> messages;  // on the screen
  std::vector<std::string> absent;    // files the run must not create
  std::string rsp = "model.rsp";
  rlim_t fsize = 0;
};

TEST(Hostile, EveryInputStaysAsItWasAndTheRunSaysWhy) {
  const std::string nothing_over = "           Nothing is written over an input: give one of them another name";
  const std::vector<Case> cases{
      // An input that is also an output: nothing is written.
      {"CU data named like the CU averages",
       [](const fs::path& d) { rename_input(d, "cu_data.dat", "CUAVG.OUT"); },
       1,
       {"  Varnock; Problem: output file CUAVG.OUT is the input file CUAVG.OUT (CU_Data, unit 30)", nothing_over},
       {"model.rch", "temp", "RARRAY.OUT"}},
      {"wells named like the pumping trace", [](const fs::path& d) { rename_input(d, "wells.dat", "temp"); },
       1,
       {"  Varnock; Problem: output file temp is the input file temp (GIS_Well_Data, unit 40)"},
       {"model.rch", "model.chk"}},
      {"grid named like the RCH file", [](const fs::path& d) { rename_input(d, "grid.dat", "model.rch"); },
       1,
       {"  Varnock; Problem: output file model.rch is the input file model.rch (Modflow_Grid, unit 10)"},
       {"temp", "model.wel"}},
      {"grid named like the listing", [](const fs::path& d) { rename_input(d, "grid.dat", "model.out"); },
       1,
       {"  Varnock; Problem: output file model.out is the input file model.out (Modflow_Grid, unit 10)"},
       {"temp", "model.rch"}},
      {"control file named like the early log",
       [](const fs::path& d) { rename_input(d, "control.dat", "Varnock.log"); },
       1,
       {"  Varnock; Problem: output file Varnock.log is the input file Varnock.log (Varnock_Control, unit 15)"},
       {"temp", "model.rch"}},
      {"response file named like the log", [](const fs::path& d) { fs::rename(d / "model.rsp", d / "model.log"); },
       1,
       {"  Varnock; Problem: output file model.log is the input file model.log (the response file, unit 3)"},
       {"temp", "model.rch"},
       "model.log"},
      {"precipitation zones named like the well-count trace",
       [](const fs::path& d) { rename_input(d, "precip_zones.dat", "zor_wel_debug.out"); },
       1,
       {"  Varnock; Problem: output file zor_wel_debug.out is the input file zor_wel_debug.out "
        "(GIS_PrecipZone_Data, unit 16)"},
       {"temp", "model.rch"}},
      // The same file under another name.
      {"RARRAY.OUT a symbolic link to the CU data",
       [](const fs::path& d) { fs::create_symlink("cu_data.dat", d / "RARRAY.OUT"); },
       1,
       {"  Varnock; Problem: output file RARRAY.OUT is the input file cu_data.dat (CU_Data, unit 30)"},
       {"temp", "model.rch"}},
      {"MIAVG.OUT a hard link to the M&I pumping",
       [](const fs::path& d) { fs::create_hard_link(d / "mi_pumping.dat", d / "MIAVG.OUT"); },
       1,
       {"  Varnock; Problem: output file MIAVG.OUT is the input file mi_pumping.dat (M&I_Pumping_Data, unit 80)"},
       {"temp", "model.rch"}},
      // Inputs that are not regular files: a pipe would block, a device never end.
      {"wells a named pipe",
       [](const fs::path& d) {
         fs::remove(d / "wells.dat");
         ASSERT_EQ(::mkfifo((d / "wells.dat").c_str(), 0644), 0);
       },
       1,
       {"           Cannot open file (check spelling in *.rsp)\nwells.dat ",
        "           Reason: not a regular file (a named pipe)\n Stop 1\n"},
       {"temp", "model.rch"}},
      {"CU data read from /dev/zero",
       [](const fs::path& d) {
         std::string rsp = read_file(d / "model.rsp");
         rsp.replace(rsp.find("cu_data.dat"), 11, "/dev/zero");
         write_file(d / "model.rsp", rsp);
       },
       1,
       {"\n/dev/zero ", "           Reason: not a regular file (a device)\n"},
       {"temp", "model.rch"}},
      {"response file a named pipe",
       [](const fs::path& d) {
         fs::remove(d / "model.rsp");
         ASSERT_EQ(::mkfifo((d / "model.rsp").c_str(), 0644), 0);
       },
       1,
       {"    Cannot open file: model.rsp ", "    Reason: not a regular file (a named pipe)\n"},
       {"model.log", "temp"}},
      // Writes that fail stop the run with the system's reason, and no
      // completion is reported.
      {"RCH file on a full disk", [](const fs::path& d) { fs::create_symlink("/dev/full", d / "model.rch"); },
       1,
       {"  Varnock; Problem writing file: model.rch (No space left on device)\n"},
       {}},
      {"file-size limit of 128 KiB",
       [](const fs::path&) {},
       1,
       {"  Varnock; Problem writing file: RARRAY.OUT (File too large)\n"},
       {},
       "model.rsp",
       128 * 1024},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    copy_example(dir.path());
    c.setup(dir.path());
    const auto before = snapshot(dir.path());
    const Outcome o = run_in(dir.path(), c.rsp, c.fsize);
    EXPECT_EQ(o.status, c.status) << o.screen.substr(o.screen.size() > 2000 ? o.screen.size() - 2000 : 0);
    for (const std::string& m : c.messages) EXPECT_TRUE(contains(o.screen, m)) << m;
    for (const std::string& f : c.absent) EXPECT_FALSE(fs::exists(dir.path() / f)) << f;
    EXPECT_FALSE(contains(o.screen, "Successful completion"));
    if (fs::exists(dir.path() / "model.log") && c.rsp != "model.log") {
      EXPECT_FALSE(contains(read_file(dir.path() / "model.log"), "Successful completion"));
    }
    // Every input is as it was; the run wrote nothing over any of them.
    for (const auto& [name, bytes] : before) EXPECT_EQ(read_file(dir.path() / name), bytes) << name;
    // Under a file-size limit, the file named is the one that reached it.
    if (c.fsize > 0) {
      EXPECT_EQ(fs::file_size(dir.path() / "RARRAY.OUT"), c.fsize);
    }
  }
}

// Two runs in one folder would write the fixed-name files over each other:
// while one holds the folder, a second stops at once; other folders run.
TEST(Hostile, OneRunPerFolder) {
  TempDir busy_dir, free_dir;
  copy_example(busy_dir.path());
  copy_example(free_dir.path());
  const auto before = snapshot(busy_dir.path());
  // The lock of a run in progress, held here.
  const int held = ::open(busy_dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

  Outcome o = run_in(busy_dir.path());
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(contains(o.screen, "  Varnock; Problem: another run is working in the folder\n           " +
                                     fs::canonical(busy_dir.path()).string() + "\n"))
      << o.screen;
  EXPECT_EQ(snapshot(busy_dir.path()), before);  // not even the early log is written

  o = run_in(free_dir.path());
  EXPECT_EQ(o.status, 0) << o.screen;

  ::close(held);
  o = run_in(busy_dir.path());
  EXPECT_EQ(o.status, 0) << o.screen;
  EXPECT_TRUE(fs::exists(busy_dir.path() / "model.rch"));
}

}  // namespace
}  // namespace varnock
