// The lines of a text file that mention a warning or a problem, counted from
// the file or from the blocks of bytes written to it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace varnock::report {

/// Lines that mention a warning, and a problem (the word anywhere in the
/// line, case ignored). -1 and -1: the file could not be read.
struct MarkerCounts {
  std::int64_t warnings = 0, problems = 0;
  bool operator==(const MarkerCounts&) const = default;
};

/// Counts a text given block after block, as it is written to its file: a
/// line, or a word, may be cut anywhere between two blocks. Memory does not
/// grow with the length of a line.
class LineCounter {
 public:
  void feed(std::string_view block);
  /// The lines so far, the last one counted even without its newline.
  MarkerCounts counts() const;

 private:
  // Adds the start or more of the line that is not finished yet.
  void extend(std::string_view part);

  MarkerCounts done_;                       // finished lines
  bool warning_ = false, problem_ = false;  // the unfinished line mentions one
  char tail_[8] = {};                       // its last bytes (a word cut between blocks)
  std::size_t tail_size_ = 0;
};

/// Counts a file read back from disk.
MarkerCounts count_markers(const std::string& path);

}  // namespace varnock::report
