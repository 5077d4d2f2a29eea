// Writing the files of a generated model with the program's own layouts.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "textio/buffer.hpp"
#include "textio/format.hpp"
#include "textio/free_format.hpp"
#include "textio/items.hpp"

namespace varnock::synth {

/// One output file, held in memory and written out by close().
class OutFile {
 public:
  explicit OutFile(std::filesystem::path path) : path_(std::move(path)) {}
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;
  ~OutFile() { close(); }

  /// Records written with a layout, e.g. write(kFmt, id, n, total).
  template <class... A>
  void write(const textio::Format& fmt, const A&... a) {
    const auto items = textio::out_items(a...);
    textio::write_records(fmt, items, buf_);
  }
  /// Free-format record: a blank, then the items separated by blanks.
  template <class... A>
  void free(const A&... a) {
    const auto items = textio::out_items(a...);
    textio::write_free(items, buf_);
  }
  /// A record written as it stands.
  void line(std::string_view text) {
    buf_.append(text);
    buf_ += '\n';
  }
  /// Writes the file; throws std::runtime_error when it cannot.
  void close();

 private:
  std::filesystem::path path_;
  textio::TextBuffer buf_;
  bool closed_ = false;
};

/// The files of a model and the response-file keys they are bound to.
struct Model {
  std::filesystem::path dir;
  std::vector<std::pair<std::string, std::string>> bound;  // key, file name

  std::filesystem::path path(const std::string& file) const { return dir / file; }
  void bind(const std::string& key, const std::string& file) { bound.emplace_back(key, file); }
};

}  // namespace varnock::synth
