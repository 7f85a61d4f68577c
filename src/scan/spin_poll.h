#pragma once

#include <thread>

namespace lc {

// Looks at `ready` up to `polls` times, a processor pause apart, and says
// whether it came true: what a thread of the scan does before it sleeps on
// a wait, since while every thread has a processor of its own the handovers
// come quicker than a sleeping thread is woken (see ScanShape::spinPolls).
// Every kYieldEvery looks the thread offers its processor to any other that
// waits for one: where the scan shares its processors with other work (a
// DOS emulator running the board beside it), a thread that only paused would
// keep the thread it waits for, or the work of another, off the processor
// for the rest of its time slice.
inline constexpr unsigned kYieldEvery = 64;

template <class Ready>
bool SpinPoll(unsigned polls, Ready ready) {
  for (unsigned poll = 1; poll <= polls; ++poll) {
    if (ready()) return true;
    if (poll % kYieldEvery == 0) {
      std::this_thread::yield();
    } else {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#elif defined(__aarch64__)
      __asm__ __volatile__("yield");
#endif
    }
  }
  return false;
}

}  // namespace lc
