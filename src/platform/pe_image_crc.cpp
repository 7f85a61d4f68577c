/*
 * Works in three steps: ReadPeHeaders turns raw bytes into a PeImage, PeCoverageOf derives from it
 * the ranges to hash and the relocated values inside them, and PeImageCrc runs both, cuts out the
 * excluded range and hands the rest to RebasedCrc. Positions are relative virtual addresses until
 * OffsetOf turns them into offsets for the layout in use. A step that fails gives nullopt, which
 * the callers pass on, and no state is kept between calls.
 */
#include "platform/pe_image_crc.h"

#include <algorithm>

#include "platform/rebased_crc.h"

namespace lc {

namespace {

constexpr std::uint16_t kDosMagic = 0x5A4D;         // "MZ"
constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::size_t kNewHeaderOffsetAt = 0x3C;
constexpr std::size_t kFileHeaderBytes = 20;
constexpr std::size_t kSectionHeaderBytes = 40;
constexpr std::uint32_t kSectionCode = 0x00000020;
constexpr std::uint32_t kSectionInitialisedData = 0x00000040;
constexpr std::uint32_t kSectionDiscardable = 0x02000000;
constexpr std::uint32_t kSectionWritable = 0x80000000;
constexpr std::uint32_t kBaseRelocationDirectory = 5;
constexpr std::uint32_t kImportAddressTableDirectory = 12;
constexpr std::uint16_t kRelocationHighLow = 3;
constexpr std::uint16_t kRelocationDir64 = 10;

// Little-endian fields, bounds-checked by the caller.
std::uint64_t Field(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
  return LittleEndianValue(bytes.data() + at, width);
}

// Subtracts instead of adding, so that a huge `at` or `size` from a header cannot wrap round. With
// 100 bytes, at 90 and size 20, the test is 20 <= 10 and fails.
bool Fits(std::span<const std::uint8_t> bytes, std::uint64_t at, std::uint64_t size) {
  return at <= bytes.size() && size <= bytes.size() - at;
}

// In a file the whole range must lie within the file-backed bytes of one section: with a section
// at rva 0x1000, size 0x200 and file offset 0x400, rva 0x1010 gives 0x410, while 4 bytes at 0x11FE
// give nullopt. Mapped addresses are returned unchecked, so callers must still apply Fits before
// reading.
std::optional<std::uint64_t> OffsetOf(const PeImage& image, PeLayout layout, std::uint32_t rva,
                                      std::uint32_t size) {
  if (layout == PeLayout::Mapped) return rva;
  for (const PeSection& section : image.sections) {
    if (rva >= section.rva && rva - section.rva <= section.size &&
        size <= section.size - (rva - section.rva)) {
      return std::uint64_t{section.fileOffset} + (rva - section.rva);
    }
  }
  return std::nullopt;
}

// A value of `width` bytes, 4 or 8, that the loader adjusts when the image is not loaded at its
// preferred base.
struct Fixup {
  std::uint32_t rva;
  std::uint32_t width;
};

// Every HIGHLOW and DIR64 base relocation, in address order.
std::optional<std::vector<Fixup>> ReadFixups(std::span<const std::uint8_t> bytes,
                                             const PeImage& image, PeLayout layout) {
  std::vector<Fixup> fixups;
  // An image without relocations is valid and gives an empty list, unlike a broken table, which
  // gives nullopt.
  if (image.relocationSize == 0) return fixups;
  const auto start = OffsetOf(image, layout, image.relocationRva, image.relocationSize);
  if (!start || !Fits(bytes, *start, image.relocationSize)) return std::nullopt;
  std::uint64_t at = *start;
  const std::uint64_t end = *start + image.relocationSize;
  // Each block is an 8-byte head (page address, block size) followed by 2-byte entries. Fewer than
  // 8 bytes left at the end are ignored.
  while (end - at >= 8) {
    const auto page = static_cast<std::uint32_t>(Field(bytes, at, 4));
    const auto blockSize = static_cast<std::uint32_t>(Field(bytes, at + 4, 4));
    // A size below 8 could keep the loop from advancing, and one past the end would make the
    // unsigned `end - at` wrap.
    if (blockSize < 8 || blockSize > end - at) return std::nullopt;
    for (std::uint64_t entry = at + 8; entry + 2 <= at + blockSize; entry += 2) {
      const auto value = static_cast<std::uint16_t>(Field(bytes, entry, 2));
      // The upper four bits are the type, the lower twelve the offset in the page: 0xA018 on page
      // 0x2000 is type 10 at rva 0x2018, 8 bytes wide. Types other than the two below, such as the
      // padding entries of type 0, are skipped.
      const auto type = static_cast<std::uint16_t>(value >> 12);
      const std::uint32_t rva = page + (value & 0x0FFFu);
      if (type == kRelocationDir64) fixups.push_back({rva, 8});
      if (type == kRelocationHighLow) fixups.push_back({rva, 4});
    }
    at += blockSize;
  }
  std::sort(fixups.begin(), fixups.end(),
            [](const Fixup& a, const Fixup& b) { return a.rva < b.rva; });
  return fixups;
}

}  // namespace

std::optional<PeImage> ReadPeHeaders(std::span<const std::uint8_t> bytes) {
  if (!Fits(bytes, 0, kNewHeaderOffsetAt + 4) || Field(bytes, 0, 2) != kDosMagic) {
    return std::nullopt;
  }
  const std::uint64_t pe = Field(bytes, kNewHeaderOffsetAt, 4);
  if (!Fits(bytes, pe, 4 + kFileHeaderBytes) || Field(bytes, pe, 4) != kPeSignature) {
    return std::nullopt;
  }
  const std::uint64_t fileHeader = pe + 4;
  const auto sectionCount = static_cast<std::size_t>(Field(bytes, fileHeader + 2, 2));
  const std::uint64_t optionalSize = Field(bytes, fileHeader + 16, 2);
  const std::uint64_t optional = fileHeader + kFileHeaderBytes;
  // The directories start here in a PE32+ optional header; demanding at least this size also
  // covers the fixed fields read below, the last of which ends at 112.
  constexpr std::uint64_t kDirectoriesAt = 112;
  if (!Fits(bytes, optional, optionalSize) || optionalSize < kDirectoriesAt ||
      Field(bytes, optional, 2) != kPe32PlusMagic) {
    return std::nullopt;
  }
  PeImage image{};
  image.imageBase = Field(bytes, optional + 24, 8);
  image.sizeOfImage = static_cast<std::uint32_t>(Field(bytes, optional + 56, 4));
  image.sizeOfHeaders = static_cast<std::uint32_t>(Field(bytes, optional + 60, 4));
  const std::uint64_t directoryCount = Field(bytes, optional + 108, 4);
  // Leaves `rva` and `size` at 0 when the directory is not there, either by the count or by the
  // header's size. Directory 5 starts at 112 + 40 = 152, so the optional header must have at least
  // 160 bytes to hold it.
  const auto directory = [&](std::uint32_t index, std::uint32_t& rva, std::uint32_t& size) {
    const std::uint64_t at = optional + kDirectoriesAt + 8 * std::uint64_t{index};
    if (index >= directoryCount || at + 8 > optional + optionalSize) return;
    rva = static_cast<std::uint32_t>(Field(bytes, at, 4));
    size = static_cast<std::uint32_t>(Field(bytes, at + 4, 4));
  };
  directory(kBaseRelocationDirectory, image.relocationRva, image.relocationSize);
  directory(kImportAddressTableDirectory, image.importAddressTableRva,
            image.importAddressTableSize);
  // The section table follows the optional header at its stated size, which varies with the number
  // of directories.
  const std::uint64_t table = optional + optionalSize;
  if (!Fits(bytes, table, sectionCount * kSectionHeaderBytes)) return std::nullopt;
  for (std::size_t i = 0; i < sectionCount; ++i) {
    const std::uint64_t at = table + i * kSectionHeaderBytes;
    const auto virtualSize = static_cast<std::uint32_t>(Field(bytes, at + 8, 4));
    const auto rawSize = static_cast<std::uint32_t>(Field(bytes, at + 16, 4));
    const auto flags = static_cast<std::uint32_t>(Field(bytes, at + 36, 4));
    // The raw size is rounded up to the file alignment and the virtual size may include zero fill,
    // so only the smaller part is the same in both layouts: virtual 0x1234 and raw 0x1400 give
    // 0x1234.
    image.sections.push_back(PeSection{
        static_cast<std::uint32_t>(Field(bytes, at + 12, 4)), std::min(virtualSize, rawSize),
        static_cast<std::uint32_t>(Field(bytes, at + 20, 4)),
        (flags & (kSectionCode | kSectionInitialisedData)) != 0 &&
            (flags & (kSectionWritable | kSectionDiscardable)) == 0});
  }
  std::sort(image.sections.begin(), image.sections.end(),
            [](const PeSection& a, const PeSection& b) { return a.rva < b.rva; });
  return image;
}

std::optional<PeCoverage> PeCoverageOf(std::span<const std::uint8_t> bytes, const PeImage& image,
                                       PeLayout layout) {
  const std::optional<std::vector<Fixup>> fixups = ReadFixups(bytes, image, layout);
  if (!fixups) return std::nullopt;
  const std::vector<ByteRange> importAddressTable{
      {image.importAddressTableRva,
       std::uint64_t{image.importAddressTableRva} + image.importAddressTableSize}};
  PeCoverage coverage;
  for (const PeSection& section : image.sections) {
    if (!section.hashed || section.size == 0) continue;
    const auto at = OffsetOf(image, layout, section.rva, section.size);
    if (!at || !Fits(bytes, *at, section.size)) return std::nullopt;
    // From relative virtual addresses to offsets in `bytes`, section by section.
    const std::uint64_t shift = *at - section.rva;
    // The shift may wrap below zero when the file offset is less than the rva, but adding it wraps
    // back: with rva 0x1000 at file offset 0x400, address 0x1010 still becomes 0x410.
    for (const ByteRange& part : WithoutRanges(
             {{section.rva, std::uint64_t{section.rva} + section.size}}, importAddressTable)) {
      coverage.covered.push_back({part.start + shift, part.end + shift});
    }
    for (const Fixup& fixup : *fixups) {
      // Keeps just the values wholly inside this section; those in sections that are not hashed
      // never reach the list.
      if (fixup.rva < section.rva || fixup.rva - section.rva + fixup.width > section.size) continue;
      coverage.relocated.push_back({fixup.rva + shift, fixup.rva + shift + fixup.width});
    }
  }
  // In a file the sections need not lie in the order of their addresses.
  std::sort(coverage.relocated.begin(), coverage.relocated.end(),
            [](const ByteRange& a, const ByteRange& b) { return a.start < b.start; });
  // The covered ranges are left in address order, even where their file offsets go down, because a
  // CRC depends on the order of the bytes and both layouts must feed them alike.
  return coverage;
}

std::optional<std::uint32_t> PeImageCrc(std::span<const std::uint8_t> bytes, PeLayout layout,
                                        std::uint32_t excludeRva, std::size_t excludeSize) {
  const std::optional<PeImage> image = ReadPeHeaders(bytes);
  if (!image) return std::nullopt;
  const std::optional<PeCoverage> coverage = PeCoverageOf(bytes, *image, layout);
  if (!coverage) return std::nullopt;
  // The base the relocated values were made for: the headers' in the file,
  // the place it lies at in memory.
  const std::uint64_t base =
      layout == PeLayout::File
          ? image->imageBase
          : static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(bytes.data()));
  std::vector<ByteRange> excluded;
  // Size 0 means that only the start has to be found in a section. In a file, an address outside
  // the sections' file-backed bytes excludes nothing.
  if (const auto at = OffsetOf(*image, layout, excludeRva, 0)) {
    excluded.push_back({*at, *at + excludeSize});
  }
  return RebasedCrc(bytes.data(), WithoutRanges(coverage->covered, excluded), coverage->relocated,
                    base);
}

}  // namespace lc
