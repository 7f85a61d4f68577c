#include "scan/line_state_machine.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "scan/colour_codes.h"

namespace lc {

namespace {

constexpr std::string_view kNewUserLine = " *** NewUser ***";
constexpr std::string_view kHangupLine = "-= Hung Up =-";
constexpr std::string_view kUserMark = "--";
constexpr std::string_view kNameEndMark = " --";
constexpr char kNumberMark = '#';
constexpr std::size_t kNumberCut = 15;
constexpr char kCaret = '^';
constexpr char kControlC = '\x03';

// The user-line step on the stripped line in `text` of `length` bytes. May
// shorten the line (the cut); returns its new length.
std::size_t TakeUserLine(LineEffect& effect, char* text, std::size_t length) {
  const std::string_view line(text, length);
  const std::size_t mark = line.find(kUserMark);
  if (mark == std::string_view::npos) return length;
  const std::size_t nameStart = mark + kUserMark.size() + 1;
  if (nameStart > length || line[mark + kUserMark.size()] != ' ') return length;

  const std::size_t number = line.find(kNumberMark);
  if (number != std::string_view::npos) {
    const std::size_t cutEnd = std::min(length, number + kNumberCut);
    std::memmove(text + number, text + cutEnd, length - cutEnd);
    length -= cutEnd - number;
  } else {
    // The BBS writes "<call> -- <name> -- Today <n>": cutting at the last
    // " --" keeps a name that itself holds " --" whole, and cutting from its
    // "--" keeps the blank before it, as the "#" cut does, so that a caller
    // counts under one name in either style of line.
    const std::size_t nameEnd = line.rfind(kNameEndMark);
    if (nameEnd != std::string_view::npos && nameEnd >= nameStart) length = nameEnd + 1;
  }

  effect.userLine = true;
  if (nameStart < length) {
    effect.nameLength = static_cast<std::uint8_t>(std::min(kUserNameLimit, length - nameStart));
    std::memcpy(effect.name.data(), text + nameStart, effect.nameLength);
  }
  return length;
}

// Steps 3 and 4 on the line after step 2.
void TakeTests(LineEffect& effect, std::string_view text) {
  effect.newUserLine = text == kNewUserLine;
  if (text.size() >= 5 && text[3] == 'o' && text[4] == 'n') {
    effect.test = LineTest::Logon;
  } else if (text.size() >= 6 && text[4] == 'f' && text[5] == 'f') {
    effect.test = LineTest::Logoff;
  } else if (text == kHangupLine) {
    effect.test = LineTest::Hangup;
  }
}

LineMarks FindMarksOneByOne(std::string_view line) {
  LineMarks marks{false, false};
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    marks.hyphen = marks.hyphen || c == '-';
    marks.codeInPrefix =
        marks.codeInPrefix || (i < kTestedPrefix && (c == kCaret || c == kControlC));
  }
  return marks;
}

#if defined(__SSE2__)
// Bit i of the result tells whether byte i of `block` is a code character.
unsigned CodeBits(__m128i block) {
  const __m128i codes = _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(kCaret)),
                                     _mm_cmpeq_epi8(block, _mm_set1_epi8(kControlC)));
  return static_cast<unsigned>(_mm_movemask_epi8(codes));
}

bool HoldsHyphen(__m128i block) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('-'))) != 0;
}
#endif

LineMarks FindMarks(std::string_view line) {
#if defined(__SSE2__)
  constexpr unsigned kPrefixBits = (1u << kTestedPrefix) - 1;
  const char* bytes = line.data();
  const std::size_t size = line.size();
  if (size >= 16) {
    // 16 bytes at a time; the last block may overlap the one before it.
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    __m128i hyphens = _mm_cmpeq_epi8(first, _mm_set1_epi8('-'));
    for (std::size_t at = 16; at < size; at += 16) {
      const __m128i block =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + std::min(at, size - 16)));
      hyphens = _mm_or_si128(hyphens, _mm_cmpeq_epi8(block, _mm_set1_epi8('-')));
    }
    return {_mm_movemask_epi8(hyphens) != 0, (CodeBits(first) & kPrefixBits) != 0};
  }
  if (size >= 8) {
    // The first eight bytes and the last eight, which may overlap.
    const __m128i block =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + size - 8)));
    return {HoldsHyphen(block), (CodeBits(block) & kPrefixBits) != 0};
  }
#endif
  return FindMarksOneByOne(line);
}

}  // namespace

LineEffect JudgeMarkedLine(std::string_view line, LineMarks marks) {
  LineEffect effect;
  std::array<char, kLogLineLimit> buffer;

  // Removing colour codes adds no byte. So a line without "-" is neither a
  // user line nor the hang-up line, and of such a line the tests need only
  // the first six characters, unless they begin the new-user line. When no
  // code character lies among its first six bytes, they are those characters.
  if (!marks.hyphen) {
    std::string_view tested = line.substr(0, std::min(line.size(), kTestedPrefix));
    if (marks.codeInPrefix) {
      tested =
          std::string_view(buffer.data(), StripColourCodesInto(line, buffer.data(), kTestedPrefix));
    }
    if (!tested.empty() && tested[0] == kNewUserLine[0] &&
        tested == kNewUserLine.substr(0, kTestedPrefix)) {
      tested = std::string_view(buffer.data(), StripColourCodesInto(line, buffer.data()));
    }
    TakeTests(effect, tested);
    return effect;
  }

  std::size_t length = StripColourCodesInto(line, buffer.data());
  length = TakeUserLine(effect, buffer.data(), length);
  TakeTests(effect, std::string_view(buffer.data(), length));
  return effect;
}

LineEffect JudgeLine(std::string_view line) {
  line = line.substr(0, std::min(line.size(), kLogLineLimit));
  return JudgeMarkedLine(line, FindMarks(line));
}

bool ApplyEffect(ScanState& state, const LineEffect& effect) {
  if (effect.userLine) {
    state.currentUser.assign(effect.Name());
    state.newUserFlag = false;
  }
  if (effect.newUserLine) state.newUserFlag = true;
  switch (effect.test) {
    case LineTest::None:
      return false;
    case LineTest::Logon:
      state.userOnline = true;
      return false;
    case LineTest::Logoff:
      state.userOnline = false;
      state.newUserFlag = false;
      return false;
    case LineTest::Hangup:
      return state.userOnline && !state.newUserFlag;
  }
  return false;
}

bool ScanLine(ScanState& state, std::string_view line) {
  return ApplyEffect(state, JudgeLine(line));
}

}  // namespace lc
