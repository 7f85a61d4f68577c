#pragma once

#include <cstdint>

#include "fakes/sound_log.h"
#include "platform/clock.h"

namespace lc {

// A clock for tests: never sleeps, adds up the time waited and records each
// pause (0 ms pauses too) in the sound log when it has one.
class FakeClock final : public Clock {
 public:
  FakeClock() = default;
  explicit FakeClock(SoundLog& log) : log_(&log) {}
  void Pause(std::uint16_t milliseconds) override {
    elapsed_ += milliseconds;
    if (log_ != nullptr) log_->push_back({SoundEvent::Kind::Pause, milliseconds});
  }
  std::uint64_t Elapsed() const { return elapsed_; }

 private:
  SoundLog* log_ = nullptr;
  std::uint64_t elapsed_ = 0;
};

}  // namespace lc
