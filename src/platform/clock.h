#pragma once

#include <chrono>
#include <cstdint>

namespace lc {

// Waiting, in milliseconds, and the time that has passed.
class Clock {
 public:
  virtual ~Clock() = default;
  // Waits `milliseconds`; 0 returns at once.
  virtual void Pause(std::uint16_t milliseconds) = 0;
  // Monotonic time from an arbitrary origin: it never goes back, and a
  // Pause moves it on by at least the time waited. Cheap enough to ask once
  // per write.
  virtual std::chrono::microseconds Now() = 0;
};

}  // namespace lc
