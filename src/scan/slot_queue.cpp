#include "scan/slot_queue.h"

#include <cassert>

namespace lc {

void SlotQueue::Push(std::size_t slot) {
  {
    const std::lock_guard lock(mutex_);
    assert(count_ < numbers_.size());
    numbers_[(first_ + count_) % numbers_.size()] = slot;
    ++count_;
  }
  pushed_.notify_one();
}

std::optional<std::size_t> SlotQueue::Pop(std::stop_token stop) {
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
  --count_;
  return slot;
}

}  // namespace lc
