#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/byte_ranges.h"

namespace lc::seal {

// What the start-up check covers in one program file, as file offsets: the
// bytes that are loaded read-only, in the order of their addresses, with the
// file's own headers already left out (they are rewritten by strip).
// `relocated` are the values in them (4 or 8 bytes, in order of offset) that
// the loader moves with the image; they are hashed less `relocationBase`,
// the base the file's values were made for, as the loaded copy's are hashed
// less the base it was loaded at (rebased_crc.h).
struct ImageLayout {
  std::vector<ByteRange> covered;
  std::vector<ByteRange> relocated;
  std::uint64_t relocationBase = 0;
};

// The layout of an ELF file (64-bit, little-endian): the file bytes of
// the PT_LOAD segments without PF_W, less the ELF header and the program
// headers; nothing is relocated there. nullopt with `error` set when the file
// is no such ELF file, and always where the tool is built without <elf.h>
// (on Windows, whose own programs are PE images).
std::optional<ImageLayout> ReadElfLayout(const std::vector<std::uint8_t>& file, std::string& error);

// The layout of a Windows program (PE32+), as the start-up check on Windows
// walks it (pe_image_crc.h): the sections of code and constant data, without
// the import address table, with their base relocations. nullopt with
// `error` set when the file is no such image.
std::optional<ImageLayout> ReadPeLayout(const std::vector<std::uint8_t>& file, std::string& error);

}  // namespace lc::seal
