#include "scan/line_state_machine.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "scan/chunk_outcome.h"
#include "scan/colour_codes.h"

namespace lc {

namespace {

constexpr std::string_view kUserMark = "--";
constexpr std::string_view kNameEndMark = " --";
constexpr char kNumberMark = '#';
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
  effect.test = PrefixTest(text);
  if (effect.test == LineTest::None && text == kHangupLine) effect.test = LineTest::Hangup;
}

LineMarks FindMarks(std::string_view line) {
  LineMarks marks{false, false};
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    marks.hyphen = marks.hyphen || c == '-';
    marks.codeInPrefix =
        marks.codeInPrefix || (i < kTestedPrefix && (c == kCaret || c == kControlC));
  }
  return marks;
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

// One line is a chunk that begins in a known state.
bool ScanLine(ScanState& state, std::string_view line) {
  line = line.substr(0, std::min(line.size(), kLogLineLimit));
  ChunkOutcome outcome;
  outcome.BeginKnown(state);
  outcome.Apply(JudgeMarkedLine(line, FindMarks(line)));
  bool counted = false;
  outcome.Replay(state, [&counted](std::string_view) { counted = true; });
  return counted;
}

}  // namespace lc
