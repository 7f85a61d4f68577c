#include "scan/chunk_pipeline.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>

#include "platform/thread_placement.h"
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

constexpr std::uint64_t kNoEpoch = std::numeric_limits<std::uint64_t>::max();

}  // namespace

// Ends the threads' work, however the scan is left: every slot's reads are
// abandoned, every scan of a chunk is waited for, every slot is free again
// and the ring starts again at its first slot.
class ChunkPipeline::ThreadsStop {
 public:
  explicit ThreadsStop(ChunkPipeline& pipeline) : pipeline_(pipeline) {}
  ThreadsStop(const ThreadsStop&) = delete;
  ThreadsStop& operator=(const ThreadsStop&) = delete;
  ~ThreadsStop() {
    pipeline_.liveFrom_.store(kNoEpoch, std::memory_order_release);
    pipeline_.Reclaim();
    pipeline_.planAt_ = 0;
    pipeline_.replayAt_ = 0;
    pipeline_.plan_ = Plan{};
    pipeline_.liveFrom_.store(++pipeline_.epochs_, std::memory_order_release);
  }

 private:
  ChunkPipeline& pipeline_;
};

ChunkPipeline::ChunkPipeline(const ScanShape& shape)
    : shape_(shape),
      blockBytes_(std::clamp<std::size_t>(shape.chunkBytes, 1, TextFile::kBufferSize)),
      chunkBlocks_(std::max<std::size_t>(shape.chunkBytes / blockBytes_, 1)),
      scanner_(shape.kernels),
      slotCount_(SlotCount(shape.workers)),
      slots_(std::make_unique<Slot[]>(slotCount_)),
      toScan_(slotCount_) {}

void ChunkPipeline::StartThreads() {
  const ThreadPlacement placement = ThreadPlacement::OfCallingThread();
  try {
    for (unsigned i = 0; i < shape_.workers; ++i) {
      scanners_.emplace_back([this, placement, i](std::stop_token stop) {
        placement.MoveApart(i);
        Scan(stop);
      });
    }
  } catch (const std::system_error&) {
  }
  shape_.workers = static_cast<unsigned>(scanners_.size());
}

void ChunkPipeline::Free(Slot& slot) {
  slot.failure = nullptr;
  slot.stage.store(Stage::Free, std::memory_order_release);
  slot.stage.notify_all();
}

void ChunkPipeline::Scan(std::stop_token stop) {
  ChunkScanner scanner(shape_.kernels);
  LogChunk bytes;
  while (const std::optional<std::size_t> at = toScan_.Pop(stop, shape_.spinPolls))
    RunSlot(slots_[*at], scanner, bytes);
}

void ChunkPipeline::RunSlot(Slot& slot, ChunkScanner& scanner, LogChunk& bytes) {
  ReadSlot(slot, bytes);
  ScanSlot(slot, scanner, bytes);
}

void ChunkPipeline::ReadSlot(Slot& slot, LogChunk& bytes) {
  try {
    ReadChunk(slot, bytes);
  } catch (...) {
    slot.failure = std::current_exception();
    slot.readEnd = ReadEnd::Failure;
  }
  slot.bytesRead = bytes.size;
  slot.stage.store(Stage::Scanning, std::memory_order_release);
}

void ChunkPipeline::ScanSlot(Slot& slot, ChunkScanner& scanner, const LogChunk& bytes) {
  if (slot.failure == nullptr && slot.readEnd != ReadEnd::Abandoned) {
    try {
      const std::string_view text = bytes.Text();
      FindEdges(slot, text);
      slot.outcome.BeginUnknown();
      if (slot.lineEnded) {
        scanner.Scan(text.substr(slot.headEnd, slot.tailBegin - slot.headEnd), slot.outcome);
      }
      KeepEdges(slot, text);
    } catch (...) {
      slot.failure = std::current_exception();
    }
  }
  slot.stage.store(Stage::Scanned, std::memory_order_release);
  slot.stage.notify_all();
}

