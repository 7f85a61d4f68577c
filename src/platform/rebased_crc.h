#pragma once

#include <cstdint>
#include <vector>

#include "platform/byte_ranges.h"

namespace lc {

// CRC-32 (zlib's crc32) of the `parts` of `bytes` (offsets from `bytes`), in
// the order given. Each of the `relocated` values (4 or 8 bytes,
// little-endian; in increasing order, none overlapping) that lies wholly
// inside a part is hashed less `base`, modulo its width: a value that the
// loader moves with the image then hashes alike wherever the image lies, so
// the loaded copy (hashed less the base it was loaded at) and the file
// (less the base its headers give) agree. The bytes are only read.
std::uint32_t RebasedCrc(const std::uint8_t* bytes, const std::vector<ByteRange>& parts,
                         const std::vector<ByteRange>& relocated, std::uint64_t base);

}  // namespace lc
