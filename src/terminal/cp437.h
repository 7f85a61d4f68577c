#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lc {

// Code page 437 as the terminal shows it: every byte has a glyph, the
// graphic glyphs of codes 1-31 and 127 included; code 0 shows as a space.

// The UTF-8 form of the glyph of `byte`.
std::string_view Cp437ToUtf8(std::uint8_t byte);

// The code page 437 byte whose glyph is `codePoint`, if code page 437 has it.
std::optional<std::uint8_t> Cp437FromCodePoint(char32_t codePoint);

}  // namespace lc
