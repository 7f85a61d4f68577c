/*
 * Finds the running program's image in memory, reads its headers for the size and hands the mapped
 * bytes to PeImageCrc with the excluded range given as an offset.
 */
#include "platform/win_loaded_image.h"

#include <windows.h>

#include <span>

#include "platform/pe_image_crc.h"

namespace lc {

std::optional<std::uint32_t> LoadedPeImageCrc(const volatile void* exclude,
                                              std::size_t excludeSize) {
  const auto* base = reinterpret_cast<const std::uint8_t*>(::GetModuleHandleW(nullptr));
  MEMORY_BASIC_INFORMATION first{};
  // The region's size bounds how far the headers may be read before the image's own size is known.
  if (base == nullptr || ::VirtualQuery(base, &first, sizeof first) == 0) return std::nullopt;
  // The headers lie in the image's first pages, mapped as they are.
  const std::optional<PeImage> image = ReadPeHeaders(std::span(base, first.RegionSize));
  if (!image) return std::nullopt;
  const auto excludeAddress = reinterpret_cast<std::uintptr_t>(exclude);
  const auto baseAddress = reinterpret_cast<std::uintptr_t>(base);
  // The first test keeps the subtraction from wrapping. With a base of 0x140000000, an address of
  // 0x140003010 gives offset 0x3010.
  if (excludeAddress < baseAddress || excludeAddress - baseAddress >= image->sizeOfImage) {
    return std::nullopt;
  }
  return PeImageCrc(std::span(base, image->sizeOfImage), PeLayout::Mapped,
                    static_cast<std::uint32_t>(excludeAddress - baseAddress), excludeSize);
}

}  // namespace lc
