#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/scan_path.h"

namespace lc {

// Of 64 bytes of a log, one bit a byte (bit i for byte i): which are line
// ends (CR), which are hyphens, and which are colour-code characters ("^" or
// 0x03). These are all the line rules look at before they need a line's text.
struct ByteClasses {
  std::uint64_t lineEnds;
  std::uint64_t hyphens;
  std::uint64_t codes;
};

inline constexpr std::size_t kClassBlock = 64;

// Sorts the `size` bytes at `data` into (size + 63) / 64 ByteClasses at
// `classes`, block by block, with the instruction set of `path` (which must
// be supported). Bits past `size` are 0. Reads no byte past `size`.
void SortBytes(ScanPath path, const char* data, std::size_t size, ByteClasses* classes);

}  // namespace lc
