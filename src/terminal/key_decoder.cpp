/*
 * Turns terminal input into keys, one byte at a time through a state machine, so a sequence may be
 * split between calls of Feed. Finished keys queue until Next takes them, oldest first. A lone ESC
 * looks like the start of a longer sequence, so it stays undecided until another byte or Expire
 * settles it.
 */
#include "terminal/key_decoder.h"

#include "terminal/cp437.h"

namespace lc {

namespace {

constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kDelete = 0x7F;

bool IsParameterOrIntermediate(std::uint8_t byte) {
  return byte >= 0x20 && byte <= 0x3F;
}
bool IsFinal(std::uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}
bool IsContinuation(std::uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

// The smallest code point each UTF-8 length may carry (shorter forms are overlong).
constexpr char32_t kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
  for (const char byte : bytes) Take(static_cast<std::uint8_t>(byte));
}

std::optional<Key> KeyDecoder::Next() {
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::Expire() {
  if (state_ == State::Escape) {
    Emit(Key::Kind::Escape);
  } else if (state_ != State::Ground) {
    Emit(Key::Kind::Ignored);
  }
  state_ = State::Ground;
}

void KeyDecoder::Reset() {
  keys_.clear();
  state_ = State::Ground;
  afterCarriageReturn_ = false;
}

void KeyDecoder::Emit(Key::Kind kind, std::uint8_t character) {
  keys_.push_back(Key{kind, character});
}

void KeyDecoder::Take(std::uint8_t byte) {
  switch (state_) {
    case State::Ground:
      TakeGround(byte);
      return;
    case State::Escape:
      if (byte == '[') {
        state_ = State::ControlSequence;
      } else if (byte == 'O') {
        state_ = State::SingleShift;
      } else if (byte == kEscape) {
        Emit(Key::Kind::Escape);  // the first ESC stood alone; the second may start a sequence
      } else {
        Emit(Key::Kind::Ignored);
        state_ = State::Ground;
      }
      return;
    case State::ControlSequence:
    case State::SingleShift:
      // For ESC [ 3 ~ the '3' only keeps the state, and '~' ends the sequence as a single Ignored
      // key.
      if (IsParameterOrIntermediate(byte)) return;
      Emit(Key::Kind::Ignored);
      state_ = State::Ground;
      // A byte that cannot belong to the sequence cuts it off and counts on its own.
      if (!IsFinal(byte)) Take(byte);
      return;
    case State::Utf8:
      TakeUtf8(byte);
      return;
  }
}

void KeyDecoder::TakeGround(std::uint8_t byte) {
  // CR LF gives one Enter, as an LF right after a CR is dropped; LF LF gives two, since every
  // other ground byte clears the flag.
  const bool afterCarriageReturn = afterCarriageReturn_;
  afterCarriageReturn_ = byte == kCarriageReturn;
  if (byte == kCarriageReturn) {
    Emit(Key::Kind::Enter);
  } else if (byte == kLineFeed) {
    if (!afterCarriageReturn) Emit(Key::Kind::Enter);
  } else if (byte == kBackspace || byte == kDelete) {
    Emit(Key::Kind::Backspace);
  } else if (byte == kEscape) {
    state_ = State::Escape;
  } else if (byte < 0x20) {
    Emit(Key::Kind::Ignored);
  } else if (byte < 0x80) {
    Emit(Key::Kind::Character, byte);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    utf8Length_ = byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    utf8Missing_ = utf8Length_ - 1;
    // Keeps the lead byte's payload: 0xE2 has length 3, the mask is 0x0F, and 2 remains.
    codePoint_ = byte & (0x7F >> utf8Length_);
    state_ = State::Utf8;
  } else {
    Emit(Key::Kind::Ignored);  // a stray continuation byte or an impossible lead byte
  }
}

void KeyDecoder::TakeUtf8(std::uint8_t byte) {
  if (!IsContinuation(byte)) {
    Emit(Key::Kind::Ignored);
    // Ground must be set before the byte is taken again, so that an Enter or ESC cutting a
    // character short still counts.
    state_ = State::Ground;
    Take(byte);
    return;
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (--utf8Missing_ > 0) return;
  state_ = State::Ground;
  // Overlong forms and surrogates are refused: 0xE0 0x80 0x80 decodes to 0, below the 0x800 that
  // three bytes must reach.
  const bool wellFormed = codePoint_ >= kSmallestOfLength[utf8Length_] && codePoint_ <= 0x10FFFF &&
                          !(codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF);
  const std::optional<std::uint8_t> character =
      wellFormed ? Cp437FromCodePoint(codePoint_) : std::nullopt;
  // Glyphs of codes 1 to 31 have a code page byte too, but it lies below the 32 where Character
  // keys begin.
  if (character && *character >= 0x20) {
    Emit(Key::Kind::Character, *character);
  } else {
    Emit(Key::Kind::Ignored);
  }
}

}  // namespace lc
