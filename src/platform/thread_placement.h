#pragma once

#include <vector>

namespace lc {

// Where a process's new threads begin. Linux starts a new thread on its
// creator's processor; on two processors it may then leave both there, taking
// turns, for tens of milliseconds while the other processor idles, since
// neither sleeps and so neither is placed again on waking (over the daily
// logs on two processors, in a third of the runs, for up to 80 ms of a run of
// 150). A placement moves each new thread to a processor of its own once, as
// it begins, and then leaves it free to move as the kernel sees fit.
class ThreadPlacement {
 public:
  // The processors the calling thread may run on, less the one it runs on
  // now; none where that cannot be known, or on a system whose kernel places
  // new threads apart by itself (Windows gives each one its own ideal
  // processor).
  static ThreadPlacement OfCallingThread();

  // Moves the calling thread to the `index`-th of those processors (counted
  // round), then lets it run on every processor it could before. Does
  // nothing where there are none, or where the system refuses.
  void MoveApart(unsigned index) const;

  const std::vector<int>& Others() const { return others_; }

 private:
  std::vector<int> others_;
};

}  // namespace lc
