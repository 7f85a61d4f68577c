#include "scan/byte_classes.h"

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

ByteClasses SortPlainBlock(const char* bytes, std::size_t count) {
  ByteClasses classes{0, 0, 0};
  for (std::size_t i = 0; i < count; ++i) {
    const char c = bytes[i];
    classes.lineEnds |= static_cast<std::uint64_t>(c == kCarriageReturn) << i;
    classes.hyphens |= static_cast<std::uint64_t>(c == kHyphen) << i;
    classes.codes |= static_cast<std::uint64_t>(c == kCaret || c == kControlC) << i;
  }
  return classes;
}

void SortPlain(const char* data, std::size_t size, ByteClasses* classes) {
  for (std::size_t at = 0; at < size; at += kClassBlock) {
    *classes++ = SortPlainBlock(data + at, size - at < kClassBlock ? size - at : kClassBlock);
  }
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
  ByteClasses classes{0, 0, 0};
  for (unsigned part = 0; part < 4; ++part) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
    classes.lineEnds |= Sse2Bits(_mm_cmpeq_epi8(block, carriageReturns), part);
    classes.hyphens |= Sse2Bits(_mm_cmpeq_epi8(block, hyphens), part);
    classes.codes |= Sse2Bits(
        _mm_or_si128(_mm_cmpeq_epi8(block, carets), _mm_cmpeq_epi8(block, controlCs)), part);
  }
  return classes;
}

__attribute__((target("sse2"))) void SortSse2(const char* data, std::size_t size,
                                              ByteClasses* classes) {
  std::size_t at = 0;
  for (; at + kClassBlock <= size; at += kClassBlock) *classes++ = SortSse2Block(data + at);
  if (at < size) *classes = SortPlainBlock(data + at, size - at);
}

__attribute__((target("avx2,bmi2"))) std::uint64_t Avx2Bits(__m256i lowFound, __m256i highFound) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(lowFound))) |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(highFound)))
             << 32;
}

__attribute__((target("avx2,bmi2"))) ByteClasses SortAvx2Block(const char* bytes) {
  const __m256i carriageReturns = _mm256_set1_epi8(kCarriageReturn);
  const __m256i hyphens = _mm256_set1_epi8(kHyphen);
  const __m256i carets = _mm256_set1_epi8(kCaret);
  const __m256i controlCs = _mm256_set1_epi8(kControlC);
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
  const __m256i lowCodes =
      _mm256_or_si256(_mm256_cmpeq_epi8(low, carets), _mm256_cmpeq_epi8(low, controlCs));
  const __m256i highCodes =
      _mm256_or_si256(_mm256_cmpeq_epi8(high, carets), _mm256_cmpeq_epi8(high, controlCs));
  return {
      Avx2Bits(_mm256_cmpeq_epi8(low, carriageReturns), _mm256_cmpeq_epi8(high, carriageReturns)),
      Avx2Bits(_mm256_cmpeq_epi8(low, hyphens), _mm256_cmpeq_epi8(high, hyphens)),
      Avx2Bits(lowCodes, highCodes)};
}

__attribute__((target("avx2,bmi2"))) void SortAvx2(const char* data, std::size_t size,
                                                   ByteClasses* classes) {
  std::size_t at = 0;
  for (; at + kClassBlock <= size; at += kClassBlock) *classes++ = SortAvx2Block(data + at);
  if (at < size) {
    // The last bytes through a block of their own, padded with 0, which
    // belongs to no class.
    alignas(32) char last[kClassBlock] = {};
    std::memcpy(last, data + at, size - at);
    *classes = SortAvx2Block(last);
  }
}

#endif

}  // namespace

void SortBytes(ScanPath path, const char* data, std::size_t size, ByteClasses* classes) {
  switch (path) {
    case ScanPath::Plain:
      break;
    case ScanPath::Sse2:
#if defined(__x86_64__) || defined(__i386__)
      SortSse2(data, size, classes);
      return;
#else
      break;
#endif
    case ScanPath::Avx2:
#if defined(__x86_64__) || defined(__i386__)
      SortAvx2(data, size, classes);
      return;
#else
      break;
#endif
  }
  SortPlain(data, size, classes);
}

}  // namespace lc
