/*
 * Keeps a chunk's hang-ups as compact records while its starting state may be unknown. One of the
 * Begin methods must come first; Apply then changes the flags and user and calls KeepHangup, and
 * Replay settles the open conditions and ends with Finish.
 */
#include "scan/chunk_outcome.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/few_bytes.h"

namespace lc {

void ChunkOutcome::BeginKnown(const ScanState& state) {
  hangups_.clear();
  online_ = FlagOf(state.userOnline);
  newUser_ = FlagOf(state.newUserFlag);
  userKnown_ = true;
  userLength_ = static_cast<std::uint8_t>(std::min(state.currentUser.size(), kUserNameLimit));
  std::memcpy(user_.data(), state.currentUser.data(), userLength_);
}

void ChunkOutcome::BeginUnknown() {
  hangups_.clear();
  online_ = Flag::AsBefore;
  newUser_ = Flag::AsBefore;
  userKnown_ = false;
  userLength_ = 0;
}

void ChunkOutcome::KeepHangup() {
  if (online_ == Flag::Clear || newUser_ == Flag::Set) return;
  // A hang-up first thing in an unknown chunk gets 1 + 2 + 4 = 7; after a user line it gets 1, as
  // that line clears the new-user flag and sets the name.
  const auto conditions = static_cast<std::uint8_t>(
      (online_ == Flag::AsBefore ? kNeedsOnline : 0) |
      (newUser_ == Flag::AsBefore ? kNeedsNotNew : 0) | (userKnown_ ? 0 : kUserAsBefore));
  // Under the starting user no name is kept: its length is 0.
  const std::uint8_t nameLength = userKnown_ ? userLength_ : std::uint8_t{0};
  // Equal hang-ups in a row share a record; the 65536th starts another, as repeat ends at 65535.
  if (!hangups_.empty()) {
    Hangup& last = hangups_.back();
    if (last.conditions == conditions && last.nameLength == nameLength &&
        SameFewBytes(last.name.data(), user_.data(), nameLength) &&
        last.repeat < std::numeric_limits<std::uint16_t>::max()) {
      ++last.repeat;
      return;
    }
  }
  hangups_.push_back(Hangup{1, conditions, nameLength, user_});
}

void ChunkOutcome::Finish(ScanState& state) const {
  if (online_ != Flag::AsBefore) state.userOnline = online_ == Flag::Set;
  if (newUser_ != Flag::AsBefore) state.newUserFlag = newUser_ == Flag::Set;
  if (userKnown_) state.currentUser.assign(user_.data(), userLength_);
}

}  // namespace lc
