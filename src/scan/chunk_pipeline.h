#pragma once

#include <condition_variable>
#include <cstddef>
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

// Scans one log at a time on several threads: the calling thread reads the
// log's chunks (so the log is read in order by one thread, as before), hands
// them to the workers, which scan them from an unknown state, and puts the
// outcomes together in log order with the real state, reporting each
// hang-up that counts on the calling thread. While it waits it scans chunks
// itself: the oldest one from the real state when no worker has taken it,
// else a later one as a worker would.
//
// It begins on the calling thread alone, with chunks of `soloChunkBytes`,
// and starts its `workers` threads only once `threadThreshold` bytes have
// been read through it, so a scan of a few megabytes never pays for threads;
// from then on chunks hold up to `chunkBytes`. Should a thread fail to
// start, the scan goes on with those that did. At most `(workers + 1) * 2 + 1` chunks are held at
// once. Destroying the pipeline (also while an exception unwinds through ScanLog) stops and joins
// every worker; a chunk being scanned is finished first.
class ChunkPipeline {
 public:
  using Report = std::function<void(std::string_view name)>;

  explicit ChunkPipeline(const ScanShape& shape);
  ~ChunkPipeline();
  ChunkPipeline(const ChunkPipeline&) = delete;
  ChunkPipeline& operator=(const ChunkPipeline&) = delete;

  // Reads the rest of the log through `reader` and brings `state` past it,
  // calling report(name) for every hang-up that counts, in log order. Returns when every chunk read
  // has been put together (after a failed read too: see reader.Error()).
  void ScanLog(LogChunkReader& reader, ScanState& state, const Report& report);

 private:
  enum class Stage { Waiting, Taken, Done };
  struct Job {
    LogChunk chunk;
    ChunkOutcome outcome;
    Stage stage = Stage::Done;
    std::exception_ptr failure;
  };

  void StartWorkers();
  void Work(ChunkScanner& scanner);
  void Stop();
  static std::size_t HoldableWith(std::size_t workers) { return (workers + 1) * 2 + 1; }
  std::size_t Holdable() const { return HoldableWith(workers_.size()); }
  // Scans the oldest chunk held from `state` if no worker has it, else a
  // later waiting one, else waits for the oldest; false when the oldest was
  // not done yet.
  bool Help(const ScanState& state);
  void Post(Job& job);

  ScanShape shape_;
  std::size_t bytesRead_ = 0;
  ChunkScanner scanner_;
  std::vector<std::unique_ptr<Job>> free_;
  std::deque<std::unique_ptr<Job>> held_;  // in log order

  std::mutex mutex_;
  std::condition_variable workWaiting_;
  std::condition_variable jobDone_;
  std::deque<Job*> queue_;  // waiting for a worker, in log order
  bool stopping_ = false;
  std::vector<std::thread> workers_;  // last: started after, and joined before, the rest
};

}  // namespace lc
