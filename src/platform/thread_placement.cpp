#include "platform/thread_placement.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace lc {

ThreadPlacement ThreadPlacement::OfCallingThread() {
  ThreadPlacement placement;
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  const int now = sched_getcpu();
  if (now < 0 || sched_getaffinity(0, sizeof set, &set) != 0) return placement;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (cpu != now && CPU_ISSET(cpu, &set)) placement.others_.push_back(cpu);
  }
#endif
  return placement;
}

void ThreadPlacement::MoveApart(unsigned index) const {
#if defined(__linux__)
  if (others_.empty()) return;
  cpu_set_t before;
  CPU_ZERO(&before);
  if (sched_getaffinity(0, sizeof before, &before) != 0) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(others_[index % others_.size()], &one);
  // The kernel moves a thread whose processor it may no longer use before
  // the call returns; given every processor back, the thread stays where it
  // is until the kernel has reason to move it.
  if (sched_setaffinity(0, sizeof one, &one) == 0) sched_setaffinity(0, sizeof before, &before);
#else
  static_cast<void>(index);
#endif
}

}  // namespace lc
