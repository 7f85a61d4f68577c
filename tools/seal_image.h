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
struct ImageLayout {
  std::vector<ByteRange> covered;
};

// The layout of an ELF file (64-bit, either byte order): the file bytes of
// the PT_LOAD segments without PF_W, less the ELF header and the program
// headers. nullopt with `error` set when the file is no such ELF file.
std::optional<ImageLayout> ReadElfLayout(const std::vector<std::uint8_t>& file, std::string& error);

}  // namespace lc::seal
