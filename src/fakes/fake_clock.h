#pragma once

#include <chrono>
#include <cstdint>

#include "fakes/sound_log.h"
#include "platform/clock.h"

namespace lc {

// A clock for tests: never sleeps, adds up the time waited and records each
// pause (0 ms pauses too) in the sound log when it has one. Its time moves
// only by the pauses, by Advance and, when a step is set, by every reading.
class FakeClock final : public Clock {
 public:
  FakeClock() = default;
  explicit FakeClock(SoundLog& log) : log_(&log) {}
  void Pause(std::uint16_t milliseconds) override {
    elapsed_ += milliseconds;
    now_ += std::chrono::milliseconds(milliseconds);
    if (log_ != nullptr) log_->push_back({SoundEvent::Kind::Pause, milliseconds});
  }
  std::chrono::microseconds Now() override {
    now_ += step_;
    return now_;
  }
  // Lets `span` pass as work would, without a pause.
  void Advance(std::chrono::microseconds span) { now_ += span; }
  // From now on every reading finds `step` more passed, as though the work
  // between any two readings took that long.
  void AdvanceOnEveryReading(std::chrono::microseconds step) { step_ = step; }
  // The milliseconds waited in pauses.
  std::uint64_t Elapsed() const { return elapsed_; }

 private:
  SoundLog* log_ = nullptr;
  std::uint64_t elapsed_ = 0;
  std::chrono::microseconds now_{0};
  std::chrono::microseconds step_{0};
};

}  // namespace lc
