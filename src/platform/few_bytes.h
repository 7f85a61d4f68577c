#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace lc {

// Copies, fills and comparisons of a few bytes (a name, a text of a screen
// row) with accesses of a fixed size that may overlap, rather than a call
// for a size known only at run time: the tally compares a name at every
// hang-up, the console copies a text at every write. The bounds are checked
// in debug builds.

// Calls `block(at, size)` for blocks of `size` bytes (a std::integral_constant
// of 16, 8, 4 or 1) that together cover the `count` (at most a screen row,
// 80) bytes from 0 and no more: 16 at a time, the last 16 overlapping those
// before, or two blocks of 8 or 4 that overlap, or single bytes. Each byte
// may be covered more than once, so `block` must do the same to a byte
// every time (a copy from elsewhere, a fill).
template <typename Block>
inline void ForFewBytes(std::size_t count, Block&& block) {
  assert(count <= 80);
  using Sixteen = std::integral_constant<std::size_t, 16>;
  using Eight = std::integral_constant<std::size_t, 8>;
  using Four = std::integral_constant<std::size_t, 4>;
  using One = std::integral_constant<std::size_t, 1>;
  if (count >= 16) {
    // At most five blocks, written out: a loop would cost more than they do.
    block(0, Sixteen{});
    if (count > 32) block(16, Sixteen{});
    if (count > 48) block(32, Sixteen{});
    if (count > 64) block(48, Sixteen{});
    block(count - 16, Sixteen{});
  } else if (count >= 8) {
    block(0, Eight{});
    block(count - 8, Eight{});
  } else if (count >= 4) {
    block(0, Four{});
    block(count - 4, Four{});
  } else if (count > 0) {
    block(0, One{});
    block(count / 2, One{});
    block(count - 1, One{});
  }
}

// Whether the `count` (at most 80) bytes at `bytes` and at `other` are the
// same, compared in the blocks of ForFewBytes.
inline bool SameFewBytes(const char* bytes, const char* other, std::size_t count) {
  bool same = true;
  ForFewBytes(count, [&](std::size_t at, auto size) {
    same = same && std::memcmp(bytes + at, other + at, size) == 0;
  });
  return same;
}

// Whether the bytes at `bytes` are those of `text`, which has 8 to 16: two
// comparisons of eight bytes that may overlap.
inline bool SameBytes(const char* bytes, std::string_view text) {
  assert(text.size() >= 8 && text.size() <= 16);
  const std::size_t last = text.size() - 8;
  std::uint64_t head, tail, textHead, textTail;
  std::memcpy(&head, bytes, 8);
  std::memcpy(&tail, bytes + last, 8);
  std::memcpy(&textHead, text.data(), 8);
  std::memcpy(&textTail, text.data() + last, 8);
  return head == textHead && tail == textTail;
}

}  // namespace lc
