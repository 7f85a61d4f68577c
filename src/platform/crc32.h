#pragma once

#include <cstddef>
#include <cstdint>

namespace lc {

// Running CRC-32 (zlib's crc32) of `size` bytes, starting from `crc` (0 for
// the first block).
std::uint32_t UpdateCrc32(std::uint32_t crc, const std::uint8_t* data, std::size_t size);

}  // namespace lc
