// Small routines that every reader and writer shares.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "textio/units.hpp"

namespace varnock::textio {

/// Unit of the diagnostics stream (HYCN.OUT when that echo is open, else fort.99).
inline constexpr int kDiagUnit = 99;

/// Positions `unit` at its next record that does not start with '#'.
/// End of file is reported on unit 99 and left for the caller's read to meet.
void skipn(Units& u, int unit);

/// Days in a month, February at 28.25; month 0 means December and is set to 12.
float daysmon(std::int32_t& month);

/// The output name: `base` up to its first blank or period, then '.' and `ext`.
/// Without either within n characters, the first n characters of `base`.
std::string addext(int n, std::string_view base, std::string_view ext);

/// Blanks `text` from its first pair of blanks on (within its first n characters).
void cutdbl(int n, char* text, std::size_t len);

/// Stops the run unless the data years [first, last] cover the period of
/// record [por_begin, por_end]; logs the check either way. The stop names
/// the input read last (the file the years came from), its last record read
/// and that record's text.
void chktime(Units& u, int log, std::int32_t por_begin, std::int32_t por_end, std::int32_t first,
             std::int32_t last, std::string_view file_type);

/// Time of day in hours. With print flag 1 the log gets the timing report for
/// the time since `start` over `years` years.
float dattim2(Units& u, int log, float start, std::int32_t years, int print);

/// Writes "Stop 1" to unit 6 the way the stopping routines do before they end the run.
void write_stop1(Units& u);

}  // namespace varnock::textio
