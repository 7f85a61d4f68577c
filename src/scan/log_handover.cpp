#include "scan/log_handover.h"

namespace lc {

void LogHandover::Lend(LogChunkReader& reader) {
  {
    const std::lock_guard lock(mutex_);
    lent_ = &reader;
    taken_ = false;
  }
  changed_.notify_all();
}

LogChunkReader* LogHandover::Take(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  if (!changed_.wait(lock, stop, [this] { return lent_ != nullptr && !taken_; })) return nullptr;
  taken_ = true;
  return lent_;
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
  changed_.wait(lock, [this] { return lent_ == nullptr; });
}

}  // namespace lc
