#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace lc {

// The CRC of pe_image_crc.h over the program's own image as Windows mapped
// it, without the `excludeSize` bytes at `exclude` (an address inside the
// image). Reads no file. nullopt when the image cannot be walked.
std::optional<std::uint32_t> LoadedPeImageCrc(const volatile void* exclude,
                                              std::size_t excludeSize);

}  // namespace lc
