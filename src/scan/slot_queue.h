#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

namespace lc {

// A bounded queue of slot numbers, first in, first out, from one thread to
// others: the thread that pushes a number gives up its slot, and the one
// that pops it owns the slot from then on, so each number is in the queue at
// most once and a push never waits.
class SlotQueue {
 public:
  explicit SlotQueue(std::size_t capacity) : numbers_(capacity) {}

  // Adds `slot`; the queue holds fewer than its capacity.
  void Push(std::size_t slot);
  // The oldest number, once there is one, looked for `spinPolls` times
  // (SpinPoll) before the thread sleeps; nothing once `stop` is requested.
  std::optional<std::size_t> Pop(std::stop_token stop, unsigned spinPolls = 0);
  // Whether a number is waiting, as a hint: another thread may pop it first.
  bool Holds() const { return Held() > 0; }
  // How many numbers are waiting, as a hint.
  std::size_t Held() const { return count_.load(std::memory_order_relaxed); }
  // Whether a thread waits in Pop, as a hint: it will take the next number.
  bool Awaited() const { return poppers_.load(std::memory_order_relaxed) > 0; }
  // The oldest number if there is one, without waiting.
  std::optional<std::size_t> TryPop();

 private:
  std::size_t TakeOldest();  // under mutex_, the queue not empty

  std::mutex mutex_;
  std::condition_variable_any pushed_;
  std::vector<std::size_t> numbers_;  // a ring: count_ of them from first_ on
  std::size_t first_ = 0;
  std::atomic<std::size_t> count_{0};  // changed under mutex_
  std::atomic<unsigned> poppers_{0};   // threads in Pop
};

}  // namespace lc
