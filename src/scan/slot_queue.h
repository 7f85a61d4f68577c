#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

namespace lc {

// A bounded queue of slot numbers, first in, first out, from one thread to
// others: the thread that pushes a number gives up its slot, and the one
// that pops it owns the slot from then on, so each number is in the queue at
// most once and a push never waits. What the pushing thread wrote before a
// push is seen by the thread that pops the number.
//
// Pops take a number without a lock, so that threads looking for work do not
// queue up on one another, or on the pushing thread, where a lost race would
// put them to sleep; only a thread that sleeps in Pop takes the lock, and a
// push takes it only to wake such a thread.
class SlotQueue {
 public:
  explicit SlotQueue(std::size_t capacity);

  // Adds `slot`; the queue holds fewer than its capacity. Only one thread
  // pushes.
  void Push(std::size_t slot);
  // The oldest number, once there is one, looked for `spinPolls` times
  // (SpinPoll) before the thread sleeps; nothing once `stop` is requested.
  std::optional<std::size_t> Pop(std::stop_token stop, unsigned spinPolls = 0);
  // Whether a number is waiting, as a hint: another thread may pop it first.
  bool Holds() const { return Held() > 0; }
  // How many numbers are waiting, as a hint.
  std::size_t Held() const {
    // Acquired, so that the pushes it counts are seen too: never fewer
    // pushed than popped.
    const std::uint64_t popped = popped_.load(std::memory_order_acquire);
    return static_cast<std::size_t>(pushed_.load(std::memory_order_relaxed) - popped);
  }
  // Whether a thread waits in Pop, as a hint: it will take the next number.
  bool Awaited() const { return poppers_.load(std::memory_order_relaxed) > 0; }
  // The oldest number if there is one, without waiting.
  std::optional<std::size_t> TryPop();

 private:
  const std::size_t capacity_;
  // A ring: the numbers pushed from popped_ up to pushed_, at their count
  // modulo the capacity. The counts only grow.
  std::unique_ptr<std::atomic<std::size_t>[]> numbers_;
  alignas(64) std::atomic<std::uint64_t> pushed_{0};
  alignas(64) std::atomic<std::uint64_t> popped_{0};
  alignas(64) std::atomic<unsigned> poppers_{0};  // threads in Pop
  std::atomic<unsigned> sleepers_{0};             // threads asleep in Pop, or about to be
  std::mutex mutex_;                              // held by a thread going to sleep in Pop
  std::condition_variable_any wake_;
};

}  // namespace lc
