// Free format (list-directed) records: values separated by blanks, commas or
// record ends, with r*v repeats, null values and a slash ending the read.
#pragma once

#include <span>
#include <string>

#include "textio/buffer.hpp"
#include "textio/items.hpp"
#include "textio/record.hpp"

namespace varnock::textio {

/// Reads the items from as many records as needed; the rest of the last
/// record is discarded. Items left by a slash or a null value keep their values.
ReadStatus read_free(RecordSource& src, std::span<const ItemRef> items, ReadFault* fault = nullptr);

/// Appends one record: a blank, then the items separated by blanks.
/// Reals are written with the fewest digits that read back to the same value.
void write_free(std::span<const ItemRef> items, TextBuffer& out);
void write_free(std::span<const ItemRef> items, std::string& out);

}  // namespace varnock::textio
