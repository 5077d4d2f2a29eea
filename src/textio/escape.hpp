// Text from a file shown in a message: bytes a terminal would act on are
// written as escapes, so a record's text can never move the cursor, change
// colours or hide part of the message.
#pragma once

#include <string>
#include <string_view>

namespace varnock::textio {

/// `text` for a message: printable ASCII as it is, except the backslash
/// (written \\); tab, carriage return and newline as \t, \r and \n; every
/// other control byte and DEL as \xHH (lower-case hex). Bytes from 0x80 up
/// are kept where they form valid UTF-8 (a name such as "Río Grande" reads as
/// it is written) and written \xHH where they do not; the C1 controls
/// U+0080..U+009F, valid UTF-8 but acted on by some terminals, are written as
/// their two bytes \xc2\xHH.
std::string escaped(std::string_view text);

}  // namespace varnock::textio
