#include "scan/line_state_machine.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "scan/chunk_outcome.h"
#include "scan/colour_codes.h"

namespace lc {

namespace {

constexpr std::string_view kNameEndMark = " --";
constexpr char kNumberMark = '#';

// Step 2 on a user line whose mark stands at `mark`: the name goes into
// `effect`; returns the line after the cut, in `cut` when anything is cut.
std::string_view TakeUserLine(LineEffect& effect, std::string_view line, std::size_t mark,
                              std::array<char, kLogLineLimit>& cut) {
  const std::size_t nameStart = mark + kUserMark.size() + 1;
  std::string_view text = line;
  const std::size_t number = line.find(kNumberMark);
  if (number != std::string_view::npos) {
    const std::size_t cutEnd = std::min(line.size(), number + kNumberCut);
    std::memcpy(cut.data(), line.data(), number);
    std::memcpy(cut.data() + number, line.data() + cutEnd, line.size() - cutEnd);
    text = std::string_view(cut.data(), line.size() - (cutEnd - number));
  } else {
    // The BBS writes "<call> -- <name> -- Today <n>": cutting at the last
    // " --" keeps a name that itself holds " --" whole, and cutting from its
    // "--" keeps the blank before it, as the "#" cut does, so that a caller
    // counts under one name in either style of line.
    const std::size_t nameEnd = line.rfind(kNameEndMark);
    if (nameEnd != std::string_view::npos && nameEnd >= nameStart)
      text = line.substr(0, nameEnd + 1);
  }
  effect.userLine = true;
  if (nameStart < text.size()) {
    effect.nameLength =
        static_cast<std::uint8_t>(std::min(kUserNameLimit, text.size() - nameStart));
    std::memcpy(effect.name.data(), text.data() + nameStart, effect.nameLength);
  }
  return text;
}

bool HasAt(std::string_view text, std::size_t at, std::string_view mark) {
  return text.size() >= at + mark.size() && text.substr(at, mark.size()) == mark;
}

}  // namespace

LineEffect JudgeLine(std::string_view line, bool mayHoldHyphen) {
  LineEffect effect;
  std::array<char, kLogLineLimit> cut;
  std::string_view text = line;
  const std::size_t mark = mayHoldHyphen ? line.find(kUserMark) : std::string_view::npos;
  if (mark != std::string_view::npos && mark + kUserMark.size() < line.size() &&
      line[mark + kUserMark.size()] == ' ') {
    text = TakeUserLine(effect, line, mark, cut);
  }
  effect.newUserLine = text == kNewUserLine;
  if (HasAt(text, kLogonAt, kLogonMark)) {
    effect.test = LineTest::Logon;
  } else if (HasAt(text, kLogoffAt, kLogoffMark)) {
    effect.test = LineTest::Logoff;
  } else if (text == kHangupLine) {
    effect.test = LineTest::Hangup;
  }
  return effect;
}

// One line is a chunk that begins in a known state.
bool ScanLine(ScanState& state, std::string_view line) {
  const std::string stripped =
      StripColourCodes(line.substr(0, std::min(line.size(), kLogLineLimit)));
  ChunkOutcome outcome;
  outcome.BeginKnown(state);
  outcome.Apply(JudgeLine(stripped));
  bool counted = false;
  outcome.Replay(state, [&counted](std::string_view) { counted = true; });
  return counted;
}

}  // namespace lc
