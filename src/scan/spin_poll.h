#pragma once

namespace lc {

// Looks at `ready` up to `polls` times, a processor pause apart, and says
// whether it came true: what a thread of the scan does before it sleeps on
// a wait, since while every thread has a processor of its own the handovers
// come quicker than a sleeping thread is woken (see ScanShape::spinPolls).
template <class Ready>
bool SpinPoll(unsigned polls, Ready ready) {
  for (unsigned poll = 0; poll < polls; ++poll) {
    if (ready()) return true;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    __asm__ __volatile__("yield");
#endif
  }
  return false;
}

}  // namespace lc
