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

// Ends the threads' work, however the scan is left: the reading thread
// reads no further and gives its reader back, every scan of a chunk is
// waited for, every slot is free again and the ring starts again at its
// first slot.
class ChunkPipeline::ThreadsStop {
 public:
  explicit ThreadsStop(ChunkPipeline& pipeline) : pipeline_(pipeline) {}
  ThreadsStop(const ThreadsStop&) = delete;
  ThreadsStop& operator=(const ThreadsStop&) = delete;
  ~ThreadsStop() {
    pipeline_.stopReading_.store(true);
    // The reading thread may wait for a slot the calling thread holds; after
    // it has stopped, it may still have handed on the slot it was reading.
    pipeline_.Reclaim();
    pipeline_.handover_.Withdraw();
    pipeline_.Reclaim();
    pipeline_.readAt_ = 0;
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
  slot.readError = 0;
  slot.stage.store(Stage::Free, std::memory_order_release);
  slot.stage.notify_all();
}

ChunkPipeline::ReadEnd ChunkPipeline::ReadInto(LogChunkReader& reader, Slot& slot, std::size_t at) {
  slot.stage.store(Stage::Reading, std::memory_order_relaxed);
  bool read = false;
  try {
    read = reader.Next(slot.chunk, shape_.chunkBytes);
  } catch (...) {
    slot.failure = std::current_exception();
  }
  if (!read) {
    slot.readError = reader.Error();
    return ReadEnd::LogEnd;
  }
  if (stopReading_.load()) {
    // The calling thread may wait for the slot to be read.
    Free(slot);
    return ReadEnd::ScanLeft;
  }
  slot.stage.store(Stage::Scanning, std::memory_order_relaxed);
  toScan_.Push(at);
  return ReadEnd::Chunk;
}

void ChunkPipeline::MarkEnded(Slot& slot) {
  slot.stage.store(Stage::Ended, std::memory_order_release);
  slot.stage.notify_all();
}

void ChunkPipeline::Read(std::stop_token stop) {
  while (LogChunkReader* reader = handover_.Take(stop, shape_.spinPolls)) ReadLog(*reader);
}

void ChunkPipeline::ReadLog(LogChunkReader& reader) {
  while (!stopReading_.load()) {
    const std::size_t at = readAt_;
    Slot& slot = slots_[at];
    AwaitStage(
        slot.stage, [](Stage stage) { return stage == Stage::Free; }, shape_.spinPolls);
    if (stopReading_.load()) break;
    const ReadEnd end = ReadInto(reader, slot, at);
    if (end == ReadEnd::ScanLeft) break;
    readAt_ = (at + 1) % slotCount_;
    if (end == ReadEnd::LogEnd) {
      // Given back before the end is marked, so that the calling thread,
      // once it sees the end, sees the reader given back too; the slot is
      // still this thread's, the reader no longer.
      handover_.Return(ReadToEnd(slot));
      MarkEnded(slot);
      return;
    }
  }
  handover_.Return(false);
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
    // A slot being read or scanned moves on by itself.
    const Stage stage = AwaitStage(slot.stage, [](Stage stage) {
      return stage != Stage::Scanning && stage != Stage::Reading;
    });
    if (stage == Stage::Scanned || stage == Stage::Ended) Free(slot);
  }
}

LogChunkReader* ChunkPipeline::ScanAlone(LogSequence& logs, LogChunkReader* reader,
                                         ScanState& state, const Report& report, const Tick& tick) {
  Slot& slot = slots_[0];
  while (shape_.workers == 0 || bytesRead_ < shape_.threadThreshold) {
    if (reader->Next(slot.chunk, shape_.soloChunkBytes)) {
      bytesRead_ += slot.chunk.size;
      slot.outcome.BeginKnown(state);
      scanner_.Scan(slot.chunk.Text(), slot.outcome);
      slot.outcome.Replay(state, report);
      if (tick) tick();
      continue;
    }
    const int readError = reader->Error();
    LogChunkReader* next = readError == 0 ? logs.OpenNext() : nullptr;
    logs.EndTurn(readError);
    if (readError != 0 || !logs.BeginTurn()) return nullptr;
    reader = next;
  }
  return reader;
}

