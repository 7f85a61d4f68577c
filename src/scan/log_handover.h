#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stop_token>

#include "scan/log_chunk_reader.h"

namespace lc {

// Lends one log's chunk reader at a time from the thread that opened the log
// to the thread that reads it, and tells the first when it is given back:
// between Take and Release only the reading thread uses the reader.
class LogHandover {
 public:
  // Lends `reader`; none is lent.
  void Lend(LogChunkReader& reader);
  // The reader lent, once one is, looked for `spinPolls` times (SpinPoll)
  // before the thread sleeps; null once `stop` is requested.
  LogChunkReader* Take(std::stop_token stop, unsigned spinPolls = 0);
  // Gives the reader taken back.
  void Release();
  // Waits until no reader is lent (at once when none is).
  void AwaitReturn();

 private:
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::atomic<LogChunkReader*> lent_{nullptr};  // changed under mutex_
  bool taken_ = false;
};

}  // namespace lc
