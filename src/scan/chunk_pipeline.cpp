#include "scan/chunk_pipeline.h"

#include <algorithm>
#include <system_error>

namespace lc {

namespace {

std::size_t HoldableWith(std::size_t workers) {
  return (workers + 1) * 2 + 1;
}

void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

// Ends the reading of one log, however ScanLog is left: no read starts
// through its reader after this, the one under way and every scan of its
// chunks are waited for, and the chunks held go back to the free ones.
class ChunkPipeline::LogEnd {
 public:
  LogEnd(ChunkPipeline& pipeline, std::unique_lock<std::mutex>& lock)
      : pipeline_(pipeline), lock_(lock) {}
  LogEnd(const LogEnd&) = delete;
  LogEnd& operator=(const LogEnd&) = delete;
  ~LogEnd() {
    if (!lock_.owns_lock()) lock_.lock();
    ChunkPipeline& p = pipeline_;
    p.reader_ = nullptr;
    p.draining_ = true;
    const auto busy = [&p] {
      return p.readerBusy_ || std::any_of(p.held_.begin(), p.held_.end(),
                                          [](const Job* job) { return job->stage != Stage::Done; });
    };
    while (busy()) p.AwaitChange(lock_, p.callerWaiting_, p.callerIdle_);
    p.draining_ = false;
    for (Job* job : p.held_) p.free_.push_back(job);
    p.held_.clear();
  }

 private:
  ChunkPipeline& pipeline_;
  std::unique_lock<std::mutex>& lock_;
};

ChunkPipeline::ChunkPipeline(const ScanShape& shape)
    : shape_(shape), scanner_(shape.kernels), chunkBytes_(shape.soloChunkBytes) {
  for (std::size_t i = 0; i < HoldableWith(shape.workers); ++i) {
    jobs_.push_back(std::make_unique<Job>());
    free_.push_back(jobs_.back().get());
  }
}

ChunkPipeline::~ChunkPipeline() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    changes_.fetch_add(1, std::memory_order_release);
  }
  workWaiting_.notify_all();
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
}

void ChunkPipeline::StartWorkers() {
  try {
    for (unsigned i = 0; i < shape_.workers; ++i) {
      workers_.emplace_back([this] {
        ChunkScanner scanner(shape_.kernels);
        Work(scanner);
      });
    }
  } catch (const std::system_error&) {
    shape_.workers = static_cast<unsigned>(workers_.size());
  }
}

void ChunkPipeline::Work(ChunkScanner& scanner) {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (CanRead()) {
      ReadAndScan(lock, scanner, nullptr);
      continue;
    }
    AwaitChange(lock, workWaiting_, idleWorkers_);
  }
}

void ChunkPipeline::WakeReader() {
  if (!CanRead()) return;
  changes_.fetch_add(1, std::memory_order_release);
  if (idleWorkers_ > 0) {
    workWaiting_.notify_one();
  } else {
    WakeCaller();
  }
}

void ChunkPipeline::WakeCaller() {
  changes_.fetch_add(1, std::memory_order_release);
  if (callerIdle_ > 0) callerWaiting_.notify_one();
}

void ChunkPipeline::AwaitChange(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                                unsigned& idle) {
  constexpr int kSpins = 2000;
  const std::uint32_t seen = changes_.load(std::memory_order_relaxed);
  lock.unlock();
  for (int spin = 0; spin < kSpins && changes_.load(std::memory_order_acquire) == seen; ++spin) {
    SpinPause();
  }
  lock.lock();
  if (changes_.load(std::memory_order_relaxed) != seen) return;
  ++idle;
  wake.wait(lock);
  --idle;
}

void ChunkPipeline::ReadAndScan(std::unique_lock<std::mutex>& lock, ChunkScanner& scanner,
                                const ScanState* state) {
  Job& job = *free_.back();
  free_.pop_back();
  const bool fromState = state != nullptr && held_.empty();
  held_.push_back(&job);
  job.stage = Stage::Reading;
  job.failure = nullptr;
  readerBusy_ = true;
  LogChunkReader& reader = *reader_;
  const std::size_t chunkBytes = chunkBytes_;
  lock.unlock();
  bool read = false;
  try {
    read = reader.Next(job.chunk, chunkBytes);
  } catch (...) {
    job.failure = std::current_exception();
  }
  lock.lock();
  readerBusy_ = false;
  if (!read) {
    // The end of the log; or a failure, which waits for its turn.
    readerDone_ = true;
    if (!job.failure) {
      held_.pop_back();  // the last one: only the reading thread adds to held_
      free_.push_back(&job);
    }
    job.stage = Stage::Done;
    WakeCaller();
    return;
  }
  bytesRead_ += job.chunk.size;
  job.stage = Stage::Scanning;
  WakeReader();
  lock.unlock();
  try {
    if (fromState) {
      job.outcome.BeginKnown(*state);
    } else {
      job.outcome.BeginUnknown();
    }
    scanner.Scan(job.chunk.Text(), job.outcome);
  } catch (...) {
    job.failure = std::current_exception();
  }
  lock.lock();
  job.stage = Stage::Done;
  if (draining_ || &job == held_.front()) WakeCaller();
}

void ChunkPipeline::ScanLog(LogChunkReader& reader, ScanState& state, const Report& report,
                            const Tick& tick) {
  std::unique_lock lock(mutex_);
  reader_ = &reader;
  readerDone_ = false;
  const LogEnd end(*this, lock);
  WakeReader();
  for (;;) {
    if (!held_.empty() && held_.front()->stage == Stage::Done) {
      Job& job = *held_.front();
      lock.unlock();
      if (job.failure) std::rethrow_exception(job.failure);
      job.outcome.Replay(state, report);
      if (tick) tick();
      lock.lock();
      held_.pop_front();
      free_.push_back(&job);
      WakeReader();
      continue;
    }
    if (held_.empty() && readerDone_) return;
    if (workers_.empty() && shape_.workers > 0 && bytesRead_ >= shape_.threadThreshold) {
      lock.unlock();
      StartWorkers();
      lock.lock();
      chunkBytes_ = shape_.chunkBytes;
      continue;
    }
    // Help with the reading and scanning while no worker waits to.
    if (CanRead() && idleWorkers_ == 0) {
      ReadAndScan(lock, scanner_, &state);
      continue;
    }
    AwaitChange(lock, callerWaiting_, callerIdle_);
  }
}

}  // namespace lc
