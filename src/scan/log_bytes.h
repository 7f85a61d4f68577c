#pragma once

namespace lc {

// The bytes of a log that the scan finds before it reads any line: a line
// ends at a CR (an LF right after it belongs to the line end), and a colour
// code begins with a caret or 0x03. A hyphen is the one character that both
// a user line's mark and the hang-up line hold.
inline constexpr char kLineEnd = '\r';
inline constexpr char kLineFeed = '\n';
inline constexpr char kCaret = '^';
inline constexpr char kControlC = '\x03';
inline constexpr char kHyphen = '-';

}  // namespace lc
