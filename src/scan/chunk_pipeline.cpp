#include "scan/chunk_pipeline.h"

#include <algorithm>
#include <system_error>

namespace lc {

ChunkPipeline::ChunkPipeline(const ScanShape& shape) : shape_(shape), scanner_(shape.path) {
  for (std::size_t i = 0; i < HoldableWith(shape.workers); ++i) {
    free_.push_back(std::make_unique<Job>());
  }
}

void ChunkPipeline::StartWorkers() {
  try {
    for (unsigned i = 0; i < shape_.workers; ++i) {
      workers_.emplace_back([this] {
        ChunkScanner scanner(shape_.path);
        Work(scanner);
      });
    }
  } catch (const std::system_error&) {
    shape_.workers = static_cast<unsigned>(workers_.size());
  }
}

ChunkPipeline::~ChunkPipeline() {
  Stop();
}

void ChunkPipeline::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  workWaiting_.notify_all();
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
}

void ChunkPipeline::Work(ChunkScanner& scanner) {
  std::unique_lock lock(mutex_);
  for (;;) {
    workWaiting_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Job& job = *queue_.front();
    queue_.pop_front();
    job.stage = Stage::Taken;
    lock.unlock();
    try {
      job.outcome.BeginUnknown();
      scanner.Scan(job.chunk.Text(), job.outcome);
    } catch (...) {
      job.failure = std::current_exception();
    }
    lock.lock();
    job.stage = Stage::Done;
    jobDone_.notify_all();
  }
}

void ChunkPipeline::Post(Job& job) {
  {
    const std::lock_guard lock(mutex_);
    job.stage = Stage::Waiting;
    job.failure = nullptr;
    if (workers_.empty()) return;  // the calling thread scans it
    queue_.push_back(&job);
  }
  workWaiting_.notify_one();
}

bool ChunkPipeline::Help(const ScanState& state) {
  Job& oldest = *held_.front();
  std::unique_lock lock(mutex_);
  if (oldest.stage == Stage::Done) return true;
  // The oldest chunk from the real state; or, while a worker has it, a later
  // one from none, but only when more wait than the workers will soon take,
  // for the reads and reports are this thread's alone.
  Job* job = nullptr;
  if (oldest.stage == Stage::Waiting) {
    job = &oldest;
  } else if (queue_.size() > workers_.size()) {
    job = queue_.back();
  }
  if (job == nullptr) {
    jobDone_.wait(lock, [&] { return oldest.stage == Stage::Done; });
    return true;
  }
  if (const auto queued = std::find(queue_.begin(), queue_.end(), job); queued != queue_.end()) {
    queue_.erase(queued);
  }
  job->stage = Stage::Taken;
  lock.unlock();
  if (job == &oldest) {
    job->outcome.BeginKnown(state);
  } else {
    job->outcome.BeginUnknown();
  }
  scanner_.Scan(job->chunk.Text(), job->outcome);
  lock.lock();
  job->stage = Stage::Done;
  return job == &oldest;
}

void ChunkPipeline::ScanLog(LogChunkReader& reader, ScanState& state, const Report& report) {
  bool more = true;
  for (;;) {
    while (more && held_.size() < Holdable()) {
      if (workers_.empty() && shape_.workers > 0 && bytesRead_ >= shape_.threadThreshold) {
        StartWorkers();
      }
      std::unique_ptr<Job>& job = free_.back();
      const std::size_t chunkBytes = workers_.empty() ? shape_.soloChunkBytes : shape_.chunkBytes;
      if (!reader.Next(job->chunk, chunkBytes)) {
        more = false;
        break;
      }
      bytesRead_ += job->chunk.size;
      Post(*job);
      held_.push_back(std::move(job));
      free_.pop_back();
    }
    if (held_.empty()) return;
    if (!Help(state)) continue;
    std::unique_ptr<Job> job = std::move(held_.front());
    held_.pop_front();
    free_.push_back(std::move(job));
    Job& done = *free_.back();
    if (done.failure) std::rethrow_exception(done.failure);
    done.outcome.Replay(state, report);
  }
}

}  // namespace lc
