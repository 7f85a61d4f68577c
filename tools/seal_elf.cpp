// Built where <elf.h> is at hand; a build of the tool for Windows knows no ELF.
#if __has_include(<elf.h>)
#define LINECUTTER_SEAL_READS_ELF 1
#include <elf.h>

#include <algorithm>
#include <cstring>
#endif

#include "seal_image.h"

namespace lc::seal {

#ifdef LINECUTTER_SEAL_READS_ELF

namespace {

// Compares sizes by subtraction, since `offset + sizeof(T)` could wrap for a huge offset taken
// from the file. The copy is by memcpy because the offset need not be aligned for T. On false,
// `value` is left unset.
template <typename T>
bool ReadAt(const std::vector<std::uint8_t>& file, std::uint64_t offset, T& value) {
  if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
  std::memcpy(&value, file.data() + offset, sizeof(T));
  return true;
}

}  // namespace

std::optional<ImageLayout> ReadElfLayout(const std::vector<std::uint8_t>& file,
                                         std::string& error) {
  Elf64_Ehdr header;
  if (!ReadAt(file, 0, header) || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_phentsize != sizeof(Elf64_Phdr)) {
    error = "not a 64-bit little-endian ELF file";
    return std::nullopt;
  }
  std::vector<Elf64_Phdr> loads;
  for (std::uint64_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    if (!ReadAt(file, header.e_phoff + i * sizeof(Elf64_Phdr), segment)) {
      error = "program headers cut short";
      return std::nullopt;
    }
    // Writable segments change as the program runs, so their bytes could not match a stored CRC.
    // They are passed over before the bounds check.
    if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0) continue;
    if (segment.p_offset > file.size() || file.size() - segment.p_offset < segment.p_filesz) {
      error = "a segment lies beyond the end of the file";
      return std::nullopt;
    }
    loads.push_back(segment);
  }
  // The CRC depends on the order of the bytes, and `covered` keeps the order made here: of
  // segments at 0x2000 and 0x1000, the second is hashed first, wherever each lies in the file.
  std::sort(loads.begin(), loads.end(),
            [](const Elf64_Phdr& a, const Elf64_Phdr& b) { return a.p_vaddr < b.p_vaddr; });
  std::vector<ByteRange> covered;
  for (const Elf64_Phdr& segment : loads) {
    covered.push_back({segment.p_offset, segment.p_offset + segment.p_filesz});
  }
  // Ends are exclusive: with a 64-byte ELF header, e_phoff 64 and 13 entries of 56 bytes, these
  // are [0, 64) and [64, 792).
  const std::vector<ByteRange> headers{
      {0, sizeof(Elf64_Ehdr)},
      {header.e_phoff, header.e_phoff + header.e_phnum * sizeof(Elf64_Phdr)}};
  return ImageLayout{WithoutRanges(covered, headers), {}, 0};
}
#else
std::optional<ImageLayout> ReadElfLayout(const std::vector<std::uint8_t>&, std::string& error) {
  error = "an ELF file, which this build of the tool cannot read";
  return std::nullopt;
}
#endif

}  // namespace lc::seal
