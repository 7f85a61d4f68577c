#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>

#include "scan/log_chunk_reader.h"

namespace lc {

// Hands the chunk readers of the logs, one after the other, from the thread
// that opens the logs to the thread that reads them, and tells the first
// when the second has read one to its end and wants the next: between Take
// and Return only the reading thread uses the reader, and otherwise it uses
// none.
class LogHandover {
 public:
  // The opening thread's side.
  // Lends `reader`; none is lent or taken.
  void Lend(LogChunkReader& reader);
  // Whether the reader taken has been given back read to its end without a
  // failure, the next log's wanted (acquire: what the reading thread did
  // with the log before is seen).
  bool Returned() const { return state_.load(std::memory_order_acquire) == State::Returned; }
  // From now on no reader is lent: one lent and not taken yet is taken back,
  // one taken is waited for until it is given back.
  void Withdraw();

  // The reading thread's side.
  // The reader lent, once one is, looked for `spinPolls` times (SpinPoll)
  // before the thread sleeps; null once `stop` is requested.
  LogChunkReader* Take(std::stop_token stop, unsigned spinPolls = 0);
  // Gives the reader taken back: `readToEnd` when its log was read to its
  // end without a failure, so that the next log's is wanted.
  void Return(bool readToEnd);

 private:
  enum class State : std::uint8_t { Idle, Lent, Taken, Returned };

  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::atomic<State> state_{State::Idle};  // changed under mutex_
  LogChunkReader* lent_ = nullptr;         // under mutex_
};

}  // namespace lc
