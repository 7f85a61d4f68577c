/*
 * Passes one reader pointer between two threads through a state changed under the mutex, while its
 * atomic loads let either side look without locking. A Lend is followed by Take and Return, and
 * Withdraw brings the state back to Idle.
 */
#include "scan/log_handover.h"

#include "scan/spin_poll.h"

namespace lc {

void LogHandover::Lend(LogChunkReader& reader) {
  {
    const std::lock_guard lock(mutex_);
    lent_ = &reader;
    state_.store(State::Lent, std::memory_order_release);
  }
  changed_.notify_all();
}

void LogHandover::Withdraw() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return state_.load(std::memory_order_relaxed) != State::Taken; });
  lent_ = nullptr;
  state_.store(State::Idle, std::memory_order_relaxed);
}

LogChunkReader* LogHandover::Take(std::stop_token stop, unsigned spinPolls) {
  // The spin may only save a sleep: Lent is tested again under the lock, since Withdraw can come
  // in between.
  SpinPoll(spinPolls, [this] { return state_.load(std::memory_order_relaxed) == State::Lent; });
  std::unique_lock lock(mutex_);
  if (!changed_.wait(lock, stop,
                     [this] { return state_.load(std::memory_order_relaxed) == State::Lent; }))
    return nullptr;
  state_.store(State::Taken, std::memory_order_relaxed);
  return lent_;
}

void LogHandover::Return(bool readToEnd) {
  {
    const std::lock_guard lock(mutex_);
    lent_ = nullptr;
    state_.store(readToEnd ? State::Returned : State::Idle, std::memory_order_release);
  }
  changed_.notify_all();
}

}  // namespace lc
