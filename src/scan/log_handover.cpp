#include "scan/log_handover.h"

#include "scan/spin_poll.h"

namespace lc {

void LogHandover::Lend(LogChunkReader& reader) {
  {
    const std::lock_guard lock(mutex_);
    lent_ = &reader;
    taken_ = false;
  }
  changed_.notify_all();
}

LogChunkReader* LogHandover::Take(std::stop_token stop, unsigned spinPolls) {
  SpinPoll(spinPolls, [this] { return lent_.load(std::memory_order_relaxed) != nullptr; });
  std::unique_lock lock(mutex_);
  if (!changed_.wait(lock, stop, [this] {
        return lent_.load(std::memory_order_relaxed) != nullptr && !taken_;
      }))
    return nullptr;
  taken_ = true;
  return lent_.load(std::memory_order_relaxed);
}

void LogHandover::Release() {
  {
    const std::lock_guard lock(mutex_);
    lent_ = nullptr;
  }
  changed_.notify_all();
}

void LogHandover::AwaitReturn() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return lent_.load(std::memory_order_relaxed) == nullptr; });
}

}  // namespace lc
