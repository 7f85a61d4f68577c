// The kernel built for SSE2: 16 bytes a comparison; the bytes kept are
// moved together as by the plain kernel.

#include <emmintrin.h>

#include "scan/kernels/kernel_list.h"
#include "scan/kernels/line_walk.h"

namespace lc::kernels {

namespace {

// The mask has bit i set for byte i of the 16 and moves up by 16 * part; it is widened to 64 bits
// first, since part 3 shifts by 48. A match at byte 5 of part 2 sets bit 37.
std::uint64_t Bits(__m128i found, unsigned part) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(found))) << (16 * part);
}

struct Sse2Set : PlainCompact {
  static BlockMarks Mark(const char* bytes) {
    const __m128i lineEnds = _mm_set1_epi8(kLineEnd);
    const __m128i hyphens = _mm_set1_epi8(kHyphen);
    const __m128i carets = _mm_set1_epi8(kCaret);
    const __m128i controlCs = _mm_set1_epi8(kControlC);
    BlockMarks marks{0, 0, 0};
    for (unsigned part = 0; part < 4; ++part) {
      // The load takes any alignment, but all 64 bytes from `bytes` on must be readable.
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
      marks.lineEnds |= Bits(_mm_cmpeq_epi8(chunk, lineEnds), part);
      marks.hyphens |= Bits(_mm_cmpeq_epi8(chunk, hyphens), part);
      // Either byte begins a colour code, so both share one mask.
      marks.codes |=
          Bits(_mm_or_si128(_mm_cmpeq_epi8(chunk, carets), _mm_cmpeq_epi8(chunk, controlCs)), part);
    }
    return marks;
  }
};

}  // namespace

std::size_t FindLinesSse2(const char* chunk, std::size_t size, char* stripped, LineSpan* lines) {
  return FindLinesWith<Sse2Set>(chunk, size, stripped, lines);
}

}  // namespace lc::kernels
