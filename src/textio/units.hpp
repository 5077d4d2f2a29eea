// The unit table: unit numbers bound to files, scratch data and the standard
// streams, with formatted and free-format transfers on them.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textio/format.hpp"
#include "textio/free_format.hpp"
#include "textio/items.hpp"
#include "textio/record.hpp"

namespace varnock::textio {

class Connection;

/// The file of an output unit lent to another thread (Units::lend): that
/// thread writes finished text straight to the file while nothing else
/// writes to the unit. Text for a unit that cannot be lent (held, scratch,
/// being read back, observed) waits here and goes through the unit when it
/// is given back.
class LentOutput {
 public:
  /// On the borrowing thread. After a failed write the rest is dropped: the
  /// failure stops the run when the file is given back.
  void write(std::string_view text);

 private:
  friend class Units;
  int fd_ = -1;  // -1: the text waits in text_
  int error_ = 0;
  std::string text_;
};

/// Unit numbers with a fixed meaning.
inline constexpr int kScreen = -1;  // '*': standard output, shared with unit 6
inline constexpr int kStderr = 0;
inline constexpr int kStdin = 5;    // until the listing is connected there
inline constexpr int kStdout = 6;

class Units {
 public:
  Units();
  ~Units();
  Units(const Units&) = delete;
  Units& operator=(const Units&) = delete;

  /// Opens an existing regular file read-only (status old). False when it
  /// cannot be opened or is not a regular file; open_problem() says why.
  bool open_old(int unit, std::string_view name);
  /// Creates a file or opens an existing one to write it from its start.
  /// A file that is one of the connected inputs is never opened for output:
  /// the run stops with a message naming both.
  bool open_new(int unit, std::string_view name);
  /// As open_new, but the file is neither cut nor written until
  /// release_held(): its records wait in memory. Closing the unit keeps
  /// them waiting. For the files written before the inputs are known.
  bool open_held(int unit, std::string_view name);
  /// Writes out every held file, from its start, unless it is one of the
  /// connected inputs: such a file is dropped unwritten.
  void release_held();
  /// Why the last open_old or open_new failed.
  const std::string& open_problem() const { return open_problem_; }
  /// The connected input (the lowest unit number) that is the same file as
  /// `path` (through any name or link), or -1.
  int input_unit_of(std::string_view path) const;
  /// A scratch unit: no name, held in memory, gone at close.
  void open_scratch(int unit);
  /// Closes a unit (flushing it); a standard stream returns to its default.
  void close(int unit);
  /// Writes out held files (see release_held), then flushes and closes every
  /// unit; scratch data is dropped.
  void close_all();
  /// Files whose data could not all be written when they were closed, each
  /// as "name (the system's reason)". A failed write while the run goes on
  /// stops it at once instead.
  const std::vector<std::string>& write_errors() const { return write_errors_; }

  bool connected(int unit) const;
  /// The file name of a unit ("" for scratch and unconnected units).
  std::string name(int unit) const;

  // Writing.
  void write(int unit, const Format& fmt, std::span<const ItemRef> items);
  template <class... A>
  void write(int unit, const Format& fmt, const A&... a) {
    const auto items = out_items(a...);
    write(unit, fmt, std::span<const ItemRef>(items.data(), items.size()));
  }
  void write_free(int unit, std::span<const ItemRef> items);
  /// Free-format write: one record, a blank, the items separated by blanks.
  template <class... A>
  void print(int unit, const A&... a) {
    const auto items = out_items(a...);
    write_free(unit, std::span<const ItemRef>(items.data(), items.size()));
  }
  /// Appends a finished record (text without its newline).
  void write_line(int unit, std::string_view text);
  /// Appends text without ending the record (a progress counter ending in '\r').
  void write_text(int unit, std::string_view text);
  /// Writes text over the first bytes of a plain output file, after all that
  /// was written to it (a header completed at the end, in its first width).
  void overwrite_front(int unit, std::string_view text);

