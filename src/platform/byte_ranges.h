#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lc {

// A run of bytes [start, end): file offsets or addresses alike.
struct ByteRange {
  std::uint64_t start;
  std::uint64_t end;
};

// The parts of `covered` that lie in none of `excluded`, in the order of
// `covered`; empty parts are dropped. The program's start-up check and the
// build's seal tool cut the same pieces out of the same bytes with it.
std::vector<ByteRange> WithoutRanges(const std::vector<ByteRange>& covered,
                                     std::vector<ByteRange> excluded);

// The little-endian value of the `width` (at most 8) bytes at `bytes`, as
// the images' headers and relocated values hold them, on any host.
inline std::uint64_t LittleEndianValue(const std::uint8_t* bytes, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = width; i-- > 0;) value = (value << 8) | bytes[i];
  return value;
}

}  // namespace lc
