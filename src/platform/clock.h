#pragma once

#include <cstdint>

namespace lc {

// Waiting, in milliseconds.
class Clock {
 public:
  virtual ~Clock() = default;
  // Waits `milliseconds`; 0 returns at once.
  virtual void Pause(std::uint16_t milliseconds) = 0;
};

}  // namespace lc
