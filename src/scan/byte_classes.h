#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/scan_path.h"

namespace lc {

// Of 64 bytes of a log, one bit a byte (bit i for byte i): which are line
// ends (CR), hyphens and colour-code characters ("^" or 0x03), and which are
// kept once the colour codes are removed. These are all the line rules look
// at before they need a line's text, or, for a line with a hyphen, its
// MarkClasses.
struct ByteClasses {
  std::uint64_t lineEnds;
  std::uint64_t hyphens;
  std::uint64_t codes;
  // Removing the codes walks the bytes from the buffer's start, as for one
  // line: a line end is no code character, so the walk begins afresh on
  // every line, and the bits of a line are those of the line alone.
  std::uint64_t kept;
};

inline constexpr std::size_t kClassBlock = 64;

// The low `count` bits, count <= 64: the bits of a block's first bytes.
constexpr std::uint64_t LowBits(std::size_t count) {
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

// Of up to 64 bytes of a line, one bit a byte: which are blanks and which "#".
struct MarkClasses {
  std::uint64_t blanks;
  std::uint64_t numbers;
};

// Sorts the `size` bytes at `data` into (size + 63) / 64 ByteClasses at
// `classes`, block by block, with the instruction set of `path` (which must
// be supported). Bits past `size` are 0. Reads no byte past `size`.
void SortBytes(ScanPath path, const char* data, std::size_t size, ByteClasses* classes);

// The same for blocks [first, end) only, into classes[first] to
// classes[end - 1], for a sort that goes on a few blocks at a time: `carry`
// (0 at the buffer's start) carries the kept bits from the blocks before
// `first`, as sorted by the call before, to the next call.
void SortBlocks(ScanPath path, const char* data, std::size_t size, std::size_t first,
                std::size_t end, ByteClasses* classes, std::uint64_t& carry);

// The MarkClasses of the `count` (at most 64) bytes at `bytes`, with the
// instruction set of `path`, reading the 64 bytes from `bytes` on when
// `readable` (at least `count`) says they are there. Bits past `count` are 0.
MarkClasses SortMarks(ScanPath path, const char* bytes, std::size_t count, std::size_t readable);

}  // namespace lc
