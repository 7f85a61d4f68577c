#pragma once

#include <elf.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace lc::test {

// Reads a 64-bit ELF program file as the tests need it, with nothing of the
// program's own code: what the start-up check covers and where its seal
// record, a text or a function lies.
class ElfFile {
 public:
  explicit ElfFile(std::string bytes) : bytes_(std::move(bytes)) {
    std::memcpy(&header_, bytes_.data(), sizeof header_);
  }

  const std::string& Bytes() const { return bytes_; }

  // Every offset where `text` occurs in the read-only PT_LOAD segments (not
  // in debug data, which may hold a copy).
  std::vector<std::size_t> Find(std::string_view text) const {
    std::vector<std::size_t> found;
    for (const Elf64_Phdr& segment : ReadOnlyLoads()) {
      const std::size_t end = segment.p_offset + segment.p_filesz;
      for (std::size_t at = bytes_.find(text, segment.p_offset);
           at != std::string::npos && at + text.size() <= end; at = bytes_.find(text, at + 1)) {
        found.push_back(at);
      }
    }
    return found;
  }

  // The CRC-32 of the file bytes of the read-only PT_LOAD segments in
  // address order, without the ELF header, the program headers and the 16
  // bytes at `sealOffset`.
  std::uint32_t CoveredCrc(std::size_t sealOffset) const {
    const std::size_t headersEnd = header_.e_phoff + header_.e_phnum * sizeof(Elf64_Phdr);
    uLong crc = crc32(0, nullptr, 0);
    for (const Elf64_Phdr& segment : ReadOnlyLoads()) {
      for (std::size_t at = segment.p_offset; at < segment.p_offset + segment.p_filesz; ++at) {
        const bool header = at < sizeof(Elf64_Ehdr) || (at >= header_.e_phoff && at < headersEnd);
        const bool seal = at >= sealOffset && at < sealOffset + 16;
        if (!header && !seal) crc = crc32(crc, reinterpret_cast<const Bytef*>(&bytes_[at]), 1);
      }
    }
    return static_cast<std::uint32_t>(crc);
  }

  // The file offset of the middle of the function whose symbol name holds
  // `namePart`, from the symbol table (0 when there is none).
  std::size_t FunctionMiddle(std::string_view namePart) const {
    for (std::size_t index = 0; index < header_.e_shnum; ++index) {
      const Elf64_Shdr table = SectionHeader(index);
      if (table.sh_type != SHT_SYMTAB) continue;
      const Elf64_Shdr names = SectionHeader(table.sh_link);
      for (std::size_t at = 0; at + sizeof(Elf64_Sym) <= table.sh_size; at += sizeof(Elf64_Sym)) {
        Elf64_Sym symbol;
        std::memcpy(&symbol, bytes_.data() + table.sh_offset + at, sizeof symbol);
        const std::string_view name(bytes_.data() + names.sh_offset + symbol.st_name);
        if (ELF64_ST_TYPE(symbol.st_info) == STT_FUNC && symbol.st_size > 8 &&
            name.find(namePart) != std::string_view::npos) {
          return FileOffsetOf(symbol.st_value + symbol.st_size / 2);
        }
      }
    }
    return 0;
  }

 private:
  // The PT_LOAD segments without PF_W, in address order.
  std::vector<Elf64_Phdr> ReadOnlyLoads() const {
    std::vector<Elf64_Phdr> loads;
    for (std::size_t i = 0; i < header_.e_phnum; ++i) {
      const Elf64_Phdr segment = ProgramHeader(i);
      if (segment.p_type == PT_LOAD && (segment.p_flags & PF_W) == 0) loads.push_back(segment);
    }
    std::sort(loads.begin(), loads.end(),
              [](const Elf64_Phdr& a, const Elf64_Phdr& b) { return a.p_vaddr < b.p_vaddr; });
    return loads;
  }

  Elf64_Phdr ProgramHeader(std::size_t index) const {
    Elf64_Phdr entry;
    std::memcpy(&entry, bytes_.data() + header_.e_phoff + index * sizeof entry, sizeof entry);
    return entry;
  }
  Elf64_Shdr SectionHeader(std::size_t index) const {
    Elf64_Shdr entry;
    std::memcpy(&entry, bytes_.data() + header_.e_shoff + index * header_.e_shentsize,
                sizeof entry);
    return entry;
  }
  std::size_t FileOffsetOf(std::uint64_t address) const {
    for (std::size_t i = 0; i < header_.e_phnum; ++i) {
      const Elf64_Phdr segment = ProgramHeader(i);
      if (segment.p_type == PT_LOAD && address >= segment.p_vaddr &&
          address < segment.p_vaddr + segment.p_filesz) {
        return address - segment.p_vaddr + segment.p_offset;
      }
    }
    return 0;
  }

  std::string bytes_;
  Elf64_Ehdr header_;
};

}  // namespace lc::test
