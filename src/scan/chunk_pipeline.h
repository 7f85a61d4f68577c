#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "scan/chunk_outcome.h"
#include "scan/chunk_scanner.h"
#include "scan/log_chunk_reader.h"
#include "scan/scan_shape.h"

namespace lc {

// Scans one log at a time on several threads. Each chunk of the log is read
// and then scanned by one thread: a worker, or the calling thread when it has
// nothing to put together and no worker is free. The reads take turns, so
// the log is read in order and by the same reads as by one thread alone; a
// chunk is scanned from the real state when it is the oldest one held, else
// from an unknown one. The calling thread puts the outcomes together in log
// order with the real state: it reports each hang-up that counts and calls
// tick() once a chunk, so the reports and anything tick() does stay on it.
//
// It begins on the calling thread alone, with chunks of `soloChunkBytes`,
// and starts its `workers` threads only once `threadThreshold` bytes have
// been read through it, so a scan of a few megabytes never pays for threads;
// from then on chunks hold up to `chunkBytes`. Should a thread fail to
// start, the scan goes on with those that did. At most
// `(workers + 1) * 2 + 1` chunks are held at once.
//
// ScanLog returns (or unwinds) only once no thread reads through its reader
// any more and no chunk of its log is being scanned. Destroying the pipeline
// stops and joins every worker.
class ChunkPipeline {
 public:
  using Report = std::function<void(std::string_view name)>;
  using Tick = std::function<void()>;

  explicit ChunkPipeline(const ScanShape& shape);
  ~ChunkPipeline();
  ChunkPipeline(const ChunkPipeline&) = delete;
  ChunkPipeline& operator=(const ChunkPipeline&) = delete;

  // Reads the rest of the log through `reader` and brings `state` past it,
  // calling report(name) for every hang-up that counts, in log order, and
  // tick() after each chunk's reports. Returns when every chunk read has
  // been put together (after a failed read too: see reader.Error()). An
  // exception from a read or a scan is thrown here in the chunk's turn; one
  // from report or tick ends the scan at once.
  void ScanLog(LogChunkReader& reader, ScanState& state, const Report& report,
               const Tick& tick = {});

 private:
  enum class Stage { Reading, Scanning, Done };
  struct Job {
    LogChunk chunk;
    ChunkOutcome outcome;
    Stage stage = Stage::Done;
    std::exception_ptr failure;
  };
  class LogEnd;

  void StartWorkers();
  void Work(ChunkScanner& scanner);
  // Whether a thread may read the next chunk now. Under mutex_.
  bool CanRead() const {
    return reader_ != nullptr && !readerBusy_ && !readerDone_ && !free_.empty();
  }
  // Reads the next chunk and scans it, from `state` when given and the chunk
  // is the oldest held. Called and returns with `lock` held, CanRead() true.
  void ReadAndScan(std::unique_lock<std::mutex>& lock, ChunkScanner& scanner,
                   const ScanState* state);
  // After a change another thread may wait for. Under mutex_.
  void WakeReader();
  void WakeCaller();
  // Waits for the next change, `lock` held on entry and return: it spins a
  // little first, since while a scan runs the changes come every few
  // microseconds, quicker than a thread is put to sleep and woken; then it
  // sleeps on `wake`, with `idle` up meanwhile.
  void AwaitChange(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   unsigned& idle);

  ScanShape shape_;
  ChunkScanner scanner_;  // the calling thread's
  std::vector<std::unique_ptr<Job>> jobs_;

  std::mutex mutex_;
  std::condition_variable workWaiting_;
  std::condition_variable callerWaiting_;
  std::vector<Job*> free_;
  std::deque<Job*> held_;             // read or being read, in log order
  LogChunkReader* reader_ = nullptr;  // the log being read, none between logs
  bool readerBusy_ = false;           // a thread is reading through reader_
  bool readerDone_ = false;           // reader_ has no more chunks
  std::size_t bytesRead_ = 0;
  std::size_t chunkBytes_ = 0;
  unsigned idleWorkers_ = 0;
  unsigned callerIdle_ = 0;
  std::atomic<std::uint32_t> changes_{
      0};                  // counts the wake-ups, so that a spinning thread sees them
  bool draining_ = false;  // the calling thread waits for every chunk to be done
  bool stopping_ = false;
  std::vector<std::thread> workers_;  // last: started after, and joined before, the rest
};

}  // namespace lc
