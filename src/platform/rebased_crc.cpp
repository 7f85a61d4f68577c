/*
 * Hashes each part as alternating stretches of untouched bytes and rebased values, carrying one
 * running CRC through all of them.
 */
#include "platform/rebased_crc.h"

#include <algorithm>

#include "platform/crc32.h"

namespace lc {

std::uint32_t RebasedCrc(const std::uint8_t* bytes, const std::vector<ByteRange>& parts,
                         const std::vector<ByteRange>& relocated, std::uint64_t base) {
  std::uint32_t crc = 0;
  for (const ByteRange& part : parts) {
    std::uint64_t at = part.start;
    // The binary search needs `relocated` sorted by start; a value that begins before the part is
    // passed over and hashed as plain bytes.
    auto value =
        std::lower_bound(relocated.begin(), relocated.end(), part.start,
                         [](const ByteRange& r, std::uint64_t start) { return r.start < start; });
    for (; value != relocated.end() && value->end <= part.end; ++value) {
      const std::size_t width = static_cast<std::size_t>(value->end - value->start);
      // A value of another width, or one overlapping the last (a damaged
      // image), is hashed as it lies.
      if ((width != 4 && width != 8) || value->start < at) continue;
      crc = UpdateCrc32(crc, bytes + at, static_cast<std::size_t>(value->start - at));
      // With base 0x400000, a stored 0x401000 is hashed as 0x1000. Only the low `width` bytes are
      // kept below, so a 4-byte value wraps modulo 2^32.
      const std::uint64_t moved = LittleEndianValue(bytes + value->start, width) - base;
      std::uint8_t rebased[8];
      for (std::size_t i = 0; i < width; ++i) {
        rebased[i] = static_cast<std::uint8_t>(moved >> (8 * i));
      }
      crc = UpdateCrc32(crc, rebased, width);
      at = value->end;
    }
    crc = UpdateCrc32(crc, bytes + at, static_cast<std::size_t>(part.end - at));
  }
  return crc;
}

}  // namespace lc
