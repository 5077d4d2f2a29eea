#include "textio/units.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "textio/escape.hpp"
#include "textio/stop.hpp"

namespace varnock::textio {

namespace {

// An output unit writes its buffer out once it holds this much: large enough
// for few system calls, small enough that a run with many open outputs keeps
// little in memory.
constexpr std::size_t kFlushAt = std::size_t{256} << 10;

bool write_all(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t k = ::write(fd, p, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += k;
    n -= static_cast<std::size_t>(k);
  }
  return true;
}

bool read_fd(int fd, std::string& out) {
  char buf[1 << 16];
  for (;;) {
    const ssize_t k = ::read(fd, buf, sizeof buf);
    if (k < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (k == 0) return true;
    out.append(buf, static_cast<std::size_t>(k));
  }
}

// Inputs are mapped into memory. When another program cuts a file short
// while the run reads it, touching the lost part of the mapping raises
// SIGBUS. The handler below puts readable pages over the lost part (the
// first full of newlines, so a record search stops there) and marks the
// mapping; the read that met it then ends the run with a read error that
// names the file, instead of a crash.
struct MapSlot {
  std::atomic<bool> used{false};
  std::atomic<std::uintptr_t> begin{0};  // 0 while the slot watches nothing
  std::atomic<std::uintptr_t> end{0};    // rounded up to whole pages
  std::atomic<bool> cut{false};
};
constexpr int kMapSlots = 64;
MapSlot g_map_slots[kMapSlots];
std::uintptr_t g_page_size = 4096;
struct sigaction g_previous_bus_action;

void on_bus_error(int, siginfo_t* info, void*) {
  const auto addr = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (MapSlot& s : g_map_slots) {
    const std::uintptr_t b = s.begin.load(std::memory_order_acquire);
    const std::uintptr_t e = s.end.load(std::memory_order_relaxed);
    if (b == 0 || addr < b || addr >= e) continue;
    const std::uintptr_t page = addr & ~(g_page_size - 1);
    void* p = ::mmap(reinterpret_cast<void*>(page), e - page, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (p == MAP_FAILED) break;
    std::memset(p, '\n', g_page_size);
    ::mprotect(p, e - page, PROT_READ);
    s.cut.store(true);
    return;
  }
  // Not a mapped input: the fault repeats under the handler there was before.
  ::sigaction(SIGBUS, &g_previous_bus_action, nullptr);
}

// A slot to watch one mapping, or null when all are taken (the caller then
// reads the file into memory instead).
MapSlot* claim_map_slot() {
  static std::once_flag once;
  std::call_once(once, [] {
    g_page_size = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction sa{};
    sa.sa_sigaction = on_bus_error;
    ::sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO;
    ::sigaction(SIGBUS, &sa, &g_previous_bus_action);
  });
  for (MapSlot& s : g_map_slots) {
    bool free = false;
    if (s.used.compare_exchange_strong(free, true)) {
      s.cut.store(false);
      return &s;
    }
  }
  return nullptr;
}

void watch(MapSlot& s, const void* p, std::size_t len) {
  const auto b = reinterpret_cast<std::uintptr_t>(p);
  s.end.store(b + ((len + g_page_size - 1) & ~(g_page_size - 1)), std::memory_order_relaxed);
  s.begin.store(b, std::memory_order_release);
}

void unwatch(MapSlot& s) {
  s.begin.store(0, std::memory_order_release);
  s.end.store(0, std::memory_order_relaxed);
}

// The records of a mapped input; none once the file has been cut short.
// A cut inside the mapping's last page raises no fault (the page reads as
// zeros past the new end), so a record that ends in that page is checked
// against the file's size.
class WatchedCursor final : public RecordSource {
 public:
  explicit WatchedCursor(RecordCursor& c) : cursor_(c) {}
  void watch(MapSlot* slot, int fd, std::size_t len) {
    slot_ = slot;
    fd_ = fd;
    last_page_ = (len - 1) & ~(static_cast<std::size_t>(g_page_size) - 1);
  }
  bool cut() const { return slot_ != nullptr && slot_->cut.load(std::memory_order_relaxed); }
  bool next(std::string_view& rec) override {
    if (cut()) return false;
    const std::size_t whole = cursor_.number();
    const bool ok = cursor_.next(rec);
    if (ok && slot_ != nullptr && cursor_.offset() > last_page_) {
      struct stat st{};
      if (::fstat(fd_, &st) == 0 && cursor_.offset() > static_cast<std::size_t>(st.st_size)) slot_->cut.store(true);
    }
    if (!cut()) return ok;
    whole_ = whole;  // the record that met the cut is not counted
    rec = {};
    return false;
  }
  std::size_t number() const override { return whole_ != kNone ? whole_ : cursor_.number(); }
  std::string_view last() const override { return cut() ? std::string_view() : cursor_.last(); }

 private:
  static constexpr std::size_t kNone = ~std::size_t{0};
  RecordCursor& cursor_;
  MapSlot* slot_ = nullptr;
  int fd_ = -1;
  std::size_t last_page_ = 0;  // offset of the mapping's last page
  std::size_t whole_ = kNone;
};

std::string not_regular(mode_t mode) {
  const char* what = S_ISDIR(mode)    ? "a folder"
                     : S_ISFIFO(mode) ? "a named pipe"
                     : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "not a plain file";
  return std::string("not a regular file (") + what + ")";
}

// Standard input, one record at a time, so an interactive answer is taken
// as soon as its line ends.
class StdinSource final : public RecordSource {
 public:
  bool next(std::string_view& rec) override {
    line_.clear();
    bool any = false;
    for (;;) {
      if (pos_ >= buf_.size()) {
        buf_.resize(4096);
        ssize_t k;
        do {
          k = ::read(0, buf_.data(), buf_.size());
        } while (k < 0 && errno == EINTR);
        if (k <= 0) {
          buf_.clear();
          pos_ = 0;
          if (!any) return false;
          break;
        }
        buf_.resize(static_cast<std::size_t>(k));
        pos_ = 0;
      }
      any = true;
      const char c = buf_[pos_++];
      if (c == '\n') break;
      line_ += c;
    }
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    rec = line_;
    ++number_;
    return true;
  }
  std::size_t number() const override { return number_; }
  std::string_view last() const override { return number_ > 0 ? std::string_view(line_) : std::string_view(); }

 private:
  std::string buf_;
  std::size_t pos_ = 0;
  std::string line_;
  std::size_t number_ = 0;
};

}  // namespace

/// One connected unit. Files written by the program keep pending output in a
/// buffer; reading them back (after a rewind or a step back) loads what was
/// written. Input files are mapped read-only.
class Connection {
 public:
  enum class Kind { input, output, scratch, std_out, std_err, std_in };

  Connection(Kind kind, std::string name) : kind_(kind), name_(std::move(name)) {}
  ~Connection() { close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Kind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  // A write that failed, with the system's reason; reported once.
  bool failed() const { return error_ != 0; }
  std::string reason() const { return std::strerror(error_); }
  bool reported() const { return reported_; }
  void mark_reported() { reported_ = true; }
  // Output opened without a file: every write fails for the reason the open did.
  void fail_writes() { error_ = open_errno_ != 0 ? open_errno_ : EIO; }
  const std::string& problem() const { return problem_; }
  bool held() const { return held_; }
  bool cut() const { return watched_.cut(); }
  bool same_file(const struct stat& st) const { return has_id_ && dev_ == st.st_dev && ino_ == st.st_ino; }
  bool same_file(const Connection& o) const { return has_id_ && o.has_id_ && dev_ == o.dev_ && ino_ == o.ino_; }

  // Only regular files are read: a named pipe would block the run and a
  // device such as /dev/zero never end. The open itself does not wait for
  // a pipe's writer.
  bool open_input() {
    fd_ = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return fail_open(errno);
    struct stat st{};
    if (::fstat(fd_, &st) != 0) return fail_open(errno);
    if (!S_ISREG(st.st_mode)) return fail_open(not_regular(st.st_mode));
    remember_id(st);
    if (st.st_size == 0) return true;
    slot_ = claim_map_slot();
    if (slot_ == nullptr) {
      if (!read_fd(fd_, content_)) return fail_open(errno);
      cursor_ = RecordCursor(content_);
      return true;
    }
    void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd_, 0);
    if (p == MAP_FAILED) return fail_open(errno);
    map_ = static_cast<const char*>(p);
    map_len_ = static_cast<std::size_t>(st.st_size);
    watch(*slot_, map_, map_len_);
    watched_.watch(slot_, fd_, map_len_);
    cursor_ = RecordCursor(std::string_view(map_, map_len_));
    return true;
  }

  // A held file is opened without being cut, and its records wait in the
  // buffer until release() (or are dropped by discard()).
  bool open_output(bool truncate, bool hold = false) {
    fd_ = ::open(name_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : 0), 0644);
    if (fd_ < 0) return fail_open(errno);
    struct stat st{};
    if (::fstat(fd_, &st) != 0) return fail_open(errno);
    if (S_ISDIR(st.st_mode)) return fail_open(not_regular(st.st_mode));
    remember_id(st);
    held_ = hold;
    return true;
  }
  void release() {
    if (!held_) return;
    held_ = false;
    if (fd_ >= 0 && ::ftruncate(fd_, 0) != 0 && errno != EINVAL) error_ = errno;  // EINVAL: not a plain file
    flush();
  }
  void discard() {
    held_ = false;
    buf_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  void append(std::string_view text) {
    switch (kind_) {
      case Kind::input:
      case Kind::std_in:
        throw std::logic_error("write to an input unit (" + name_ + ")");
      case Kind::std_err:
        buf_.append(text);
        flush();
        return;
      default:
        break;
    }
    if (reading_) start_writing();
    // Out before the buffer would outgrow its usual size.
    if (kind_ == Kind::output && buf_.size() + text.size() > kFlushAt) flush();
    buf_.append(text);
    if (kind_ == Kind::output && buf_.size() >= kFlushAt) flush();
  }
  // A large block of finished text: written straight to the file after
  // what is buffered, without a copy (other kinds buffer it as usual).
  void append_block(std::string_view text) {
    if (kind_ != Kind::output || held_ || reading_ || text.size() < kFlushAt) {
      append(text);
      return;
    }
    flush();
    write_out(text.data(), text.size());
  }
  // Writes text over the start of the file once everything before it is
  // out: a header whose values are known only at the end, in the width of
  // the one it replaces. The file position stays at the end.
  void overwrite_front(std::string_view text) {
    if (kind_ != Kind::output || held_)
      throw std::logic_error("overwrite of a unit that is not a plain output (" + name_ + ")");
    flush();
    std::size_t at = 0;
    while (fd_ >= 0 && error_ == 0 && at < text.size()) {
      const ssize_t k = ::pwrite(fd_, text.data() + at, text.size() - at, static_cast<off_t>(at));
      if (k < 0 && errno != EINTR) error_ = errno;
      if (k > 0) at += static_cast<std::size_t>(k);
    }
  }
  bool observe(std::function<void(std::string_view)> observer) {
    if (kind_ != Kind::output) return false;
    observer_ = std::move(observer);
    return true;
  }
  // The file descriptor to lend out, everything pending written first; -1
  // when output must go through this connection (or has failed).
  int lend_fd() {
    if (kind_ != Kind::output || held_ || reading_ || observer_ || fd_ < 0) return -1;
    flush();
    return error_ == 0 ? fd_ : -1;
  }
  // The pending-output buffer's memory, given back once it is written out.
  void release_buffer() {
    if (buf_.empty()) buf_.release();
  }
  void lent_error(int e) {
    if (e != 0 && error_ == 0) error_ = e;
  }
  // The buffer that the record writers fill in place. Their records are
  // short, but their size is not known here: a buffer half full is written
  // out first, so it keeps its usual size.
  TextBuffer& out_buffer() {
    if (reading_) start_writing();
    if (kind_ == Kind::output && buf_.size() >= kFlushAt / 2) flush();
    return buf_;
  }
  void after_write() {
    if (kind_ == Kind::std_out || kind_ == Kind::std_err) flush();
    else if (kind_ == Kind::output && buf_.size() >= kFlushAt) flush();
  }

  void flush() {
    if (buf_.empty()) return;
    switch (kind_) {
      case Kind::scratch:
        mem_.append(buf_.data(), buf_.size());
        break;
      case Kind::std_out:
        write_all(1, buf_.data(), buf_.size());
        break;
      case Kind::std_err:
        write_all(2, buf_.data(), buf_.size());
        break;
      case Kind::output:
        if (held_) return;
        write_out(buf_.data(), buf_.size());
        break;
      default:
        break;
    }
    buf_.clear();
  }

  RecordSource& source() {
    switch (kind_) {
      case Kind::std_in:
        return stdin_;
      case Kind::input:
        return watched_;
      case Kind::std_out:
      case Kind::std_err:
        empty_ = RecordCursor();
        return empty_;
      default:
        if (!reading_) start_reading(false);
        return cursor_;
    }
  }
  std::size_t record_number() {
    if (kind_ == Kind::std_in) return stdin_.number();
    if (kind_ == Kind::input) return watched_.number();
    return cursor_.number();
  }
  // The text of the record record_number() counts (empty when none).
  std::string_view last_record() {
    if (kind_ == Kind::std_in) return stdin_.last();
    if (kind_ == Kind::input) return watched_.last();
    return reading_ ? cursor_.last() : std::string_view();
  }
  // Whether the last transfer on the unit met the end of the file.
  bool at_end() const { return at_end_; }
  void set_at_end(bool e) { at_end_ = e; }

  void rewind() {
    at_end_ = false;
    switch (kind_) {
      case Kind::input:
        cursor_.rewind();
        released_ = 0;
        break;
      case Kind::output:
      case Kind::scratch:
        start_reading(true);
        break;
      default:
        break;
    }
  }
  void backspace() {
    at_end_ = false;
    switch (kind_) {
      case Kind::input:
        if (!cut()) cursor_.back();
        break;
      case Kind::output:
      case Kind::scratch:
        if (!reading_) start_reading(false);
        cursor_.back();
        break;
      default:
        break;
    }
  }

  // Drops the pages of a mapped input from memory; they are read from the
  // file again if the input is read again.
  void release_pages() {
    if (map_ != nullptr) ::madvise(const_cast<char*>(map_), map_len_, MADV_DONTNEED);
    released_ = 0;
  }
  // A large input read front to back does not stay in memory: every 4 MiB
  // the pages well behind the cursor are let go (a step back or a rewind
  // finds them in the file again).
  void after_read() {
    constexpr std::size_t kChunk = std::size_t{4} << 20;
    if (map_ == nullptr || kind_ != Kind::input) return;
    const std::size_t pos = cursor_.offset();
    if (pos < released_ + 2 * kChunk) return;
    const std::size_t upto = (pos - kChunk) & ~(kChunk - 1);
    if (upto <= released_) return;
    ::madvise(const_cast<char*>(map_) + released_, upto - released_, MADV_DONTNEED);
    released_ = upto;
  }

  void close() {
    flush();
    if (map_) {
      unwatch(*slot_);
      ::munmap(const_cast<char*>(map_), map_len_);
      map_ = nullptr;
    }
    if (slot_ != nullptr) {
      slot_->used.store(false);
      slot_ = nullptr;
    }
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }

 private:
  bool fail_open(int err) {
    open_errno_ = err;
    return fail_open(std::string(std::strerror(err)));
  }
  bool fail_open(std::string why) {
    problem_ = std::move(why);
    if (slot_ != nullptr) {
      slot_->used.store(false);
      slot_ = nullptr;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return false;
  }
  void remember_id(const struct stat& st) {
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    has_id_ = true;
  }
  // Output after a failed write is dropped: the run stops at the failure.
  void write_out(const char* p, std::size_t n) {
    if (fd_ < 0 || error_ != 0) return;
    if (observer_) observer_(std::string_view(p, n));
    if (!write_all(fd_, p, n)) error_ = errno;
  }

  // Switches a written file to reading: at its start after a rewind, else at
  // its end (where a step back finds the last record written).
  void start_reading(bool at_start) {
    flush();
    if (kind_ == Kind::output) {
      content_.clear();
      if (fd_ >= 0) {
        ::lseek(fd_, 0, SEEK_SET);
        read_fd(fd_, content_);
      }
      cursor_ = RecordCursor(content_);
    } else {
      cursor_ = RecordCursor(mem_);
    }
    if (!at_start) {
      std::string_view rec;
      while (cursor_.next(rec)) {
      }
    }
    reading_ = true;
  }

  // Writing after reading cuts the file at the current record.
  void start_writing() {
    const std::size_t off = cursor_.offset();
    if (kind_ == Kind::output) {
      if (fd_ >= 0) {
        if (::ftruncate(fd_, static_cast<off_t>(off)) != 0 && error_ == 0) error_ = errno;
        ::lseek(fd_, static_cast<off_t>(off), SEEK_SET);
      }
      content_.clear();
    } else {
      mem_.resize(off);
    }
    reading_ = false;
    cursor_ = RecordCursor();
  }

  Kind kind_;
  std::string name_;
  int fd_ = -1;
  const char* map_ = nullptr;
  std::size_t map_len_ = 0;
  std::size_t released_ = 0;  // bytes of the mapping let go from its start
  std::string content_;  // input read from a pipe, or a written file read back
  std::string mem_;      // the data of a scratch unit
  TextBuffer buf_;       // pending output
  std::function<void(std::string_view)> observer_;  // shown the bytes written out
  bool reading_ = false;
  bool at_end_ = false;
  bool held_ = false;
  int error_ = 0;        // errno of the first failed write
  int open_errno_ = 0;
  bool reported_ = false;
  std::string problem_;  // why the open failed
  dev_t dev_ = 0;
  ino_t ino_ = 0;
  bool has_id_ = false;
  MapSlot* slot_ = nullptr;
  RecordCursor cursor_;
  WatchedCursor watched_{cursor_};
  RecordCursor empty_;
  StdinSource stdin_;
};

Units::Units()
    : stdout_(std::make_shared<Connection>(Connection::Kind::std_out, "standard output")),
      stderr_(std::make_shared<Connection>(Connection::Kind::std_err, "standard error")),
      stdin_(std::make_shared<Connection>(Connection::Kind::std_in, "standard input")) {
  table_[kScreen] = stdout_;
  table_[kStdout] = stdout_;
  table_[kStderr] = stderr_;
  table_[kStdin] = stdin_;
}

Units::~Units() { close_all(); }

namespace {
std::shared_ptr<Connection> default_for(int unit, const std::shared_ptr<Connection>& out,
                                        const std::shared_ptr<Connection>& err,
                                        const std::shared_ptr<Connection>& in) {
  if (unit == kScreen || unit == kStdout) return out;
  if (unit == kStderr) return err;
  if (unit == kStdin) return in;
  return nullptr;
}
}  // namespace

bool Units::open_old(int unit, std::string_view name) {
  close(unit);
  auto c = std::make_shared<Connection>(Connection::Kind::input, std::string(name));
  if (!c->open_input()) {
    open_problem_ = c->problem();
    return false;
  }
  cached_ = nullptr;
  table_[unit] = std::move(c);
  return true;
}

bool Units::open_new(int unit, std::string_view name) {
  if (const int in = input_unit_of(name); in >= 0) input_as_output(unit, name, in);
  close(unit);
  auto c = std::make_shared<Connection>(Connection::Kind::output, std::string(name));
  if (!c->open_output(true)) {
    open_problem_ = c->problem();
    return false;
  }
  cached_ = nullptr;
  table_[unit] = std::move(c);
  return true;
}

bool Units::open_held(int unit, std::string_view name) {
  close(unit);
  auto c = std::make_shared<Connection>(Connection::Kind::output, std::string(name));
  if (!c->open_output(false, true)) {
    open_problem_ = c->problem();
    return false;
  }
  cached_ = nullptr;
  table_[unit] = std::move(c);
  return true;
}

bool Units::is_input(const Connection& c) const {
  for (const auto& [unit, in] : table_)
    if (in->kind() == Connection::Kind::input && in->same_file(c)) return true;
  return false;
}

int Units::input_unit_of(std::string_view path) const {
  struct stat st{};
  if (::stat(std::string(path).c_str(), &st) != 0) return -1;
  for (const auto& [unit, c] : table_)
    if (c->kind() == Connection::Kind::input && c->same_file(st)) return unit;
  return -1;
}

namespace {
// Writes out a held file, or drops it when it is one of the inputs.
void settle(Connection& c, bool is_input) {
  if (!c.held()) return;
  if (is_input) c.discard();
  else c.release();
}
}  // namespace

void Units::release_held() {
  for (auto& [unit, c] : table_) {
    settle(*c, is_input(*c));
    if (c->failed()) check_write(*c);
  }
  auto parked = std::move(parked_);
  parked_.clear();
  for (auto& c : parked) {
    settle(*c, is_input(*c));
    c->close();
    if (c->failed()) check_write(*c);
  }
}

void Units::open_scratch(int unit) {
  close(unit);
  cached_ = nullptr;
  table_[unit] = std::make_shared<Connection>(Connection::Kind::scratch, "");
}

void Units::close(int unit) {
  // The input read last keeps its note for messages about what it held.
  if (unit == last_input_unit_ && last_input_note_.empty() && connected(unit)) last_input_note_ = record_note(unit);
  cached_ = nullptr;
  auto it = table_.find(unit);
  if (it == table_.end()) return;
  auto def = default_for(unit, stdout_, stderr_, stdin_);
  std::shared_ptr<Connection> c = it->second;
  if (c == def) {
    c->flush();
    return;
  }
  if (def) it->second = def;
  else table_.erase(it);
  // A held file stays held: it is written, or dropped, by release_held().
  if (c->held()) {
    parked_.push_back(std::move(c));
    return;
  }
  c->close();
  if (c->failed()) check_write(*c);
}

void Units::close_all() {
  cached_ = nullptr;
  const auto note = [this](Connection& c) {
    if (c.failed() && !c.reported()) {
      c.mark_reported();
      write_errors_.push_back(c.name() + " (" + c.reason() + ")");
    }
  };
  for (auto& [unit, c] : table_) settle(*c, is_input(*c));
  for (auto& c : parked_) {
    settle(*c, is_input(*c));
    c->close();
    note(*c);
  }
  parked_.clear();
  for (auto& [unit, c] : table_) {
    c->close();
    note(*c);
  }
  table_.clear();
  table_[kScreen] = stdout_;
  table_[kStdout] = stdout_;
  table_[kStderr] = stderr_;
  table_[kStdin] = stdin_;
}

bool Units::connected(int unit) const {
  auto it = table_.find(unit);
  return it != table_.end();
}

std::string Units::name(int unit) const {
  auto it = table_.find(unit);
  if (it == table_.end()) return "";
  return it->second->kind() == Connection::Kind::scratch ? "" : it->second->name();
}

Connection& Units::at(int unit) {
  // Most transfers go to the unit of the one before.
  if (cached_ != nullptr && cached_unit_ == unit) return *cached_;
  auto it = table_.find(unit);
  if (it != table_.end()) {
    cached_unit_ = unit;
    cached_ = it->second.get();
    return *cached_;
  }
  // An unconnected unit is bound to fort.N in the working directory.
  const std::string fort = "fort." + std::to_string(unit);
  if (const int in = input_unit_of(fort); in >= 0) input_as_output(unit, fort, in);
  auto c = std::make_shared<Connection>(Connection::Kind::output, fort);
  if (!c->open_output(false)) c->fail_writes();
  Connection& ref = *c;
  table_[unit] = std::move(c);
  return ref;
}

void Units::check_write(Connection& c) {
  if (c.failed() && !c.reported()) write_failure(c);
}

void Units::write_failure(Connection& c) {
  c.mark_reported();
  const std::string msg = "  Varnock; Problem writing file: " + c.name() + " (" + c.reason() + ")";
  stdout_->flush();
  stderr_->append(msg + "\n");
  // The log gets it too, unless the log is the file that failed.
  auto log = table_.find(report_unit_);
  if (log != table_.end() && log->second.get() != &c && !log->second->failed() &&
      log->second->kind() == Connection::Kind::output) {
    log->second->append(msg + "\n");
  }
  stop_run(ExitStatus::problem);
}

void Units::write(int unit, const Format& fmt, std::span<const ItemRef> items) {
  Connection& c = at(unit);
  write_records(fmt, items, c.out_buffer());
  c.after_write();
  if (c.failed()) check_write(c);
}

void Units::write_free(int unit, std::span<const ItemRef> items) {
  Connection& c = at(unit);
  textio::write_free(items, c.out_buffer());
  c.after_write();
  if (c.failed()) check_write(c);
}

void Units::write_line(int unit, std::string_view text) {
  Connection& c = at(unit);
  TextBuffer& b = c.out_buffer();
  b.append(text);
  b += '\n';
  c.after_write();
  if (c.failed()) check_write(c);
}

void Units::release_inputs() {
  for (auto& [unit, c] : table_) {
    if (c->cut()) cut_failure(unit);
    c->release_pages();
  }
}

void Units::write_text(int unit, std::string_view text) {
  Connection& c = at(unit);
  c.append_block(text);
  c.after_write();
  if (c.failed()) check_write(c);
}

void LentOutput::write(std::string_view text) {
  if (fd_ < 0) {
    text_.append(text);
    return;
  }
  if (error_ == 0 && !write_all(fd_, text.data(), text.size())) error_ = errno;
}

LentOutput Units::lend(int unit) {
  LentOutput out;
  out.fd_ = at(unit).lend_fd();
  return out;
}

void Units::give_back(int unit, LentOutput& out) {
  Connection& c = at(unit);
  c.lent_error(out.error_);
  if (!out.text_.empty()) c.append_block(out.text_);
  out = LentOutput();
  if (c.failed()) check_write(c);
}

void Units::overwrite_front(int unit, std::string_view text) {
  Connection& c = at(unit);
  c.overwrite_front(text);
  if (c.failed()) check_write(c);
}

void Units::check_cut(int unit, Connection& c) {
  if (c.cut()) cut_failure(unit);
}

ReadStatus Units::read(int unit, const Format& fmt, std::span<const ItemRef> items) {
  const bool fresh = !connected(unit);
  Connection& c = at(unit);
  if (fresh) return ReadStatus::end;
  if (unit == kStdin) stdout_->flush();
  const ReadStatus rs = read_records(fmt, c.source(), items, &fault_);
  check_cut(unit, c);
  after_read(unit, c, rs != ReadStatus::end);
  return rs;
}

ReadStatus Units::read_free(int unit, std::span<const ItemRef> items) {
  const bool fresh = !connected(unit);
  Connection& c = at(unit);
  if (fresh) return ReadStatus::end;
  if (unit == kStdin) stdout_->flush();
  const ReadStatus rs = textio::read_free(c.source(), items, &fault_);
  check_cut(unit, c);
  after_read(unit, c, rs != ReadStatus::end);
  return rs;
}

bool Units::next_record(int unit, std::string_view& rec) {
  if (!connected(unit)) {
    at(unit);
    return false;
  }
  Connection& c = at(unit);
  const bool ok = c.source().next(rec);
  check_cut(unit, c);
  after_read(unit, c, ok);
  return ok;
}

void Units::after_read(int unit, Connection& c, bool more) {
  c.set_at_end(!more);
  c.after_read();
  if (c.kind() == Connection::Kind::input && (unit != last_input_unit_ || !last_input_note_.empty())) {
    last_input_unit_ = unit;
    last_input_note_.clear();
  }
}

namespace {

// A record's text for a message: escaped, and cut after its first 200 bytes
// (at a character boundary) with the full length given.
std::string shown_record(std::string_view text) {
  constexpr std::size_t kShown = 200;
  if (text.size() <= kShown) return "\"" + escaped(text) + "\"";
  std::size_t cut = kShown;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  std::string out = "\"" + escaped(text.substr(0, cut)) + "\"... (";
  out.append(std::to_string(text.size())).append(" characters in all)");
  return out;
}

std::string shown_name(std::string_view name) { return name.empty() ? "(no name)" : escaped(name); }

}  // namespace

std::string Units::record_note(int unit) {
  std::string line = "           File ";
  line.append(shown_name(name(unit))).append(" (unit ").append(std::to_string(unit)).append(")");
  if (!connected(unit)) return line.append(": not connected");
  Connection& c = at(unit);
  const std::size_t n = c.record_number();
  if (n == 0) return line.append(c.at_end() ? ": no record (end of file)" : ": no record read");
  line.append(c.at_end() ? ": end of file after record " : ", record ").append(std::to_string(n));
  return line.append(": ").append(shown_record(c.last_record()));
}

std::string Units::last_input_note(bool even_closed) {
  if (last_input_unit_ == kNoUnit) return "";
  if (!last_input_note_.empty()) return even_closed ? last_input_note_ : "";
  return record_note(last_input_unit_);
}

std::size_t Units::record_number(int unit) { return connected(unit) ? at(unit).record_number() : 0; }

void Units::rewind(int unit) {
  if (connected(unit)) at(unit).rewind();
}

void Units::backspace(int unit) {
  if (!connected(unit)) return;
  Connection& c = at(unit);
  c.backspace();
  check_cut(unit, c);
}

bool Units::observe(int unit, std::function<void(std::string_view)> observer) {
  const auto it = table_.find(unit);
  return it != table_.end() && it->second->observe(std::move(observer));
}

void Units::flush(int unit) {
  auto it = table_.find(unit);
  if (it == table_.end()) return;
  it->second->flush();
  check_write(*it->second);
}

void Units::trim() {
  for (auto& [unit, c] : table_) {
    c->flush();
    c->release_buffer();
    if (c->failed()) check_write(*c);
  }
}

void Units::flush_all() {
  for (auto& [unit, c] : table_) c->flush();
  for (auto& [unit, c] : table_) check_write(*c);
}

void Units::record_failure(int unit, std::string_view text, std::string what) {
  fault_ = ReadFault{record_number(unit), std::string(text), std::move(what)};
  read_failure(unit, ReadStatus::error);
}

void Units::read_failure(int unit, ReadStatus status) {
  const std::string file = shown_name(connected(unit) ? name(unit) : "");
  std::string msg = "  Run-time read error on unit " + std::to_string(unit) + ", file " + file;
  if (status == ReadStatus::end) {
    msg += ": end of file after record " + std::to_string(record_number(unit));
  } else {
    msg += ", record " + std::to_string(fault_.record) + ": " + fault_.what + "\n    Record: " +
           shown_record(fault_.text);
  }
  stdout_->flush();
  write_line(kStderr, msg);
  if (report_unit_ != -2 && connected(report_unit_) && report_unit_ != kStderr) write_line(report_unit_, msg);
  stop_run(ExitStatus::read_error);
}

void Units::cut_failure(int unit) {
  const std::string msg = "  Run-time read error on unit " + std::to_string(unit) + ", file " +
                          shown_name(name(unit)) + ": the file was cut short by another program while this run read it (after record " +
                          std::to_string(record_number(unit)) + ")";
  stdout_->flush();
  write_line(kStderr, msg);
  if (report_unit_ != -2 && connected(report_unit_) && report_unit_ != kStderr) write_line(report_unit_, msg);
  stop_run(ExitStatus::read_error);
}

void Units::input_as_output(int out_unit, std::string_view out_name, int in_unit) {
  const std::string msg = "  Varnock; Problem: output file " + std::string(out_name) + " (unit " +
                          std::to_string(out_unit) + ") is the input file " + name(in_unit) + " (unit " +
                          std::to_string(in_unit) + ")\n           Nothing is written over an input: give one of "
                          "them another name";
  write_line(kScreen, msg);
  if (report_unit_ != -2 && connected(report_unit_) && report_unit_ != kStderr) write_line(report_unit_, msg);
  stop_run(ExitStatus::problem);
}

}  // namespace varnock::textio
