#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lc {

// The BBS colours its log lines with two-character codes: a 0x03 byte or a
// caret "^" followed by one character of any value. Removing them walks the
// text from its start, so "^^A" yields "A", and a code character at the very
// end is dropped alone. Removing codes never adds a byte: what is left is the
// text's bytes in their order, less some.

// Returns `text` without its colour codes.
std::string StripColourCodes(std::string_view text);

// The same into a caller's buffer: puts the first min(limit, size of the
// result) bytes of the result at the start of `out` and returns that number.
// `out` must hold min(limit, text.size()) bytes.
std::size_t StripColourCodesInto(std::string_view text, char* out,
                                 std::size_t limit = std::string_view::npos);

}  // namespace lc
