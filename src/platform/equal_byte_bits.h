#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lc {

// A mask of the 64 bytes at `bytes` (all of which may be read) that equal
// `value`: bit i is set when bytes[i] is `value`. Sixteen bytes are compared
// at a time where the processor has SSE2, as every x86-64 processor has.
inline std::uint64_t EqualByteBits(const std::uint8_t* bytes, std::uint8_t value) {
  std::uint64_t bits = 0;
#if defined(__SSE2__)
  const __m128i values = _mm_set1_epi8(static_cast<char>(value));
  for (std::size_t part = 0; part < 4; ++part) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
    const auto found = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, values)));
    bits |= static_cast<std::uint64_t>(found) << (16 * part);
  }
#else
  for (std::size_t i = 0; i < 64; ++i) bits |= static_cast<std::uint64_t>(bytes[i] == value) << i;
#endif
  return bits;
}

}  // namespace lc
