#include "report/markers.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace varnock::report {

namespace {

constexpr std::string_view kWarning = "warning", kProblem = "problem";
// Both words hold 7 letters: one cut between two blocks has at most 6 on either side.
constexpr std::size_t kCut = 6;

// `word` (lower case) anywhere in `line`, case ignored.
bool contains_word(std::string_view line, std::string_view word) {
  if (line.size() < word.size()) return false;
  for (std::size_t i = 0; i + word.size() <= line.size(); ++i) {
    std::size_t k = 0;
    while (k < word.size() && (static_cast<unsigned char>(line[i + k]) | 0x20) == static_cast<unsigned char>(word[k])) ++k;
    if (k == word.size()) return true;
  }
  return false;
}

// Adds the whole lines of `text` (the last one may lack its newline) that
// mention a warning, and a problem. A log can hold gigabytes of number
// tables: both words hold an 'r', which no number has, so only the lines
// with an 'r' or an 'R' are read.
void count_lines(std::string_view text, MarkerCounts& n) {
  const std::size_t size = text.size();
  const char* base = text.data();
  const auto next = [&](int ch, std::size_t from) {
    if (from >= size) return size;
    const void* q = std::memchr(base + from, ch, size - from);
    return q == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(q) - base);
  };
  std::size_t lower = next('r', 0), upper = next('R', 0);
  while (true) {
    const std::size_t q = std::min(lower, upper);
    if (q >= size) break;
    const std::size_t back = q == 0 ? std::string_view::npos : text.rfind('\n', q - 1);
    const std::size_t from = back == std::string_view::npos ? 0 : back + 1;
    std::size_t to = text.find('\n', q);
    if (to == std::string_view::npos) to = size;
    const std::string_view line = text.substr(from, to - from);
    if (contains_word(line, kWarning)) ++n.warnings;
    if (contains_word(line, kProblem)) ++n.problems;
    const std::size_t after = to + 1;
    if (lower < after) lower = next('r', after);
    if (upper < after) upper = next('R', after);
  }
}

}  // namespace

void LineCounter::extend(std::string_view part) {
  if (part.empty()) return;
  if (tail_size_ > 0) {
    // A word cut between the blocks: the last bytes before the cut and the first after it.
    char joint[2 * kCut];
    const std::size_t head = std::min(kCut, part.size());
    std::memcpy(joint, tail_, tail_size_);
    std::memcpy(joint + tail_size_, part.data(), head);
    const std::string_view j(joint, tail_size_ + head);
    warning_ = warning_ || contains_word(j, kWarning);
    problem_ = problem_ || contains_word(j, kProblem);
  }
  warning_ = warning_ || contains_word(part, kWarning);
  problem_ = problem_ || contains_word(part, kProblem);
  // The last bytes of the line so far.
  if (part.size() >= kCut) {
    std::memcpy(tail_, part.data() + part.size() - kCut, kCut);
    tail_size_ = kCut;
  } else {
    const std::size_t keep = std::min(tail_size_, kCut - part.size());
    std::memmove(tail_, tail_ + tail_size_ - keep, keep);
    std::memcpy(tail_ + keep, part.data(), part.size());
    tail_size_ = keep + part.size();
  }
}

void LineCounter::feed(std::string_view block) {
  const std::size_t first = block.find('\n');
  if (first == std::string_view::npos) {
    extend(block);
    return;
  }
  // The end of the unfinished line.
  extend(block.substr(0, first));
  done_.warnings += warning_ ? 1 : 0;
  done_.problems += problem_ ? 1 : 0;
  warning_ = problem_ = false;
  tail_size_ = 0;
  // Whole lines, then the start of the next one.
  const std::size_t last = block.rfind('\n');
  count_lines(block.substr(first + 1, last - first), done_);
  extend(block.substr(last + 1));
}

MarkerCounts LineCounter::counts() const {
  MarkerCounts n = done_;
  n.warnings += warning_ ? 1 : 0;
  n.problems += problem_ ? 1 : 0;
  return n;
}

MarkerCounts count_markers(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {-1, -1};
  struct stat sb {};
  if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
    ::close(fd);
    return {-1, -1};
  }
  LineCounter counter;
  std::vector<char> buf(std::size_t{1} << 20);
  while (true) {
    const ssize_t got = ::read(fd, buf.data(), buf.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return {-1, -1};
    }
    if (got == 0) break;
    counter.feed(std::string_view(buf.data(), static_cast<std::size_t>(got)));
  }
  ::close(fd);
  return counter.counts();
}

}  // namespace varnock::report
