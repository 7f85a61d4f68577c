/*
 * Checks that ThreadPlacement spreads new threads over the processors other than the creating
 * thread's, and that a moved thread keeps its whole set of allowed processors. On Linux the tests
 * narrow their own affinity through LimitedProcessors, take the placement after that, and let a
 * short-lived thread report where MoveApart put it. That order matters, as a new thread inherits
 * the affinity of the thread that starts it. On other systems the placement must offer no
 * processors, and MoveApart need only return.
 */
#include "platform/thread_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace lc {
namespace {

#if defined(__linux__)

// The processor numbers are collected in ascending order, so two results can be compared with ==.
std::vector<int> Allowed() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  }
  return cpus;
}

void Allow(const std::vector<int>& cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (const int cpu : cpus) CPU_SET(cpu, &set);
  ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
}

// Limits the test's thread, and so the threads it starts, to some of its
// processors, as taskset limits the program; gives it all of them back.
class LimitedProcessors {
 public:
  // The initialiser saves the old set before the body narrows it; the other way round, the
  // destructor would put back the narrowed set.
  explicit LimitedProcessors(const std::vector<int>& cpus) : before_(Allowed()) { Allow(cpus); }
  ~LimitedProcessors() { Allow(before_); }

 private:
  std::vector<int> before_;
};

struct Moved {
  int cpu = -1;
  std::vector<int> allowed;
};

// The join comes before the return, so the thread has finished with the locals it holds by
// reference.
Moved MoveANewThread(const ThreadPlacement& placement, unsigned index) {
  Moved moved;
  std::thread([&] {
    placement.MoveApart(index);
    moved.cpu = sched_getcpu();
    moved.allowed = Allowed();
  }).join();
  return moved;
}

TEST(ThreadPlacementTest, MovesNewThreadsOffTheCreatorsProcessorAndLeavesThemFree) {
  const std::vector<int> all = Allowed();
  if (all.size() < 2) GTEST_SKIP() << "needs two processors";
  // With at most three processors kept, Others holds one or two entries, and comparing neighbours
  // below is enough to find a duplicate.
  const std::vector<int> some(all.begin(), all.begin() + std::min<std::size_t>(all.size(), 3));
  const LimitedProcessors limited(some);
  const ThreadPlacement placement = ThreadPlacement::OfCallingThread();
  const std::vector<int>& others = placement.Others();
  ASSERT_EQ(others.size(), some.size() - 1);
  for (const int cpu : others) EXPECT_NE(std::find(some.begin(), some.end(), cpu), some.end());
  EXPECT_EQ(std::adjacent_find(others.begin(), others.end()), others.end());
  // Counted round: past the last processor, the next new thread goes where
  // the first went.
  for (unsigned index = 0; index <= others.size(); ++index) {
    // With three processors Others has two entries, and the indexes 0, 1 and 2 expect entries 0, 1
    // and 0.
    const Moved moved = MoveANewThread(placement, index);
    EXPECT_EQ(moved.cpu, others[index % others.size()]) << index;
    EXPECT_EQ(moved.allowed, some) << index;
  }
}

TEST(ThreadPlacementTest, LeavesAThreadOnTheOnlyProcessorAsItIs) {
  const std::vector<int> one{Allowed().front()};
  const LimitedProcessors limited(one);
  const ThreadPlacement placement = ThreadPlacement::OfCallingThread();
  EXPECT_TRUE(placement.Others().empty());
  const Moved moved = MoveANewThread(placement, 0);
  EXPECT_EQ(moved.cpu, one.front());
  EXPECT_EQ(moved.allowed, one);
}

#else

TEST(ThreadPlacementTest, LeavesPlacingToTheSystem) {
  const ThreadPlacement placement = ThreadPlacement::OfCallingThread();
  EXPECT_TRUE(placement.Others().empty());
  placement.MoveApart(0);
}

#endif

}  // namespace
}  // namespace lc
