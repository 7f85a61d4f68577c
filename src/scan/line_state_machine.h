#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/few_bytes.h"
#include "scan/line_texts.h"

namespace lc {

// What the scan knows about the call in progress. It begins cleared once per
// run and carries from one log into the next, so a call still open at the
// end of one log goes on in the log read after it.
struct ScanState {
  bool userOnline = false;   // UserOnline: logged on and not yet logged off
  bool newUserFlag = false;  // NewUserFlag: the user on line is a new user
  std::string currentUser;   // CurrentUser: from the latest user line, at most 20 characters
};

// The longest name the scan keeps.
inline constexpr std::size_t kUserNameLimit = 20;

// The texts the line rules look for (line_texts.h).
inline constexpr std::string_view kUserMark = kUserMarkText;
inline constexpr std::string_view kNewUserLine = kNewUserText;
inline constexpr std::string_view kHangupLine = kHangupText;
inline constexpr std::string_view kLogonMark = kLogonText;
inline constexpr std::string_view kLogoffMark = kLogoffText;
// The characters a user line's "#" cut takes out, the "#" first.
inline constexpr std::size_t kNumberCut = 15;

// The line state machine, on one log line (as read, colour codes still in
// it; only its first 255 characters count):
//  1. colour codes are removed;
//  2. a user line (its first "--" followed directly by a space) sets
//     currentUser and clears newUserFlag. When the line holds a "#", the 15
//     characters from the first "#" are cut out first; otherwise everything
//     from the "--" of the last " --" whose blank stands at or after the
//     name's first character is cut, so that blank ends the name as the "#"
//     cut leaves one. The name is then the up to 20 characters from three
//     places after the "--" found before the cut;
//  3. the line " *** NewUser ***" sets newUserFlag;
//  4. the first that applies of: characters 4-5 "on" sets userOnline;
//     characters 5-6 "ff" clears userOnline and newUserFlag; the line
//     "-= Hung Up =-" with a user on line who is not new is a hang-up that
//     counts. Steps 3 and 4 see the line after step 2's cut.
// Returns true for a hang-up that counts: the caller reports it and records
// it under state.currentUser. A hang-up changes no flag.
//
// It is the reference scan, a line at a time: the chunked scan strips the
// codes of many lines at once (LineFinder) and then puts each through the
// same JudgeLine and ChunkOutcome as this does.
bool ScanLine(ScanState& state, std::string_view line);

// Steps 2 to 4 split in two: what a line does, found from the line alone
// (JudgeLine), and that applied to a state (ChunkOutcome). A line's effect
// never depends on the state, so lines can be judged before the state they
// meet is known.
enum class LineTest : std::uint8_t { None, Logon, Logoff, Hangup };

struct LineEffect {
  bool userLine = false;           // step 2 applies: the user becomes `name`, newUserFlag clears
  bool newUserLine = false;        // step 3 applies
  LineTest test = LineTest::None;  // what step 4 found
  std::uint8_t nameLength = 0;
  std::array<char, kUserNameLimit> name{};
};

// Whether `text` holds the two characters of `mark` from `at` on: one
// comparison of both. `mark` has two, as checked in debug builds.
inline bool HasPairAt(std::string_view text, std::size_t at, std::string_view mark) {
  assert(mark.size() == 2);
  if (text.size() < at + 2) return false;
  std::uint16_t pair, wanted;
  std::memcpy(&pair, text.data() + at, 2);
  std::memcpy(&wanted, mark.data(), 2);
  return pair == wanted;
}

// Steps 3 and 4 on `text`, the line after step 2's cut, into `effect`.
inline void JudgeTests(std::string_view text, LineEffect& effect) {
  static_assert(kLogonMark.size() == 2 && kLogoffMark.size() == 2);
  effect.newUserLine = text.size() == kNewUserLine.size() && SameBytes(text.data(), kNewUserLine);
  if (HasPairAt(text, kLogonAt, kLogonMark)) {
    effect.test = LineTest::Logon;
  } else if (HasPairAt(text, kLogoffAt, kLogoffMark)) {
    effect.test = LineTest::Logoff;
  } else if (text.size() == kHangupLine.size() && SameBytes(text.data(), kHangupLine)) {
    effect.test = LineTest::Hangup;
  }
}

// Where the first user mark begins, or npos. A mark takes two places, one
// of them odd, so only the odd places are looked at, each with the places
// beside it.
inline std::size_t FindUserMark(std::string_view line) {
  for (std::size_t at = 1; at < line.size(); at += 2) {
    const char here = line[at];
    if (here == kUserMark[1] && line[at - 1] == kUserMark[0]) return at - 1;
    if (here == kUserMark[0] && at + 1 < line.size() && line[at + 1] == kUserMark[1]) return at;
  }
  return std::string_view::npos;
}

// Step 2 on a user line whose mark begins at `mark`, then steps 3 and 4 on
// the line it leaves: out of line, as the longest of the steps.
LineEffect JudgeUserLine(std::string_view line, std::size_t mark);

// Steps 2 to 4 on `line`: the first 255 characters of a log line at most,
// its colour codes removed (step 1); calls apply(effect) with what the line
// does. `mayHoldHyphen` false tells that the line holds no "-" (so no user
// mark), which the caller may know already. Only a user line is judged out
// of line; the effect of any other never goes through memory, as this is
// built into its caller's loop.
template <class Apply>
[[gnu::always_inline]] inline void JudgeLine(std::string_view line, bool mayHoldHyphen,
                                             Apply&& apply) {
  if (mayHoldHyphen) {
    const std::size_t mark = FindUserMark(line);
    if (mark != std::string_view::npos && mark + kUserMark.size() < line.size() &&
        line[mark + kUserMark.size()] == ' ') {
      apply(JudgeUserLine(line, mark));
      return;
    }
  }
  LineEffect effect;
  JudgeTests(line, effect);
  apply(effect);
}

}  // namespace lc