  // Reading. The status says ok, end of file or error; the fault of the last
  // failed read is kept for the caller's message.
  ReadStatus read(int unit, const Format& fmt, std::span<const ItemRef> items);
  template <class... A>
  ReadStatus read(int unit, const Format& fmt, A&&... a) {
    const auto items = in_items(a...);
    return read(unit, fmt, std::span<const ItemRef>(items.data(), items.size()));
  }
  ReadStatus read_free(int unit, std::span<const ItemRef> items);
  template <class... A>
  ReadStatus read_free(int unit, A&&... a) {
    const auto items = in_items(a...);
    return read_free(unit, std::span<const ItemRef>(items.data(), items.size()));
  }
  /// Reads that the program does not test: an error or end of file ends the
  /// run with a report naming the unit, the file, the record and its text.
  template <class... A>
  void read_checked(int unit, const Format& fmt, A&&... a) {
    check(unit, read(unit, fmt, static_cast<A&&>(a)...));
  }
  template <class... A>
  void read_free_checked(int unit, A&&... a) {
    check(unit, read_free(unit, static_cast<A&&>(a)...));
  }
  /// The next raw record; false at end of file.
  bool next_record(int unit, std::string_view& rec);
  const ReadFault& last_fault() const { return fault_; }
  /// Number of the record read last on the unit.
  std::size_t record_number(int unit);
  /// A message line naming the unit's file, the number of the record read
  /// last and its text (escaped, see escaped()):
  ///   "           File cu.dat (unit 30), record 17: \"text\""
  /// or ": end of file after record 17: ..." when the last read met the end,
  /// ": no record read" before the first.
  std::string record_note(int unit);
  /// record_note() of the input file read last, kept when that unit is
  /// closed (or "" for a closed one unless `even_closed`); "" before any
  /// input has been read.
  std::string last_input_note(bool even_closed = true);

  // Positioning.
  void rewind(int unit);
  void backspace(int unit);

  /// Calls `observer` with each block of bytes that goes to the file of a
  /// plain output unit, in file order (the records of a held file when they
  /// are written out); text written over the file's front (overwrite_front)
  /// is not shown. False when the unit is not a plain output.
  bool observe(int unit, std::function<void(std::string_view)> observer);

  /// Lends the file of output unit `unit` to another thread: what the unit
  /// holds is written out first. Until give_back(), nothing else writes to
  /// the unit.
  LentOutput lend(int unit);
  /// Ends a lend (on the lending thread, once the borrower is done): text
  /// that waited goes through the unit; a failed write stops the run.
  void give_back(int unit, LentOutput& out);

  /// Writes out pending output; a failed write stops the run.
  void flush(int unit);
  void flush_all();
  /// Writes out every output unit and gives back the memory of their
  /// buffers: for the point where the files written once (the echoes of the
  /// inputs) are done and the ones written all run long take over.
  void trim();
  /// Lets the memory of mapped inputs go once they have been read (a later
  /// read of such an input finds its data again).
  void release_inputs();

  /// The unit that run-time read error reports also go to (the log), or none.
  void set_report_unit(int unit) { report_unit_ = unit; }
  /// Reports a failed read on `unit` and stops the run (ExitStatus::read_error).
  [[noreturn]] void read_failure(int unit, ReadStatus status);
  /// The same for a record the caller read (next_record) and found wrong.
  [[noreturn]] void record_failure(int unit, std::string_view text, std::string what);

 private:
  void check(int unit, ReadStatus s) {
    if (s != ReadStatus::ok) read_failure(unit, s);
  }
  // After every read: whether it met the end, and which input was read last.
  void after_read(int unit, Connection& c, bool more);
  Connection& at(int unit);
  bool is_input(const Connection& c) const;
  // After every transfer: a failed write stops the run, and so does an input
  // that another program cut short while it was being read.
  void check_write(Connection& c);
  void check_cut(int unit, Connection& c);
  [[noreturn]] void write_failure(Connection& c);
  [[noreturn]] void cut_failure(int unit);
  [[noreturn]] void input_as_output(int out_unit, std::string_view out_name, int in_unit);

  std::map<int, std::shared_ptr<Connection>> table_;
  // The connection found last (cleared whenever the table changes).
  Connection* cached_ = nullptr;
  int cached_unit_ = 0;
  std::shared_ptr<Connection> stdout_, stderr_, stdin_;
  ReadFault fault_;
  std::vector<std::string> write_errors_;
  std::string open_problem_;
  // Held files whose units were closed: written out by release_held().
  std::vector<std::shared_ptr<Connection>> parked_;
  int report_unit_ = -2;
  static constexpr int kNoUnit = -1000;
  int last_input_unit_ = kNoUnit;
  std::string last_input_note_;  // set when that unit is closed
};

}  // namespace varnock::textio
