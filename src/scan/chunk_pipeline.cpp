#include "scan/chunk_pipeline.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "scan/spin_poll.h"

namespace lc {

namespace {

// Sleeps until `stage` may no longer hold `old` (it may, after a spurious
// wake-up). GCC 12's library waits for an atomic off Linux by testing the
// value and only then waiting on a condition variable, without the lock that
// its notify does not take either, so a change notified between the two is
// missed and the waiter sleeps for good (GCC bug 106183); there the stage is
// looked at again every 50 microseconds instead.
template <class Stage>
void AwaitChange(const std::atomic<Stage>& stage, Stage old) {
#if defined(_WIN32) && defined(__GLIBCXX__)
  while (stage.load(std::memory_order_acquire) == old) {
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
#else
  stage.wait(old, std::memory_order_acquire);
#endif
}

// Waits until `stage` holds a stage that `done` accepts, and returns it;
// looks `spinPolls` times (SpinPoll) before it first sleeps.
template <class Stage, class Done>
Stage AwaitStage(const std::atomic<Stage>& stage, Done done, unsigned spinPolls = 0) {
  Stage now = stage.load(std::memory_order_acquire);
  if (!done(now) &&
      SpinPoll(spinPolls, [&] { return done(stage.load(std::memory_order_relaxed)); })) {
    now = stage.load(std::memory_order_acquire);
  }
  while (!done(now)) {
    AwaitChange(stage, now);
    now = stage.load(std::memory_order_acquire);
  }
  return now;
}

}  // namespace

// Ends the threads' work on one log, however ScanLog is left: the reading
// thread reads no further and gives the reader back, every scan of the
// log's chunks is waited for, and every slot is free again.
class ChunkPipeline::LogEnd {
 public:
  explicit LogEnd(ChunkPipeline& pipeline) : pipeline_(pipeline) {}
  LogEnd(const LogEnd&) = delete;
  LogEnd& operator=(const LogEnd&) = delete;
  ~LogEnd() {
    pipeline_.stopReading_.store(true);
    // The reading thread may wait for a slot the calling thread holds; after
    // it has stopped, it may still have handed on the slot it was reading.
    pipeline_.Reclaim();
    pipeline_.handover_.AwaitReturn();
    pipeline_.Reclaim();
    pipeline_.stopReading_.store(false);
  }

