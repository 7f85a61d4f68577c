#pragma once

#include <chrono>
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
//
// A yield that returns only after kYieldedAway means that another thread ran
// on the processor meanwhile, and the looking ends there, with one last look. The system
// may keep two threads of the scan on one processor while another stays
// idle; the waiter's yields then hand the processor to the other for a whole
// time slice each, its wait never ends in a sleep, and the system never moves
// it: on two processors the scanner then took one chunk in ten and the run
// took as long as on one. A thread that sleeps is woken on an idle processor
// if there is one. An idle processor's yield returned within 1.5
// microseconds in 999 of 1000.
inline constexpr unsigned kYieldEvery = 64;
inline constexpr std::chrono::microseconds kYieldedAway{10};

template <class Ready>
bool SpinPoll(unsigned polls, Ready ready) {
  for (unsigned poll = 1; poll <= polls; ++poll) {
    if (ready()) return true;
    if (poll % kYieldEvery == 0) {
      const auto before = std::chrono::steady_clock::now();
      std::this_thread::yield();
      if (std::chrono::steady_clock::now() - before > kYieldedAway) return ready();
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
