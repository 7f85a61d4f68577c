#include "scan/colour_codes.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lc {

namespace {

constexpr char kControlC = '\x03';
constexpr char kCaret = '^';

bool IsCodeCharacter(char c) {
  return c == kCaret || c == kControlC;
}

// The walk one character at a time from text[i], with `written` bytes
// already in `out`, until `limit` bytes are written.
std::size_t StripFrom(std::string_view text, std::size_t i, char* out, std::size_t written,
                      std::size_t limit) {
  for (; i < text.size() && written < limit; ++i) {
    const char c = text[i];
    if (IsCodeCharacter(c)) {
      ++i;  // the code's second character goes with it, whatever it is
      continue;
    }
    out[written++] = c;
  }
  return written;
}

// The same to the text's end without a branch on the bytes: each byte is
// stored and kept unless it is a code character or follows one.
std::size_t StripToEnd(std::string_view text, std::size_t i, char* out, std::size_t written) {
  bool dropNext = false;
  for (; i < text.size(); ++i) {
    const bool code = IsCodeCharacter(text[i]);
    out[written] = text[i];
    written += static_cast<std::size_t>(!dropNext && !code);
    dropNext = !dropNext && code;
  }
  return written;
}

}  // namespace

// 16 bytes at a time while 16 remain. A block is stored whole at the write
// position, so the bytes before its first code character land where they
// belong and the rest is overwritten by what follows; the walk then goes on
// past the code. As nothing written outruns what was read, every store stays
// within the text's size. The tail after the last whole block is done from
// the code bits of the text's last 16 bytes.
std::size_t StripColourCodesInto(std::string_view text, char* out, std::size_t limit) {
  std::size_t i = 0;
  std::size_t written = 0;
#if defined(__SSE2__)
  const __m128i carets = _mm_set1_epi8(kCaret);
  const __m128i controlCs = _mm_set1_epi8(kControlC);
  while (written < limit && i + 16 <= text.size()) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const auto codes = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(block, carets), _mm_cmpeq_epi8(block, controlCs))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + written), block);
    if (codes == 0) {
      i += 16;
      written += 16;
      continue;
    }
    const auto kept = static_cast<std::size_t>(std::countr_zero(codes));
    written += kept;
    i += kept + 2;  // the code character and the one after it
  }
  if (written < limit && i < text.size() && text.size() >= 16) {
    // The tail of fewer than 16 bytes, from the text's last 16: its code
    // bits give the bytes dropped, and the kept ones are stored one by one
    // without a walk from byte to byte.
    const std::size_t base = text.size() - 16;
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + base));
    const auto inTail = static_cast<unsigned>((1u << (text.size() - i)) - 1);
    const unsigned codes =
        (static_cast<unsigned>(_mm_movemask_epi8(
             _mm_or_si128(_mm_cmpeq_epi8(block, carets), _mm_cmpeq_epi8(block, controlCs)))) >>
         (i - base)) &
        inTail;
    unsigned dropped = 0;
    for (unsigned left = codes; left != 0; left &= ~dropped) {
      dropped |= 3u << std::countr_zero(left);
    }
    const char* tail = text.data() + i;
    for (unsigned kept = ~dropped & inTail; kept != 0; kept &= kept - 1) {
      out[written++] = tail[std::countr_zero(kept)];
    }
    return std::min(written, limit);
  }
#endif
  written = limit >= text.size() ? StripToEnd(text, i, out, written)
                                 : StripFrom(text, i, out, written, limit);
  return std::min(written, limit);
}

std::string StripColourCodes(std::string_view text) {
  std::string result(text.size(), '\0');
  result.resize(StripColourCodesInto(text, result.data()));
  return result;
}

}  // namespace lc