void ChunkPipeline::ScanLogs(LogSequence& logs, ScanState& state, const Report& report,
                             const Tick& tick) {
  LogChunkReader* reader = logs.OpenNext();
  if (!logs.BeginTurn()) return;
  if (scanners_.empty()) {
    reader = ScanAlone(logs, reader, state, report, tick);
    if (reader == nullptr) return;
    StartThreads();
    if (scanners_.empty()) {
      ScanAlone(logs, reader, state, report, tick);
      return;
    }
  }
  ScanThreaded(logs, *reader, state, report, tick);
}

void ChunkPipeline::ScanThreaded(LogSequence& logs, LogChunkReader& first, ScanState& state,
                                 const Report& report, const Tick& tick) {
  const ThreadsStop stop(*this);
  const bool readsHere = !reader_.joinable();
  // The reader the calling thread reads through, when it is the reader.
  LogChunkReader* reading = readsHere ? &first : nullptr;
  if (!readsHere) handover_.Lend(first);
  // The reading thread has read its log to its end and waits for the next.
  const auto nextWanted = [&] { return !readsHere && handover_.Returned(); };
  const auto openNext = [&] {
    LogChunkReader* next = logs.OpenNext();
    if (readsHere) {
      reading = next;
    } else if (next != nullptr) {
      handover_.Lend(*next);
    } else {
      handover_.Withdraw();
    }
  };
  // Beside a reading thread, a chunk is scanned here only while every
  // scanner is busy: scanning it would keep this thread from a log's end,
  // where the reader may wait for it.
  const auto leaveToScanners = [&] { return !readsHere && toScan_.Awaited(); };
  const auto replayable = [](Stage stage) {
    return stage == Stage::Scanned || stage == Stage::Ended;
  };
  for (std::size_t at = 0;; at = (at + 1) % slotCount_) {
    Slot& slot = slots_[at];
    Stage stage = slot.stage.load(std::memory_order_acquire);
    while (!replayable(stage)) {
      if (nextWanted()) {
        openNext();
      } else if (reading != nullptr &&
                 slots_[readAt_].stage.load(std::memory_order_acquire) == Stage::Free) {
        Slot& into = slots_[readAt_];
        const std::size_t intoAt = readAt_;
        readAt_ = (readAt_ + 1) % slotCount_;
        if (ReadInto(*reading, into, intoAt) == ReadEnd::LogEnd) {
          MarkEnded(into);
          if (ReadToEnd(into)) {
            openNext();
          } else {
            reading = nullptr;
          }
        }
      } else if (const std::optional<std::size_t> other =
                     leaveToScanners() ? std::nullopt : toScan_.TryPop()) {
        ScanSlot(slots_[*other], scanner_);
      } else if (!SpinPoll(shape_.spinPolls, [&] {
                   return replayable(slot.stage.load(std::memory_order_relaxed)) ||
                          (toScan_.Holds() && !leaveToScanners()) || nextWanted();
                 })) {
        AwaitChange(slot.stage, stage);
      }
      stage = slot.stage.load(std::memory_order_acquire);
    }
    if (slot.failure) std::rethrow_exception(slot.failure);
    if (stage == Stage::Ended) {
      const int readError = slot.readError;
      const bool readToEnd = ReadToEnd(slot);
      Free(slot);
      // The reading thread gave the reader back before it marked the end:
      // unless the next log is open already, it waits for it.
      if (nextWanted()) openNext();
      logs.EndTurn(readError);
      if (!readToEnd || !logs.BeginTurn()) return;
      continue;
    }
    slot.outcome.Replay(state, report);
    Free(slot);
    if (tick) tick();
    if (nextWanted()) openNext();
  }
}

}  // namespace lc
