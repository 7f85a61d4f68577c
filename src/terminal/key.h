#pragma once

#include <cstdint>

namespace lc {

// A key as line input sees it.
struct Key {
  enum class Kind : std::uint8_t {
    Character,  // `character` holds the code page 437 byte (32-255)
    Enter,
    Backspace,
    Escape,
    Ignored,  // a control character, a cursor or function key
    Closed,   // no keyboard: headless, or the terminal has gone
  };
  Kind kind;
  std::uint8_t character = 0;
};

}  // namespace lc
