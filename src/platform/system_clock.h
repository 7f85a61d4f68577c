#pragma once

#include "platform/clock.h"

namespace lc {

// Real time: Pause sleeps the whole span, signals notwithstanding.
class SystemClock final : public Clock {
 public:
  void Pause(std::uint16_t milliseconds) override;
};

}  // namespace lc
