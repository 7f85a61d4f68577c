// The kernel built for AVX-512 with its byte operations and byte compression
// (BW and VBMI2) and POPCNT: a block is one register, each comparison gives
// its 64 bits at once, and the bytes kept are moved together by one
// compression.

#include <immintrin.h>

#include "scan/kernels/kernel_list.h"
#include "scan/kernels/line_walk.h"

namespace lc::kernels {

namespace {

struct Avx512Set {
  static BlockMarks Mark(const char* bytes) {
    const __m512i block = _mm512_loadu_si512(bytes);
    const __mmask64 codes = _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8(kCaret)) |
                            _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8(kControlC));
    return BlockMarks{_mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8(kLineEnd)),
                      _mm512_cmpeq_epi8_mask(block, _mm512_set1_epi8(kHyphen)), codes};
  }
  static std::size_t Count(std::uint64_t bits) {
    return static_cast<std::size_t>(_mm_popcnt_u64(bits));
  }
  // Compressed in a register and stored whole: the form that stores only
  // the kept bytes is far slower on some processors.
  static std::size_t Compact(const char* bytes, std::uint64_t keep, char* out) {
    const __m512i block = _mm512_loadu_si512(bytes);
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, block));
    return Count(keep);
  }
};

}  // namespace

std::size_t FindLinesAvx512(const char* chunk, std::size_t size, char* stripped, LineSpan* lines) {
  return FindLinesWith<Avx512Set>(chunk, size, stripped, lines);
}

}  // namespace lc::kernels
