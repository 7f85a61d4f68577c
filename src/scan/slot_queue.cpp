#include "scan/slot_queue.h"

#include <cassert>

#include "scan/spin_poll.h"

namespace lc {

void SlotQueue::Push(std::size_t slot) {
  {
    const std::lock_guard lock(mutex_);
    const std::size_t count = count_.load(std::memory_order_relaxed);
    assert(count < numbers_.size());
    numbers_[(first_ + count) % numbers_.size()] = slot;
    count_.store(count + 1, std::memory_order_relaxed);
  }
  pushed_.notify_one();
}

std::optional<std::size_t> SlotQueue::Pop(std::stop_token stop, unsigned spinPolls) {
  poppers_.fetch_add(1, std::memory_order_relaxed);
  struct Left {
    std::atomic<unsigned>& poppers;
    ~Left() { poppers.fetch_sub(1, std::memory_order_relaxed); }
  } left{poppers_};
  // A number another thread popped first is looked for again: the threads
  // that lost it keep spinning instead of going to sleep at once.
  std::optional<std::size_t> slot;
  if (SpinPoll(spinPolls, [&] { return Holds() && (slot = TryPop()).has_value(); })) return slot;
  std::unique_lock lock(mutex_);
  if (!pushed_.wait(lock, stop, [this] { return count_ > 0; })) return std::nullopt;
  return TakeOldest();
}

std::optional<std::size_t> SlotQueue::TryPop() {
  const std::lock_guard lock(mutex_);
  if (count_ == 0) return std::nullopt;
  return TakeOldest();
}

std::size_t SlotQueue::TakeOldest() {
  const std::size_t slot = numbers_[first_];
  first_ = (first_ + 1) % numbers_.size();
  count_.store(count_.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
  return slot;
}

}  // namespace lc