void ChunkPipeline::ReadChunk(Slot& slot, LogChunk& chunk) {
  chunk.size = 0;
  slot.readError = 0;
  // Each read begins where the one before ended, as the reads alone do;
  // after a short read they no longer end where the next chunk begins. The
  // read that is to find the log's end follows a log that grows for up to a
  // chunk more.
  const std::uint64_t most = slot.end + chunkBlocks_ * blockBytes_;
  for (std::uint64_t at = slot.begin;;) {
    if (slot.findsEnd ? at >= most : at >= slot.end) {
      slot.reached = at;
      slot.readEnd = at == slot.end && !slot.findsEnd ? ReadEnd::AsPlanned : ReadEnd::Elsewhere;
      return;
    }
    if (!Live(slot)) {
      slot.readEnd = ReadEnd::Abandoned;
      return;
    }
    chunk.Reserve(chunk.size + blockBytes_);
    std::size_t got = 0;
    bool endMarked = false;
    if (const int error =
            slot.log->ReadBytesAt(at, chunk.bytes.data() + chunk.size, blockBytes_, got, endMarked);
        error != 0) {
      slot.readError = error;
      slot.readEnd = ReadEnd::Failure;
      return;
    }
    chunk.size += got;
    if (endMarked || got == 0) {
      slot.readEnd = ReadEnd::LogEnd;
      return;
    }
    at += got;
  }
}

void ChunkPipeline::FindEdges(Slot& slot, std::string_view text) {
  const std::size_t head = slot.startsLine ? 0 : LineCarry::FirstLineEnd(text);
  slot.lineEnded = head != std::string_view::npos;
  if (!slot.lineEnded) {
    slot.headEnd = slot.tailBegin = text.size();
    return;
  }
  slot.headEnd = head;
  slot.tailBegin = std::max(LineCarry::WholeLinesEnd(text), head);
}

void ChunkPipeline::KeepEdges(Slot& slot, std::string_view text) {
  const std::size_t tail = text.size() - slot.tailBegin;
  LogChunk& edges = slot.edges;
  edges.Reserve(slot.headEnd + tail);
  // Nothing is copied from or to a buffer still without room.
  if (slot.headEnd > 0) std::memcpy(edges.bytes.data(), text.data(), slot.headEnd);
  if (tail > 0) std::memcpy(edges.bytes.data() + slot.headEnd, text.data() + slot.tailBegin, tail);
  edges.size = slot.headEnd + tail;
  slot.tailBegin = slot.headEnd;
}

void ChunkPipeline::Reclaim() {
  while (const std::optional<std::size_t> at = toScan_.TryPop()) Free(slots_[*at]);
  for (std::size_t at = 0; at < slotCount_; ++at) {
    Slot& slot = slots_[at];
    // A slot being read or scanned moves on by itself.
    const Stage stage = AwaitStage(slot.stage, [](Stage stage) {
      return stage != Stage::Reading && stage != Stage::Scanning;
    });
    if (stage == Stage::Scanned) Free(slot);
  }
}

