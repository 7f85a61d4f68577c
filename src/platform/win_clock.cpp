#include <windows.h>

#include <chrono>

#include "platform/system_clock.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace lc {

void SystemClock::Pause(std::uint16_t milliseconds) {
  if (milliseconds == 0) return;
  // Sleep counts in the system's ticks (about 16 ms); a high-resolution
  // timer (Windows 10 1803 or later) keeps a siren's short steps short.
  const HANDLE timer = ::CreateWaitableTimerExW(
      nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  LARGE_INTEGER due{};
  due.QuadPart = -static_cast<LONGLONG>(milliseconds) * 10000;  // relative, in 100 ns
  if (timer != nullptr && ::SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
    ::WaitForSingleObject(timer, INFINITE);
  } else {
    ::Sleep(milliseconds);
  }
  if (timer != nullptr) ::CloseHandle(timer);
}

std::chrono::microseconds SystemClock::Now() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace lc
