#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lc {

// The console draws a text a run at a time only where no byte of it is a
// control byte that it acts on (7, 8, 10, 13): all of them are 13 or below,
// and nearly no text has such a byte.

// The bytes of `word` that are 13 or below have their top bit set in the
// result (and maybe some bytes after them); no other byte has: the
// subtraction borrows into a byte's top bit only from a byte below 14, and
// a byte whose own top bit is set is masked out.
inline std::uint64_t BytesUpTo13(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  return (word - kOnes * 14) & ~word & kOnes * 0x80;
}

// Whether no byte of the `size` at `text` is 13 or below, as every control
// byte is and nearly no text: eight tested at a time, the last two eights
// overlapping those before (or each other); fewer than eight as two fours
// that overlap, or one by one, in a word whose other bytes are 0xFF.
inline bool NoByteUpTo13(const char* text, std::size_t size) {
  const auto load = [text](std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, text + at, sizeof word);
    return word;
  };
  if (size >= 8) {
    std::size_t at = 0;
    for (; at + 16 < size; at += 8) {
      if (BytesUpTo13(load(at)) != 0) return false;
    }
    return (BytesUpTo13(load(size >= 16 ? size - 16 : 0)) | BytesUpTo13(load(size - 8))) == 0;
  }
  std::uint64_t word = ~std::uint64_t{0};
  if (size >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, text, sizeof head);
    std::memcpy(&tail, text + size - 4, sizeof tail);
    word = head | std::uint64_t{tail} << 32;
  } else {
    for (std::size_t at = 0; at < size; ++at)
      word = word << 8 | static_cast<std::uint8_t>(text[at]);
  }
  return BytesUpTo13(word) == 0;
}

}  // namespace lc