LogChunkReader* ChunkPipeline::ScanAlone(LogSequence& logs, LogChunkReader* reader,
                                         ScanState& state, const Report& report, const Tick& tick) {
  Slot& slot = slots_[0];
  // A log whose reads have ended is ended here, so that the threads begin
  // with a log that is still to be read.
  while (shape_.workers == 0 || bytesRead_ < shape_.threadThreshold || reader->Ended()) {
    if (reader->Next(bytes_, shape_.soloChunkBytes)) {
      bytesRead_ += bytes_.size;
      slot.outcome.BeginKnown(state);
      scanner_.Scan(bytes_.Text(), slot.outcome);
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
  } else if (reader->Ended()) {
    reader = ScanAlone(logs, reader, state, report, tick);
    if (reader == nullptr) return;
  }
  ScanThreaded(logs, *reader, state, report, tick);
}

void ChunkPipeline::PlanLog(LogChunkReader* reader, std::uint64_t from, bool atLineStart) {
  plan_ = Plan{};
  if (reader == nullptr) return;
  plan_.reader = reader;
  plan_.epoch = ++epochs_;
  plan_.next = from;
  plan_.size = std::max(reader->Log().SizeAtOpen(), from);
  plan_.atLineStart = atLineStart;
}

bool ChunkPipeline::CanPlan() const {
  return plan_.reader != nullptr && !plan_.complete &&
         slots_[planAt_].stage.load(std::memory_order_acquire) == Stage::Free;
}

void ChunkPipeline::PlanNext() {
  const std::size_t at = planAt_;
  planAt_ = (planAt_ + 1) % slotCount_;
  Slot& slot = slots_[at];
  slot.log = &plan_.reader->Log();
  slot.epoch = plan_.epoch;
  slot.begin = plan_.next;
  slot.end = std::min(plan_.size, plan_.next + chunkBlocks_ * blockBytes_);
  slot.findsEnd = slot.end == plan_.size;
  slot.startsLine = std::exchange(plan_.atLineStart, false);
  plan_.next = slot.end;
  plan_.complete = slot.findsEnd;
  slot.stage.store(Stage::Reading, std::memory_order_relaxed);
  toScan_.Push(at);
}

bool ChunkPipeline::PlannedToItsEnd() const {
  return plan_.reader != nullptr && plan_.complete;
}

bool ChunkPipeline::ReadToItsEnd() const {
  if (!PlannedToItsEnd()) return false;
  bool ended = false;
  for (std::size_t i = 0; i < slotCount_; ++i) {
    const Slot& slot = slots_[(replayAt_ + i) % slotCount_];
    const Stage stage = slot.stage.load(std::memory_order_acquire);
    if (stage == Stage::Reading) return false;
    if (ended || stage == Stage::Free || slot.epoch != plan_.epoch) continue;
    if (slot.readEnd == ReadEnd::AsPlanned) continue;
    if (slot.readEnd != ReadEnd::LogEnd) return false;
    ended = true;
  }
  return ended;
}

void ChunkPipeline::AwaitReads() {
  for (std::size_t at = 0; at < slotCount_; ++at) {
    Slot& slot = slots_[at];
    while (slot.stage.load(std::memory_order_acquire) == Stage::Reading) {
      // A slot still in the queue is read (or abandoned) here.
      if (const std::optional<std::size_t> other = toScan_.TryPop()) {
        RunSlot(slots_[*other], scanner_, bytes_);
      } else {
        AwaitStage(
            slot.stage, [](Stage stage) { return stage != Stage::Reading; }, shape_.spinPolls);
      }
    }
  }
}

bool ChunkPipeline::Backlog() const {
  return toScan_.Held() > shape_.workers;
}

bool ChunkPipeline::ChunkUntaken() const {
  return toScan_.Holds() && !toScan_.Awaited();
}

bool ChunkPipeline::EndAwaited() const {
  return PlannedToItsEnd() && ChunkUntaken();
}

bool ChunkPipeline::ChunkToHelpWith() const {
  return shape_.callerScans ? ChunkUntaken() : Backlog() || EndAwaited();
}

bool ChunkPipeline::HelpScan(LogSequence& logs) {
  if (!shape_.callerScans && !ChunkToHelpWith()) return false;
  const std::optional<std::size_t> other = toScan_.TryPop();
  if (!other) return false;
  Slot& helped = slots_[*other];
  ReadSlot(helped, bytes_);
  // Its read may have been the last of its log: the scanners then have the
  // next log's chunks to read while this one is scanned here. Should the
  // planning throw, the chunk is scanned all the same, so that the stop
  // finds no slot being scanned.
  try {
    KeepPlanning(logs);
  } catch (...) {
    ScanSlot(helped, scanner_, bytes_);
    throw;
  }
  ScanSlot(helped, scanner_, bytes_);
  return true;
}

void ChunkPipeline::OpenNextLog(LogSequence& logs) {
  AwaitReads();
  PlanLog(logs.OpenNext(), 0, true);
}

void ChunkPipeline::KeepPlanning(LogSequence& logs) {
  for (;;) {
    if (ReadToItsEnd()) {
      OpenNextLog(logs);
    } else if (CanPlan()) {
      PlanNext();
    } else {
      return;
    }
  }
}

void ChunkPipeline::ScanJoined(ScanState& state, const Report& report) {
  if (joined_.size == 0) return;
  joinedOutcome_.BeginKnown(state);
  scanner_.Scan(joined_.Text(), joinedOutcome_);
  joinedOutcome_.Replay(state, report);
}

void ChunkPipeline::Replay(const Slot& slot, ScanState& state, const Report& report) {
  const std::string_view text = slot.edges.Text();
  const LineCarry::End end = slot.readEnd == ReadEnd::LogEnd    ? LineCarry::End::LogEnd
                             : slot.readEnd == ReadEnd::Failure ? LineCarry::End::Failure
                                                                : LineCarry::End::GoesOn;
  if (!slot.lineEnded) {
    // The chunk lies within one line, or ends at its first CR.
    carry_.MoveTo(joined_);
    carry_.Append(joined_, text);
    carry_.Cut(joined_, end);
    ScanJoined(state, report);
    return;
  }
  if (slot.headEnd > 0) {
    // The line carried, ended by the chunk's first line end.
    carry_.MoveTo(joined_);
    carry_.Append(joined_, text.substr(0, slot.headEnd));
    ScanJoined(state, report);
  }
  slot.outcome.Replay(state, report);
  carry_.MoveTo(joined_);
  carry_.Append(joined_, text.substr(slot.tailBegin));
  carry_.Cut(joined_, end);
  ScanJoined(state, report);
}

void ChunkPipeline::ScanThreaded(LogSequence& logs, LogChunkReader& first, ScanState& state,
                                 const Report& report, const Tick& tick) {
  const ThreadsStop stop(*this);
  carry_ = first.Carry();
  PlanLog(&first, first.Log().ReadOffset(), carry_.Empty());
  for (;;) {
    Slot& slot = slots_[replayAt_];
    // The scanners are kept in work before a chunk's lines are told: where
    // several chunks were scanned in the meantime, telling them one after
    // the other would keep the next ones from being planned.
    for (;;) {
      KeepPlanning(logs);
      const Stage stage = slot.stage.load(std::memory_order_acquire);
      if (stage == Stage::Scanned) break;
      if (!HelpScan(logs) && !SpinPoll(shape_.spinPolls, [&] {
            return slot.stage.load(std::memory_order_relaxed) == Stage::Scanned ||
                   ChunkToHelpWith() || ReadToItsEnd();
          })) {
        AwaitChange(slot.stage, stage);
      }
    }
    replayAt_ = (replayAt_ + 1) % slotCount_;
    if (!Live(slot)) {
      // Planned after where its log ended, or was planned again: nothing of
      // it is used, a failure caught with it neither.
      Free(slot);
      continue;
    }
    if (slot.failure) std::rethrow_exception(slot.failure);
    Replay(slot, state, report);
    const ReadEnd readEnd = slot.readEnd;
    const std::uint64_t epoch = slot.epoch;
    const std::uint64_t reached = slot.reached;
    const int readError = slot.readError;
    const bool read = slot.bytesRead != 0;
    Free(slot);
    if (read && tick) tick();
    if (readEnd == ReadEnd::Elsewhere) {
      liveFrom_.store(epoch + 1, std::memory_order_release);
      PlanLog(plan_.reader, reached, false);
    } else if (readEnd == ReadEnd::LogEnd || readEnd == ReadEnd::Failure) {
      liveFrom_.store(epoch + 1, std::memory_order_release);
      // Unless the next log is open already, the plan is still this log's.
      if (readEnd == ReadEnd::LogEnd && plan_.epoch == epoch) OpenNextLog(logs);
      if (readEnd == ReadEnd::Failure) plan_ = Plan{};
      logs.EndTurn(readError);
      if (readEnd == ReadEnd::Failure || !logs.BeginTurn()) return;
    }
  }
}

}  // namespace lc
