// The line a reader's stop adds after its problem line: the file as opened,
// its unit, the number of the record read last and that record's text in
// quotes (the first 200 characters of a longer one, then its length), e.g.
//   "           File cu.dat (unit 30), record 8: \"Years of record 1995 - 2000\""
// The texts given here are plain printable ASCII: nothing to escape.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varnock::testing {

inline std::string quoted_record(std::string_view text) {
  std::string out = "\"";
  if (text.size() <= 200) return out.append(text).append("\"");
  return out.append(text.substr(0, 200))
      .append("\"... (")
      .append(std::to_string(text.size()))
      .append(" characters in all)");
}

inline std::string file_head(std::string_view name, int unit) {
  return std::string("           File ").append(name).append(" (unit ").append(std::to_string(unit)).append(")");
}

/// Record `record` (counted from 1) was read last.
inline std::string record_line(std::string_view name, int unit, std::size_t record, std::string_view text) {
  return file_head(name, unit)
      .append(", record ")
      .append(std::to_string(record))
      .append(": ")
      .append(quoted_record(text));
}

/// The read after record `record`, the file's last, met the end of the file.
inline std::string end_line(std::string_view name, int unit, std::size_t record, std::string_view text) {
  return file_head(name, unit)
      .append(": end of file after record ")
      .append(std::to_string(record))
      .append(": ")
      .append(quoted_record(text));
}

/// The file held no record at all.
inline std::string empty_file_line(std::string_view name, int unit) {
  return file_head(name, unit).append(": no record (end of file)");
}

}  // namespace varnock::testing
