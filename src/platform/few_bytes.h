#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace lc {

// Copies and comparisons of a few bytes (names, short texts) with two
// accesses of a fixed size that may overlap, rather than a call for a size
// known only at run time: the scan and the tally do them once a line.
// Their bounds are checked in debug builds.

// Copies `count` (at most 32) bytes from `from` to `out`; writes only those.
inline void CopyFew(char* out, const char* from, std::size_t count) {
  assert(count <= 32);
  if (count >= 16) {
    std::memcpy(out, from, 16);
    std::memcpy(out + count - 16, from + count - 16, 16);
  } else if (count >= 8) {
    std::memcpy(out, from, 8);
    std::memcpy(out + count - 8, from + count - 8, 8);
  } else if (count >= 4) {
    std::memcpy(out, from, 4);
    std::memcpy(out + count - 4, from + count - 4, 4);
  } else if (count > 0) {
    out[0] = from[0];
    out[count / 2] = from[count / 2];
    out[count - 1] = from[count - 1];
  }
}

// Whether the bytes at `bytes` are those of `text`, which has 8 to 16.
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
