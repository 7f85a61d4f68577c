#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "scan/line_state_machine.h"

namespace lc {

// What a chunk of a log (whole lines, in log order) does to the scan state,
// found while the state it began in may be unknown, so that chunks can be
// scanned side by side and then put together in log order.
//
// Each flag is either as the chunk found it or set or cleared by a line of
// the chunk; the user is either the chunk's starting one or a name from a
// user line of it. A hang-up line meets a user on line who is not new, not,
// or "if the user was on line / not new at the chunk's start": it is kept
// with its conditions and, when the starting state is known, replayed with
// it. From a known starting state every hang-up is decided at once.
class ChunkOutcome {
 public:
  // Starts over for a chunk that begins in `state`.
  void BeginKnown(const ScanState& state);
  // Starts over for a chunk whose starting state is not known yet.
  void BeginUnknown();

  // Steps 2 to 4 of the line state machine, as `effect` (JudgeLine's) says:
  // the one place that knows what each kind of line does.
  void Apply(const LineEffect& effect) {
    if (effect.userLine) {
      userKnown_ = true;
      userLength_ = effect.nameLength;
      user_ = effect.name;
      newUser_ = Flag::Clear;
    }
    if (effect.newUserLine) newUser_ = Flag::Set;
    switch (effect.test) {
      case LineTest::None:
        break;
      case LineTest::Logon:
        online_ = Flag::Set;
        break;
      case LineTest::Logoff:
        online_ = Flag::Clear;
        newUser_ = Flag::Clear;
        break;
      case LineTest::Hangup:
        KeepHangup();
        break;
    }
  }

  // Brings `state` (the one the chunk began in) past the chunk, calling
  // report(name) for every hang-up that counts, in log order, with the name
  // it counts under.
  template <class Report>
  void Replay(ScanState& state, Report&& report) const {
    for (const Hangup& hangup : hangups_) {
      if ((hangup.conditions & kNeedsOnline) != 0 && !state.userOnline) continue;
      if ((hangup.conditions & kNeedsNotNew) != 0 && state.newUserFlag) continue;
      const std::string_view name = (hangup.conditions & kUserAsBefore) != 0
                                        ? std::string_view(state.currentUser)
                                        : std::string_view(hangup.name.data(), hangup.nameLength);
      for (unsigned i = 0; i < hangup.repeat; ++i) report(name);
    }
    Finish(state);
  }

 private:
  enum class Flag : std::uint8_t { AsBefore, Clear, Set };

  // 24 bytes, for a chunk of nothing but hang-ups under changing names keeps
  // one for about every 20 bytes it holds.
  struct Hangup {
    std::uint16_t repeat;
    std::uint8_t conditions;  // kNeedsOnline, kNeedsNotNew, kUserAsBefore
    std::uint8_t nameLength;
    std::array<char, kUserNameLimit> name;
  };
  // Counts only if the user was on line at the chunk's start.
  static constexpr std::uint8_t kNeedsOnline = 1;
  // Counts only if that user was then not a new user.
  static constexpr std::uint8_t kNeedsNotNew = 2;
  // Counts under the chunk's starting user, else under `name`.
  static constexpr std::uint8_t kUserAsBefore = 4;
  static_assert(sizeof(Hangup) == 24);

  static Flag FlagOf(bool value) { return value ? Flag::Set : Flag::Clear; }
  void KeepHangup();
  // The state's flags and user as the chunk leaves them.
  void Finish(ScanState& state) const;

  Flag online_ = Flag::AsBefore;
  Flag newUser_ = Flag::AsBefore;
  bool userKnown_ = false;
  std::uint8_t userLength_ = 0;
  std::array<char, kUserNameLimit> user_{};
  std::vector<Hangup> hangups_;
};

}  // namespace lc