 private:
  ChunkPipeline& pipeline_;
};

ChunkPipeline::ChunkPipeline(const ScanShape& shape)
    : shape_(shape),
      scanner_(shape.kernels),
      slotCount_(SlotCount(shape.workers)),
      slots_(std::make_unique<Slot[]>(slotCount_)),
      toScan_(slotCount_) {}

void ChunkPipeline::StartThreads() {
  try {
    if (shape_.readerThread) reader_ = std::jthread([this](std::stop_token stop) { Read(stop); });
    for (unsigned i = 0; i < shape_.workers; ++i) {
      scanners_.emplace_back([this](std::stop_token stop) { Scan(stop); });
    }
  } catch (const std::system_error&) {
    if (scanners_.empty()) reader_ = std::jthread();  // stops and joins it
  }
  shape_.workers = static_cast<unsigned>(scanners_.size());
}

void ChunkPipeline::Free(Slot& slot) {
  slot.failure = nullptr;
  slot.stage.store(Stage::Free, std::memory_order_release);
  slot.stage.notify_all();
}

bool ChunkPipeline::ReadInto(LogChunkReader& reader, Slot& slot, std::size_t at) {
  slot.stage.store(Stage::Reading, std::memory_order_relaxed);
  bool read = false;
  try {
    read = reader.Next(slot.chunk, shape_.chunkBytes);
  } catch (...) {
    slot.failure = std::current_exception();
  }
  if (!read) {
    slot.stage.store(Stage::Ended, std::memory_order_release);
    slot.stage.notify_all();
    return false;
  }
  if (stopReading_.load()) {
    slot.stage.store(Stage::Free, std::memory_order_relaxed);
    return false;
  }
  slot.stage.store(Stage::Scanning, std::memory_order_relaxed);
  toScan_.Push(at);
  return true;
}

void ChunkPipeline::Read(std::stop_token stop) {
  while (LogChunkReader* reader = handover_.Take(stop, shape_.spinPolls)) {
    // Every log begins with the ring's first slot, all of them free.
    for (std::size_t at = 0; !stopReading_.load(); at = (at + 1) % slotCount_) {
      Slot& slot = slots_[at];
      AwaitStage(
          slot.stage, [](Stage stage) { return stage == Stage::Free; }, shape_.spinPolls);
      if (stopReading_.load() || !ReadInto(*reader, slot, at)) break;
    }
    handover_.Release();
  }
}

void ChunkPipeline::Scan(std::stop_token stop) {
  ChunkScanner scanner(shape_.kernels);
  while (const std::optional<std::size_t> at = toScan_.Pop(stop, shape_.spinPolls))
    ScanSlot(slots_[*at], scanner);
}

void ChunkPipeline::ScanSlot(Slot& slot, ChunkScanner& scanner) {
  try {
    slot.outcome.BeginUnknown();
    scanner.Scan(slot.chunk.Text(), slot.outcome);
  } catch (...) {
    slot.failure = std::current_exception();
  }
  slot.stage.store(Stage::Scanned, std::memory_order_release);
  slot.stage.notify_all();
}

void ChunkPipeline::Reclaim() {
  while (const std::optional<std::size_t> at = toScan_.TryPop()) Free(slots_[*at]);
  for (std::size_t at = 0; at < slotCount_; ++at) {
    Slot& slot = slots_[at];
    const Stage stage =
        AwaitStage(slot.stage, [](Stage stage) { return stage != Stage::Scanning; });
    if (stage == Stage::Scanned || stage == Stage::Ended) Free(slot);
  }
}

bool ChunkPipeline::ScanAlone(LogChunkReader& reader, ScanState& state, const Report& report,
                              const Tick& tick) {
  Slot& slot = slots_[0];
  while (shape_.workers == 0 || bytesRead_ < shape_.threadThreshold) {
    if (!reader.Next(slot.chunk, shape_.soloChunkBytes)) return false;
    bytesRead_ += slot.chunk.size;
    slot.outcome.BeginKnown(state);
    scanner_.Scan(slot.chunk.Text(), slot.outcome);
    slot.outcome.Replay(state, report);
    if (tick) tick();
  }
  return true;
}

void ChunkPipeline::ScanLog(LogChunkReader& reader, ScanState& state, const Report& report,
                            const Tick& tick) {
  if (scanners_.empty()) {
    if (!ScanAlone(reader, state, report, tick)) return;
    StartThreads();
    if (scanners_.empty()) {
      ScanAlone(reader, state, report, tick);
      return;
    }
  }
  const LogEnd end(*this);
  const bool readsHere = !reader_.joinable();
  if (!readsHere) handover_.Lend(reader);
  std::size_t readAt = 0;
  bool readEnded = !readsHere;
  for (std::size_t at = 0;; at = (at + 1) % slotCount_) {
    Slot& slot = slots_[at];
    const auto replayable = [](Stage stage) {
      return stage == Stage::Scanned || stage == Stage::Ended;
    };
    Stage stage = slot.stage.load(std::memory_order_acquire);
    while (!replayable(stage)) {
      if (!readEnded && slots_[readAt].stage.load(std::memory_order_acquire) == Stage::Free) {
        readEnded = !ReadInto(reader, slots_[readAt], readAt);
        readAt = (readAt + 1) % slotCount_;
      } else if (const std::optional<std::size_t> other = toScan_.TryPop()) {
        ScanSlot(slots_[*other], scanner_);
      } else if (!SpinPoll(shape_.spinPolls, [&] {
                   return replayable(slot.stage.load(std::memory_order_relaxed)) || toScan_.Holds();
                 })) {
        AwaitChange(slot.stage, stage);
      }
      stage = slot.stage.load(std::memory_order_acquire);
    }
    if (slot.failure) std::rethrow_exception(slot.failure);
    if (stage == Stage::Ended) return;
    slot.outcome.Replay(state, report);
    Free(slot);
    if (tick) tick();
  }
}

}  // namespace lc
