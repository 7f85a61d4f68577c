#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "terminal/key.h"

namespace lc {

// Turns the bytes a terminal in raw mode sends into keys. Pure: the caller
// reads the bytes and keeps the time.
//  - CR or LF is Enter (an LF right after a CR belongs to the same Enter);
//    DEL (127) or BS (8) is Backspace.
//  - ESC alone is Escape, but only once the caller reports through Expire()
//    that nothing followed in time (50 ms); the control sequences of cursor
//    and function keys (ESC [ ... final, ESC O ... final) are read whole and
//    give one Ignored key; ESC with any other byte (an Alt combination) is
//    Ignored.
//  - Printable ASCII is a Character. A UTF-8 character is the code page 437
//    byte of its glyph when code page 437 has it and that byte is 32 or more,
//    otherwise Ignored; malformed UTF-8 is Ignored.
//  - Every other control byte is Ignored.
// Any byte sequence leaves the decoder working; memory stays bounded by the
// keys not yet taken.
class KeyDecoder {
 public:
  void Feed(std::string_view bytes);
  // The oldest key decoded and not yet taken.
  std::optional<Key> Next();
  // True while a key has begun that more bytes may complete (the caller then
  // waits at most the escape timeout for them).
  bool Pending() const { return state_ != State::Ground; }
  // Nothing more came in time: a lone ESC becomes Escape, a cut-off sequence Ignored.
  void Expire();
  // Forgets every byte and key not yet taken.
  void Reset();

 private:
  enum class State : std::uint8_t { Ground, Escape, ControlSequence, SingleShift, Utf8 };

  void Take(std::uint8_t byte);
  void TakeGround(std::uint8_t byte);
  void TakeUtf8(std::uint8_t byte);
  void Emit(Key::Kind kind, std::uint8_t character = 0);

  State state_ = State::Ground;
  bool afterCarriageReturn_ = false;
  char32_t codePoint_ = 0;
  int utf8Length_ = 0;
  int utf8Missing_ = 0;
  std::deque<Key> keys_;
};

}  // namespace lc
