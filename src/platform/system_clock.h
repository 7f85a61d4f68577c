#pragma once

#include "platform/clock.h"

namespace lc {

// Real time: Pause sleeps the whole span, signals notwithstanding; Now reads
// the monotonic clock.
class SystemClock final : public Clock {
 public:
  void Pause(std::uint16_t milliseconds) override;
  std::chrono::microseconds Now() override;
};

}  // namespace lc
