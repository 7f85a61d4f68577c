#include "scan/byte_classes.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace lc {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kHyphen = '-';
constexpr char kCaret = '^';
constexpr char kControlC = '\x03';
constexpr char kBlank = ' ';
constexpr char kNumberSign = '#';

// The bytes a code drops, from its code bits and `carry` (1 when the byte
// before the block began a code, so that the block's first byte goes with
// it), which it leaves set for the next block. A run of code characters
// drops itself and, when its length is odd, the byte after it: the
// subtraction below finds, for each run, whether it started at an even or an
// odd place, without a walk from bit to bit.
std::uint64_t DroppedBits(std::uint64_t codes, std::uint64_t& carry) {
  constexpr std::uint64_t kOddBits = 0xAAAAAAAAAAAAAAAAull;
  const std::uint64_t starts = codes & ~carry;
  const std::uint64_t pairs = (((starts << 1) | kOddBits) - starts) ^ kOddBits;
  const std::uint64_t second = pairs ^ (codes | carry);
  const std::uint64_t first = pairs & codes;
  carry = first >> 63;
  return first | second;
}

// The kept bits of a sorted block of `count` bytes.
void Keep(ByteClasses& classes, std::size_t count, std::uint64_t& carry) {
  classes.kept = ~DroppedBits(classes.codes, carry) & LowBits(count);
}

ByteClasses SortPlainBytes(const char* bytes, std::size_t count) {
  ByteClasses classes{0, 0, 0, 0};
  for (std::size_t i = 0; i < count; ++i) {
    const char c = bytes[i];
    classes.lineEnds |= static_cast<std::uint64_t>(c == kCarriageReturn) << i;
    classes.hyphens |= static_cast<std::uint64_t>(c == kHyphen) << i;
    classes.codes |= static_cast<std::uint64_t>(c == kCaret || c == kControlC) << i;
  }
  return classes;
}

// Eight bytes at a time in a 64-bit word (on a little-endian processor):
// 0x80 in each byte equal to that of `pattern`, exactly, then those eight
// bits gathered into the low byte by one multiplication (no two of the
// partial products meet).
constexpr std::uint64_t kLowSevenBits = 0x7F7F7F7F7F7F7F7Full;

std::uint64_t EqualBytes(std::uint64_t word, std::uint64_t pattern) {
  const std::uint64_t differ = word ^ pattern;
  return ~(((differ & kLowSevenBits) + kLowSevenBits) | differ) & ~kLowSevenBits;
}

std::uint64_t GatherBytes(std::uint64_t highBits) {
  return ((highBits >> 7) * 0x0102040810204080ull) >> 56;
}

constexpr std::uint64_t Broadcast(char c) {
  return 0x0101010101010101ull * static_cast<unsigned char>(c);
}

ByteClasses SortPlainBlock(const char* bytes, std::size_t count) {
  if constexpr (std::endian::native != std::endian::little) {
    return SortPlainBytes(bytes, count);
  } else {
    ByteClasses classes{0, 0, 0, 0};
    std::size_t at = 0;
    for (; at + 8 <= count; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes + at, 8);
      classes.lineEnds |= GatherBytes(EqualBytes(word, Broadcast(kCarriageReturn))) << at;
      classes.hyphens |= GatherBytes(EqualBytes(word, Broadcast(kHyphen))) << at;
      classes.codes |=
          GatherBytes(EqualBytes(word, Broadcast(kCaret)) | EqualBytes(word, Broadcast(kControlC)))
          << at;
    }
    if (at < count) {
      const ByteClasses tail = SortPlainBytes(bytes + at, count - at);
      classes.lineEnds |= tail.lineEnds << at;
      classes.hyphens |= tail.hyphens << at;
      classes.codes |= tail.codes << at;
    }
    return classes;
  }
}

MarkClasses SortPlainMarks(const char* bytes, std::size_t count) {
  MarkClasses marks{0, 0};
  std::size_t at = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; at + 8 <= count; at += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes + at, 8);
      marks.blanks |= GatherBytes(EqualBytes(word, Broadcast(kBlank))) << at;
      marks.numbers |= GatherBytes(EqualBytes(word, Broadcast(kNumberSign))) << at;
    }
  }
  for (; at < count; ++at) {
    marks.blanks |= static_cast<std::uint64_t>(bytes[at] == kBlank) << at;
    marks.numbers |= static_cast<std::uint64_t>(bytes[at] == kNumberSign) << at;
  }
  return marks;
}

// Blocks [first, end) of the buffer, whole ones through `Block` and a short
// last one through the plain sort.
template <ByteClasses (*Block)(const char*)>
void SortRange(const char* data, std::size_t size, std::size_t first, std::size_t end,
               ByteClasses* classes, std::uint64_t& carry) {
  // The carry in a local, which the stores of the classes cannot change.
  std::uint64_t next = carry;
  const std::size_t whole = std::min(end, size / kClassBlock);
  std::size_t block = first;
  for (; block < whole; ++block) {
    ByteClasses sorted = Block(data + block * kClassBlock);
    Keep(sorted, kClassBlock, next);
    classes[block] = sorted;
  }
  for (; block < end; ++block) {
    const std::size_t at = block * kClassBlock;
    classes[block] = SortPlainBlock(data + at, size - at);
    Keep(classes[block], size - at, next);
  }
  carry = next;
}

ByteClasses SortWholePlainBlock(const char* bytes) {
  return SortPlainBlock(bytes, kClassBlock);
}

#if defined(__x86_64__) || defined(__i386__)

