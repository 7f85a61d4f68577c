#include "platform/system_clock.h"

#include <time.h>

#include <cerrno>
#include <chrono>

namespace lc {

void SystemClock::Pause(std::uint16_t milliseconds) {
  if (milliseconds == 0) return;
  timespec wake{};
  ::clock_gettime(CLOCK_MONOTONIC, &wake);
  wake.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
  wake.tv_sec += milliseconds / 1000 + wake.tv_nsec / 1000000000L;
  wake.tv_nsec %= 1000000000L;
  // An absolute wake-up time makes a sleep cut short by a signal resume where it was.
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
  }
}

std::chrono::microseconds SystemClock::Now() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace lc
