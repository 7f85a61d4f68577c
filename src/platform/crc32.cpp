/*
 * Feeds zlib in chunks of at most 2^30 bytes, because its length type uInt can be narrower than
 * size_t.
 */
#include "platform/crc32.h"

#include <zlib.h>

#include <algorithm>

namespace lc {

std::uint32_t UpdateCrc32(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const auto chunk = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
    crc = static_cast<std::uint32_t>(::crc32(crc, data, chunk));
    data += chunk;
    size -= chunk;
  }
  return crc;
}

}  // namespace lc