__attribute__((target("sse2"))) std::uint64_t Sse2Bits(__m128i found, unsigned part) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(found))) << (16 * part);
}

__attribute__((target("sse2"))) ByteClasses SortSse2Block(const char* bytes) {
  const __m128i carriageReturns = _mm_set1_epi8(kCarriageReturn);
  const __m128i hyphens = _mm_set1_epi8(kHyphen);
  const __m128i carets = _mm_set1_epi8(kCaret);
  const __m128i controlCs = _mm_set1_epi8(kControlC);
  ByteClasses classes{0, 0, 0, 0};
  for (unsigned part = 0; part < 4; ++part) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
    classes.lineEnds |= Sse2Bits(_mm_cmpeq_epi8(block, carriageReturns), part);
    classes.hyphens |= Sse2Bits(_mm_cmpeq_epi8(block, hyphens), part);
    classes.codes |= Sse2Bits(
        _mm_or_si128(_mm_cmpeq_epi8(block, carets), _mm_cmpeq_epi8(block, controlCs)), part);
  }
  return classes;
}

__attribute__((target("avx2,bmi2"))) std::uint64_t Avx2Bits(__m256i lowFound, __m256i highFound) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(lowFound))) |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(highFound)))
             << 32;
}

__attribute__((target("avx2,bmi2"))) std::uint64_t Avx2Equal(__m256i low, __m256i high, char c) {
  const __m256i pattern = _mm256_set1_epi8(c);
  return Avx2Bits(_mm256_cmpeq_epi8(low, pattern), _mm256_cmpeq_epi8(high, pattern));
}

__attribute__((target("avx2,bmi2"))) ByteClasses SortAvx2Block(const char* bytes) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
  // The two code characters are joined before their bits are gathered: the
  // gathering, not the comparison, is what the sort waits on.
  const __m256i carets = _mm256_set1_epi8(kCaret);
  const __m256i controlCs = _mm256_set1_epi8(kControlC);
  const std::uint64_t codes = Avx2Bits(
      _mm256_or_si256(_mm256_cmpeq_epi8(low, carets), _mm256_cmpeq_epi8(low, controlCs)),
      _mm256_or_si256(_mm256_cmpeq_epi8(high, carets), _mm256_cmpeq_epi8(high, controlCs)));
  return {Avx2Equal(low, high, kCarriageReturn), Avx2Equal(low, high, kHyphen), codes, 0};
}

__attribute__((target("sse2"))) MarkClasses SortSse2Marks(const char* bytes) {
  const __m128i blanks = _mm_set1_epi8(kBlank);
  const __m128i numbers = _mm_set1_epi8(kNumberSign);
  MarkClasses marks{0, 0};
  for (unsigned part = 0; part < 4; ++part) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
    marks.blanks |= Sse2Bits(_mm_cmpeq_epi8(block, blanks), part);
    marks.numbers |= Sse2Bits(_mm_cmpeq_epi8(block, numbers), part);
  }
  return marks;
}

__attribute__((target("avx2,bmi2"))) MarkClasses SortAvx2Marks(const char* bytes) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
  return {Avx2Equal(low, high, kBlank), Avx2Equal(low, high, kNumberSign)};
}

// The whole sort built for each instruction set, so that the block sort is
// inlined into it.
__attribute__((target("sse2"), flatten)) void SortSse2(const char* data, std::size_t size,
                                                       std::size_t first, std::size_t end,
                                                       ByteClasses* classes, std::uint64_t& carry) {
  SortRange<SortSse2Block>(data, size, first, end, classes, carry);
}

__attribute__((target("avx2,bmi2"), flatten)) void SortAvx2(const char* data, std::size_t size,
                                                            std::size_t first, std::size_t end,
                                                            ByteClasses* classes,
                                                            std::uint64_t& carry) {
  SortRange<SortAvx2Block>(data, size, first, end, classes, carry);
}

#endif

}  // namespace

void SortBlocks(ScanPath path, const char* data, std::size_t size, std::size_t first,
                std::size_t end, ByteClasses* classes, std::uint64_t& carry) {
  switch (path) {
    case ScanPath::Plain:
      break;
    case ScanPath::Sse2:
#if defined(__x86_64__) || defined(__i386__)
      SortSse2(data, size, first, end, classes, carry);
      return;
#else
      break;
#endif
    case ScanPath::Avx2:
#if defined(__x86_64__) || defined(__i386__)
      SortAvx2(data, size, first, end, classes, carry);
      return;
#else
      break;
#endif
  }
  SortRange<SortWholePlainBlock>(data, size, first, end, classes, carry);
}

MarkClasses SortMarks(ScanPath path, const char* bytes, std::size_t count, std::size_t readable) {
  MarkClasses marks{0, 0};
  if (readable < kClassBlock || path == ScanPath::Plain) {
    marks = SortPlainMarks(bytes, count);
  } else {
#if defined(__x86_64__) || defined(__i386__)
    marks = path == ScanPath::Avx2 ? SortAvx2Marks(bytes) : SortSse2Marks(bytes);
#else
    marks = SortPlainMarks(bytes, count);
#endif
  }
  return {marks.blanks & LowBits(count), marks.numbers & LowBits(count)};
}

void SortBytes(ScanPath path, const char* data, std::size_t size, ByteClasses* classes) {
  std::uint64_t carry = 0;
  SortBlocks(path, data, size, 0, (size + kClassBlock - 1) / kClassBlock, classes, carry);
}

}  // namespace lc
