// The queue of slot numbers between the calling thread and the scanners:
// every number pushed is popped once, in order, by threads that spin or
// sleep, and a stop ends the waiting ones.

#include "scan/slot_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace lc::test {
namespace {

TEST(SlotQueueTest, HandsEachNumberToOneThreadInTheOrderPushed) {
  SlotQueue queue(3);
  EXPECT_FALSE(queue.TryPop());
  for (const std::size_t slot : {2, 0, 1}) queue.Push(slot);
  EXPECT_EQ(queue.Held(), 3u);
  EXPECT_EQ(queue.TryPop(), 2u);
  queue.Push(2);  // a place freed is used again
  EXPECT_EQ(queue.TryPop(), 0u);
  EXPECT_EQ(queue.TryPop(), 1u);
  EXPECT_EQ(queue.TryPop(), 2u);
  EXPECT_FALSE(queue.Holds());
}

// Slots go round as the pipeline's do: pushed only once free again, popped
// by threads that sleep at once (where a wake-up lost hangs the test), or
// that spin a while first and race for each number. Each push is taken
// exactly once, and the stop wakes the sleepers once the work is done.
TEST(SlotQueueTest, ThreadsThatSpinOrSleepTakeEveryPushOnce) {
  constexpr std::size_t kSlots = 6;
  constexpr int kPushes = 20000;
  const std::vector<std::vector<unsigned>> spinsOfEachPopper = {{0, 0}, {0, 0, 50, 5000}};
  for (const std::vector<unsigned>& spinsOfPoppers : spinsOfEachPopper) {
    SCOPED_TRACE(std::to_string(spinsOfPoppers.size()) + " poppers");
    SlotQueue queue(kSlots);
    std::atomic<bool> free[kSlots];
    for (std::atomic<bool>& slot : free) slot.store(true);
    std::atomic<int> taken{0};
    std::vector<std::atomic<int>> seen(kSlots);
    {
      std::vector<std::jthread> poppers;
      for (const unsigned spins : spinsOfPoppers) {
        poppers.emplace_back([&, spins](std::stop_token stop) {
          while (const std::optional<std::size_t> slot = queue.Pop(stop, spins)) {
            seen[*slot].fetch_add(1);
            taken.fetch_add(1);
            free[*slot].store(true, std::memory_order_release);
          }
        });
      }
      for (int push = 0; push < kPushes; ++push) {
        const std::size_t slot = static_cast<std::size_t>(push) % kSlots;
        while (!free[slot].load(std::memory_order_acquire)) std::this_thread::yield();
        free[slot].store(false, std::memory_order_relaxed);
        queue.Push(slot);
      }
      while (taken.load() < kPushes) std::this_thread::yield();
    }  // the threads are stopped and joined here, the sleepers among them
    // The pushes go round the slots: the first kPushes % kSlots get one more.
    for (std::size_t slot = 0; slot < kSlots; ++slot) {
      const int expected = kPushes / int{kSlots} + (slot < kPushes % kSlots ? 1 : 0);
      EXPECT_EQ(seen[slot].load(), expected) << "slot " << slot;
    }
    EXPECT_FALSE(queue.Holds());
  }
}

}  // namespace
}  // namespace lc::test
