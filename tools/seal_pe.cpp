/*
 * Reads the PE headers first, then derives from them the covered ranges and relocated values, and
 * passes both on with the image base that the CRC subtracts.
 */
#include <span>

#include "platform/pe_image_crc.h"
#include "seal_image.h"

namespace lc::seal {

std::optional<ImageLayout> ReadPeLayout(const std::vector<std::uint8_t>& file, std::string& error) {
  const std::optional<PeImage> image = ReadPeHeaders(file);
  if (!image) {
    error = "not a PE32+ image";
    return std::nullopt;
  }
  // File offsets are asked for because the caller indexes `file` with them.
  std::optional<PeCoverage> coverage = PeCoverageOf(file, *image, PeLayout::File);
  if (!coverage) {
    error = "a section or the base relocations lie beyond the end of the file";
    return std::nullopt;
  }
  return ImageLayout{std::move(coverage->covered), std::move(coverage->relocated),
                     image->imageBase};
}

}  // namespace lc::seal
