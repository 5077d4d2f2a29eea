// Helpers shared by the tests: scratch folders, files, running the program.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace varnock::testing {

namespace fs = std::filesystem;

/// A fresh folder that is the working directory for the test's lifetime.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "varnock-test-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
    old_ = fs::current_path();
    fs::current_path(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::current_path(old_, ec);
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_, old_;
};

inline void write_file(const fs::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary);
  f << text;
}

inline std::string read_file(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == '\n') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

/// The bundled example model.
inline const fs::path kExampleDir = fs::path(VARNOCK_TEST_DATA) / ".." / "examples" / "small";

inline bool contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

/// The text without the log's elapsed-time lines, the only ones that may
/// differ from run to run.
inline std::string without_timing(const std::string& text) {
  std::string out;
  for (const std::string& line : lines_of(text)) {
    const bool timing = line.find("= ") != std::string::npos &&
                        (line.ends_with(" seconds") || line.ends_with(" minutes") || line.ends_with(" minutes/year"));
    if (!timing) out.append(line).append("\n");
  }
  return out;
}

/// Copies the plain files of the bundled example into `to`.
inline void copy_example(const fs::path& to) {
  for (const auto& e : fs::directory_iterator(kExampleDir))
    if (e.is_regular_file()) fs::copy_file(e.path(), to / e.path().filename());
}

/// The bytes of every plain file in the folder (links and devices left out).
inline std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (!e.is_symlink() && e.is_regular_file()) files[e.path().filename().string()] = read_file(e.path());
  return files;
}

/// What a run of the program left behind.
struct RunResult {
  int status = -1;
  std::string out, err;
};

/// Runs `binary` with `args` in `dir`, feeding `input` on standard input.
inline RunResult run_binary(const std::string& binary, const std::vector<std::string>& args, const fs::path& dir,
                            const std::string& input = "") {
  const fs::path out = dir / ".stdout", err = dir / ".stderr", in = dir / ".stdin";
  write_file(in, input);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    if (!::freopen(in.c_str(), "r", stdin) || !::freopen(out.c_str(), "w", stdout) ||
        !::freopen(err.c_str(), "w", stderr))
      ::_exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(binary.c_str(), argv.data());
    ::_exit(127);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  RunResult r;
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  r.out = read_file(out);
  r.err = read_file(err);
  fs::remove(out);
  fs::remove(err);
  fs::remove(in);
  return r;
}

}  // namespace varnock::testing
