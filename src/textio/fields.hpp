// One field of a record: the conversions behind Iw, Fw.d, Ew.d and Aw.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace varnock::textio {

// Output: each appends exactly w characters (asterisks when the value does not fit).
void put_int(std::string& out, std::int32_t v, int w);
void put_fixed(std::string& out, double v, bool is_double, int w, int d);
void put_exp(std::string& out, double v, bool is_double, int w, int d);
/// Aw of a variable of length L = v.size(): right-justified when w >= L, else its first w.
void put_chars(std::string& out, std::string_view v, int w);

// Input: a field as it stands in the record (it may be shorter than its width
// where the record ends; the missing columns are blanks). Blanks are ignored.
bool get_int(std::string_view f, std::int32_t& v);
/// d is the implied number of decimals when the field has no decimal point.
bool get_real(std::string_view f, int d, float& v);
bool get_real(std::string_view f, int d, double& v);
/// Aw into a variable of length L: w >= L keeps the rightmost L characters of
/// the w-column field, w < L stores the field left-justified, blank-padded.
void get_chars(std::string_view f, std::size_t w, char* var, std::size_t len);

/// Parses a real from text with no blanks: sign, digits, point, exponent
/// (E, D, Q or a bare sign). `implied` decimals apply when there is no point.
/// False for anything else, and for values that are not finite.
bool parse_real(std::string_view t, int implied, float& v);
bool parse_real(std::string_view t, int implied, double& v);

}  // namespace varnock::textio
