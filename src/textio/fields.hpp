// One field of a record: the conversions behind Iw, Fw.d, Ew.d and Aw.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "textio/buffer.hpp"

namespace varnock::textio {

// Output: each appends exactly w characters (asterisks when the value does not fit).
void put_int(TextBuffer& out, std::int32_t v, int w);
void put_fixed(TextBuffer& out, double v, bool is_double, int w, int d);
void put_exp(TextBuffer& out, double v, bool is_double, int w, int d);
/// n reals of a run, each in the same field.
void put_fixed_run(TextBuffer& out, const float* v, std::size_t n, int w, int d);
void put_exp_run(TextBuffer& out, const float* v, std::size_t n, int w, int d);
/// Aw of a variable of length L = v.size(): right-justified when w >= L, else its first w.
void put_chars(TextBuffer& out, std::string_view v, int w);

// Input: a field as it stands in the record; where the record ends inside a
// field, the field is only the columns that are there. Blanks are ignored.
bool get_int(std::string_view f, std::int32_t& v);
/// d is the implied number of decimals when the field has no decimal point.
bool get_real(std::string_view f, int d, float& v);
bool get_real(std::string_view f, int d, double& v);
/// Aw into a variable of length L: a field of L or more characters gives its
/// rightmost L, a shorter one is stored left-justified and blank-padded.
void get_chars(std::string_view f, char* var, std::size_t len);

/// Parses a free-format real (no blanks): sign, digits, point, exponent
/// (E, D, Q or a bare sign). `implied` decimals apply when there is no point.
/// False for anything else, and for values that are not finite.
bool parse_real(std::string_view t, int implied, float& v);
bool parse_real(std::string_view t, int implied, double& v);

}  // namespace varnock::textio
