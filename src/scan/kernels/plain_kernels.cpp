// The kernel for every processor: eight bytes at a time in a 64-bit word.

#include "scan/kernels/kernel_list.h"
#include "scan/kernels/line_walk.h"

namespace lc::kernels {

namespace {

constexpr std::uint64_t kLowSevenBits = 0x7F7F7F7F7F7F7F7Full;

constexpr std::uint64_t Broadcast(char c) {
  return 0x0101010101010101ull * static_cast<unsigned char>(c);
}

// Of a word read on a little-endian processor, 0x80 in each byte equal to
// that of `pattern`, exactly (no carry from one byte reaches the next).
std::uint64_t EqualBytes(std::uint64_t word, std::uint64_t pattern) {
  const std::uint64_t differ = word ^ pattern;
  return ~(((differ & kLowSevenBits) + kLowSevenBits) | differ) & ~kLowSevenBits;
}

// The eight 0x80 bits gathered into the low byte by one multiplication (no
// two of the partial products meet).
std::uint64_t GatherBytes(std::uint64_t highBits) {
  return ((highBits >> 7) * 0x0102040810204080ull) >> 56;
}

bool LittleEndian() {
  const std::uint16_t probe = 1;
  unsigned char first;
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

struct PlainSet : PlainCompact {
  static BlockMarks Mark(const char* bytes) {
    BlockMarks marks{0, 0, 0};
    if (!LittleEndian()) {
      for (std::size_t i = 0; i < kBlockBytes; ++i) {
        const char c = bytes[i];
        marks.lineEnds |= static_cast<std::uint64_t>(c == kLineEnd) << i;
        marks.hyphens |= static_cast<std::uint64_t>(c == kHyphen) << i;
        marks.codes |= static_cast<std::uint64_t>(c == kCaret || c == kControlC) << i;
      }
      return marks;
    }
    for (std::size_t at = 0; at < kBlockBytes; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes + at, 8);
      marks.lineEnds |= GatherBytes(EqualBytes(word, Broadcast(kLineEnd))) << at;
      marks.hyphens |= GatherBytes(EqualBytes(word, Broadcast(kHyphen))) << at;
      marks.codes |=
          GatherBytes(EqualBytes(word, Broadcast(kCaret)) | EqualBytes(word, Broadcast(kControlC)))
          << at;
    }
    return marks;
  }
};

}  // namespace

std::size_t FindLinesPlain(const char* chunk, std::size_t size, char* stripped, LineSpan* lines) {
  return FindLinesWith<PlainSet>(chunk, size, stripped, lines);
}

}  // namespace lc::kernels
