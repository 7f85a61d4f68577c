// The kernel built for AVX2 (with POPCNT): 32 bytes a comparison, and the
// bytes kept moved together eight at a time by a byte shuffle from a table,
// which every processor with AVX2 runs fast.

#include <immintrin.h>

#include "scan/kernels/kernel_list.h"
#include "scan/kernels/line_walk.h"

namespace lc::kernels {

namespace {

std::uint64_t Avx2Bits(__m256i low, __m256i high) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(low))) |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

std::uint64_t Avx2Equal(__m256i low, __m256i high, char c) {
  const __m256i pattern = _mm256_set1_epi8(c);
  return Avx2Bits(_mm256_cmpeq_epi8(low, pattern), _mm256_cmpeq_epi8(high, pattern));
}

struct Avx2Marks {
  static BlockMarks Mark(const char* bytes) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
    // The two code characters are joined before their bits are gathered:
    // the gathering, not the comparison, is what the marking waits on.
    const __m256i carets = _mm256_set1_epi8(kCaret);
    const __m256i controlCs = _mm256_set1_epi8(kControlC);
    const std::uint64_t codes = Avx2Bits(
        _mm256_or_si256(_mm256_cmpeq_epi8(low, carets), _mm256_cmpeq_epi8(low, controlCs)),
        _mm256_or_si256(_mm256_cmpeq_epi8(high, carets), _mm256_cmpeq_epi8(high, controlCs)));
    return BlockMarks{Avx2Equal(low, high, kLineEnd), Avx2Equal(low, high, kHyphen), codes};
  }
  static std::size_t Count(std::uint64_t bits) {
    return static_cast<std::size_t>(_mm_popcnt_u64(bits));
  }
};

// For each pattern of eight kept bits: the shuffle that moves the kept
// bytes of eight to the front in their order.
struct ShuffleTable {
  std::uint64_t rows[256];
  constexpr std::uint64_t operator[](unsigned kept) const { return rows[kept]; }
};

constexpr ShuffleTable MakeShuffleTable() {
  ShuffleTable table{};
  for (unsigned kept = 0; kept < 256; ++kept) {
    std::uint64_t shuffle = 0;
    unsigned count = 0;
    for (unsigned byte = 0; byte < 8; ++byte) {
      if (((kept >> byte) & 1u) == 0) continue;
      shuffle |= static_cast<std::uint64_t>(byte) << (8 * count);
      ++count;
    }
    table.rows[kept] = shuffle;
  }
  return table;
}

constexpr ShuffleTable kShuffles = MakeShuffleTable();

struct Avx2Set : Avx2Marks {
  static std::size_t Compact(const char* bytes, std::uint64_t keep, char* out) {
    if (keep == ~std::uint64_t{0}) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32)));
      return kBlockBytes;
    }
    std::size_t written = 0;
    for (unsigned part = 0; part < 8; ++part) {
      const unsigned eight = static_cast<unsigned>(keep >> (8 * part)) & 0xFFu;
      const __m128i source = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + 8 * part));
      const __m128i shuffle = _mm_cvtsi64_si128(static_cast<long long>(kShuffles[eight]));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + written),
                       _mm_shuffle_epi8(source, shuffle));
      written += static_cast<std::size_t>(_mm_popcnt_u32(eight));
    }
    return written;
  }
};

}  // namespace

std::size_t FindLinesAvx2(const char* chunk, std::size_t size, char* stripped, LineSpan* lines) {
  return FindLinesWith<Avx2Set>(chunk, size, stripped, lines);
}

}  // namespace lc::kernels
