#include "scan/line_state_machine.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "scan/chunk_outcome.h"
#include "scan/colour_codes.h"

namespace lc {

namespace {

constexpr char kNumberMark = '#';
// What the line tests of steps 3 and 4 can see of a cut line: one character
// more than the longest whole-line text, so that a longer line is not taken
// for one.
constexpr std::size_t kTestedHead = kNewUserLine.size() + 1;
static_assert(kTestedHead > kHangupLine.size() && kTestedHead > kLogoffAt + kLogoffMark.size());

// How far the search for " --" from the line's end may move on from three
// characters that are not it, by the first of them: past all three unless
// it could be the first hyphen of the mark.
constexpr std::array<std::uint8_t, 256> kNameEndShifts = [] {
  std::array<std::uint8_t, 256> shifts{};
  shifts.fill(3);
  shifts[static_cast<unsigned char>(kUserMark[0])] = 1;
  return shifts;
}();

// Where the last " --" whose blank stands at or after `nameStart` begins, or
// npos: three characters looked at together, moved towards the line's start
// by what the first of them allows (a Horspool search from the end).
std::size_t FindNameEnd(std::string_view line, std::size_t nameStart) {
  static_assert(kUserMark.size() == 2 && kUserMark[0] == kUserMark[1]);
  std::size_t end = line.size();  // just past the three characters looked at
  while (end >= nameStart + 3) {
    const char first = line[end - 3];
    if (first == ' ' && HasPairAt(line, end - 2, kUserMark)) return end - 3;
    end -= kNameEndShifts[static_cast<unsigned char>(first)];
  }
  return std::string_view::npos;
}

// A user line after step 2's cut: `line` without its characters from
// `cutAt` up to `cutEnd`.
struct CutLine {
  std::string_view line;
  std::size_t cutAt;
  std::size_t cutEnd;

  // Copies up to `out.size()` characters of the cut line from `from` on into
  // `out`; returns how many there were. Where the line holds as many from
  // `from` on, they are copied whatever the cut, in a copy of a size known
  // here, and then the part after the cut over what followed.
  template <std::size_t count>
  std::size_t CopyOut(std::size_t from, std::array<char, count>& out) const {
    std::size_t copied = 0;
    if (from < cutAt) {
      copied = std::min(count, cutAt - from);
      if (line.size() - from >= count) {
        std::memcpy(out.data(), line.data() + from, count);
      } else {
        std::memcpy(out.data(), line.data() + from, copied);
      }
      from = cutAt;
    }
    const std::size_t at = cutEnd + (from - cutAt);
    if (copied < count && at < line.size()) {
      const std::size_t more = std::min(count - copied, line.size() - at);
      std::memcpy(out.data() + copied, line.data() + at, more);
      copied += more;
    }
    return copied;
  }
};

}  // namespace

LineEffect JudgeUserLine(std::string_view line, std::size_t mark) {
  LineEffect effect;
  effect.userLine = true;
  const std::size_t nameStart = mark + kUserMark.size() + 1;
  const void* const number = std::memchr(line.data(), kNumberMark, line.size());
  if (number != nullptr) {
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(number) - line.data());
    const CutLine cut{line, at, std::min(line.size(), at + kNumberCut)};
    effect.nameLength = static_cast<std::uint8_t>(cut.CopyOut(nameStart, effect.name));
    std::array<char, kTestedHead> head;
    JudgeTests(std::string_view(head.data(), cut.CopyOut(0, head)), effect);
    return effect;
  }
  // The BBS writes "<call> -- <name> -- Today <n>": cutting at the last
  // " --" keeps a name that itself holds " --" whole, and cutting from its
  // "--" keeps the blank before it, as the "#" cut does, so that a caller
  // counts under one name in either style of line.
  const std::size_t nameEnd = FindNameEnd(line, nameStart);
  const CutLine cut{line, nameEnd == std::string_view::npos ? line.size() : nameEnd + 1,
                    line.size()};
  effect.nameLength = static_cast<std::uint8_t>(cut.CopyOut(nameStart, effect.name));
  JudgeTests(line.substr(0, cut.cutAt), effect);
  return effect;
}

// One line is a chunk that begins in a known state.
bool ScanLine(ScanState& state, std::string_view line) {
  const std::string stripped =
      StripColourCodes(line.substr(0, std::min(line.size(), kLogLineLimit)));
  ChunkOutcome outcome;
  outcome.BeginKnown(state);
  JudgeLine(stripped, true, [&outcome](const LineEffect& effect) { outcome.Apply(effect); });
  bool counted = false;
  outcome.Replay(state, [&counted](std::string_view) { counted = true; });
  return counted;
}

}  // namespace lc
