#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/byte_ranges.h"

namespace lc {

// The start-up check's view of a Windows program (PE32+): the CRC-32 of its
// sections of code and constant data (neither writable nor discardable: the
// debugging sections that strip removes and the relocations stay out), in
// address order, without the file and section headers, the import address table
// (which the loader fills in) and an excluded range (the seal itself). The
// same image gives the same CRC from its file and from its loaded copy,
// wherever that was loaded: every base relocation that falls into a hashed
// section is hashed relative to the image's base (the value less the base),
// which is what both copies hold there whatever the base. Pure: no I/O.

// How the bytes lie: as in the file, or as mapped at their relative virtual
// addresses by the loader (the loaded copy's base is the span's start).
enum class PeLayout : std::uint8_t { File, Mapped };

struct PeSection {
  std::uint32_t rva;
  std::uint32_t size;  // the bytes that come from the file: the smaller of virtual and raw size
  std::uint32_t fileOffset;
  bool hashed;  // code or initialised data, neither writable nor discardable
};

struct PeImage {
  std::uint64_t imageBase;  // as the headers give it
  std::uint32_t sizeOfImage;
  std::uint32_t sizeOfHeaders;
  std::uint32_t relocationRva;
  std::uint32_t relocationSize;
  std::uint32_t importAddressTableRva;
  std::uint32_t importAddressTableSize;
  std::vector<PeSection> sections;  // in address order
};

// The headers of a PE32+ image (they stand at its start in both layouts);
// nullopt for anything else or a header that points outside `bytes`.
std::optional<PeImage> ReadPeHeaders(std::span<const std::uint8_t> bytes);

// What the check covers, as offsets into `bytes` laid out as `layout`: the
// hashed sections in address order without the import address table, and
// the base-relocated values (4 or 8 bytes each, in order) inside them.
// nullopt when the image cannot be walked.
struct PeCoverage {
  std::vector<ByteRange> covered;
  std::vector<ByteRange> relocated;
};
std::optional<PeCoverage> PeCoverageOf(std::span<const std::uint8_t> bytes, const PeImage& image,
                                       PeLayout layout);

// The CRC described above (rebased_crc.h over PeCoverageOf, less the
// excluded range given by its relative virtual address); nullopt when the
// image cannot be walked.
std::optional<std::uint32_t> PeImageCrc(std::span<const std::uint8_t> bytes, PeLayout layout,
                                        std::uint32_t excludeRva, std::size_t excludeSize);

}  // namespace lc
