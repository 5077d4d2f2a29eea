// Records: the lines of a text file, handed out as views with their numbers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varnock::textio {

/// The three outcomes of every read.
enum class ReadStatus { ok, end, error };

/// What went wrong in a read that failed: the record (1-based) and its text.
struct ReadFault {
  std::size_t record = 0;
  std::string text;
  std::string what;
};

/// Where a read takes its records from.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  /// The next record; false at end of file. The view stays valid until the
  /// next call.
  virtual bool next(std::string_view& rec) = 0;
  /// Records read so far (the number of the last record read).
  virtual std::size_t number() const = 0;
  /// The text of record number() (empty before the first record). Valid
  /// until the next call of next().
  virtual std::string_view last() const = 0;
};

/// Walks the records of a text held in memory. A record ends at '\n'; a '\r'
/// before it is dropped, as is a final record's missing '\n'. A UTF-8
/// byte-order mark at the start of the text is not part of record 1 (editors
/// put one there; left in, it would shift every column of that record).
class RecordCursor final : public RecordSource {
 public:
  RecordCursor() = default;
  explicit RecordCursor(std::string_view text) : text_(text) {}

  /// Points the cursor at new text, keeping the byte offset (clamped).
  void retarget(std::string_view text) {
    text_ = text;
    if (pos_ > text_.size()) pos_ = text_.size();
  }
  /// The next record; false at end of file.
  bool next(std::string_view& rec) override;
  /// Steps back over the record read last; false at the start.
  bool back();
  void rewind() {
    pos_ = 0;
    number_ = 0;
  }
  /// Records read so far (the number of the last record read).
  std::size_t number() const override { return number_; }
  std::string_view last() const override;
  std::size_t offset() const { return pos_; }
  bool at_end() const { return pos_ >= text_.size(); }

 private:
  /// Where record 1 starts: after a byte-order mark, else at byte 0.
  std::size_t first_record_offset() const;

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t number_ = 0;
};

}  // namespace varnock::textio
