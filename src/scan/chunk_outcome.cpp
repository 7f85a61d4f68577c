#include "scan/chunk_outcome.h"

#include <algorithm>
#include <cstring>
#include <limits>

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
  const Hangup hangup{1,
                      online_ == Flag::AsBefore,
                      newUser_ == Flag::AsBefore,
                      !userKnown_,
                      userKnown_ ? userLength_ : std::uint8_t{0},
                      userKnown_ ? user_ : std::array<char, kUserNameLimit>{}};
  if (!hangups_.empty()) {
    Hangup& last = hangups_.back();
    if (last.needsOnline == hangup.needsOnline && last.needsNotNew == hangup.needsNotNew &&
        last.userAsBefore == hangup.userAsBefore && last.nameLength == hangup.nameLength &&
        std::memcmp(last.name.data(), hangup.name.data(), hangup.nameLength) == 0 &&
        last.repeat < std::numeric_limits<std::uint16_t>::max()) {
      ++last.repeat;
      return;
    }
  }
  hangups_.push_back(hangup);
}

void ChunkOutcome::Finish(ScanState& state) const {
  if (online_ != Flag::AsBefore) state.userOnline = online_ == Flag::Set;
  if (newUser_ != Flag::AsBefore) state.newUserFlag = newUser_ == Flag::Set;
  if (userKnown_) state.currentUser.assign(user_.data(), userLength_);
}

}  // namespace lc
