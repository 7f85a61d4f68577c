#include "scan/slot_queue.h"

#include <cassert>

#include "scan/spin_poll.h"

namespace lc {

SlotQueue::SlotQueue(std::size_t capacity)
    : capacity_(capacity), numbers_(std::make_unique<std::atomic<std::size_t>[]>(capacity)) {}

void SlotQueue::Push(std::size_t slot) {
  const std::uint64_t at = pushed_.load(std::memory_order_relaxed);
  assert(at - popped_.load(std::memory_order_relaxed) < capacity_);
  numbers_[at % capacity_].store(slot, std::memory_order_relaxed);
  // Sequentially consistent with a sleeper's count and its last look (Pop):
  // either this push sees the sleeper, or the sleeper sees the number.
  pushed_.store(at + 1, std::memory_order_seq_cst);
  if (sleepers_.load(std::memory_order_seq_cst) > 0) {
    // Taken and let go, so that a sleeper that has looked is waiting by now.
    { const std::lock_guard lock(mutex_); }
    wake_.notify_one();
  }
}

std::optional<std::size_t> SlotQueue::TryPop() {
  std::uint64_t at = popped_.load(std::memory_order_seq_cst);
  for (;;) {
    if (at == pushed_.load(std::memory_order_seq_cst)) return std::nullopt;
    // Read before the count moves on: a push can write this place again
    // only once the count has passed it, and then the exchange fails.
    const std::size_t slot = numbers_[at % capacity_].load(std::memory_order_relaxed);
    if (popped_.compare_exchange_weak(at, at + 1, std::memory_order_acq_rel,
                                      std::memory_order_relaxed)) {
      return slot;
    }
  }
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
  sleepers_.fetch_add(1, std::memory_order_seq_cst);
  wake_.wait(lock, stop, [&] { return (slot = TryPop()).has_value(); });
  sleepers_.fetch_sub(1, std::memory_order_relaxed);
  return slot;
}

}  // namespace lc
