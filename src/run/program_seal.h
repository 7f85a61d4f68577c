#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/file_system.h"

namespace lc {

// The seal that the build appends to the program file: the magic word, then
// the CRC-32 (little-endian) of every byte of the file before the seal.
inline constexpr std::string_view kSealMagic = "LCUTSEAL";
inline constexpr std::size_t kSealBytes = kSealMagic.size() + 4;

// True when the file at `path` ends with a seal whose CRC-32 matches the
// bytes before it. A missing or wrong seal, or a file that cannot be read,
// gives false. Reads through a bounded buffer.
bool ProgramSealIntact(FileSystem& files, std::string_view path);

// Running CRC-32 of `size` bytes, starting from `crc` (0 for the first block).
std::uint32_t UpdateCrc32(std::uint32_t crc, const std::uint8_t* data, std::size_t size);

}  // namespace lc
