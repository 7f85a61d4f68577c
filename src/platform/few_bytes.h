#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace lc {

// Whether the bytes at `bytes` are those of `text`, which has 8 to 16: two
// comparisons of eight bytes that may overlap, rather than a call for a size
// known only at run time, as the tally makes one a hang-up. The bounds are
// checked in debug builds.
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
