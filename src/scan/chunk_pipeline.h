#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <stop_token>
#include <string_view>
#include <thread>
#include <vector>

#include "io/text_file.h"
#include "scan/chunk_outcome.h"
#include "scan/chunk_scanner.h"
#include "scan/line_carry.h"
#include "scan/log_chunk.h"
#include "scan/log_chunk_reader.h"
#include "scan/log_sequence.h"
#include "scan/scan_shape.h"
#include "scan/slot_queue.h"

namespace lc {

// Scans the logs of a LogSequence one after the other, on the calling thread
// alone at first and then with threads of its own.
//
// Alone, the calling thread reads each log in order (LogChunkReader) and
// scans it a chunk at a time. Once the threads run, a chunk is a fixed byte
// range of the log that the calling thread plans from the log's size, going
// on from where the reads alone ended: the blocks of the reads alone, at the
// same offsets and of the same size (min(chunkBytes, the read buffer)), and
// after the last one the read at the log's size that finds its end. The
// plan's slots, in a fixed ring, are handed to `workers` scanning threads
// through a bounded queue; a scanner reads its chunk's blocks in order by
// reads at offsets (TextFile::ReadBytesAt), stopping at a failure, at a read
// that does not end where the plan goes on (a short read in the middle, a
// log that has grown) or at the log's end, and scans the lines that begin in
// the chunk after its first line end and end before its last one. The
// calling thread takes the slots back in log order: it joins the bytes
// before a chunk's first line end to the line carried from the chunk before
// (LineCarry, the rules of the reads alone) and scans the joined line
// itself, puts the chunk's outcome together with the real state, reports
// each hang-up that counts and calls tick() once a chunk, so the reports
// and anything tick() does stay on it. Where a chunk's reads did not end as
// planned, what was planned after it is thrown away and the log planned
// again from where they ended; where they found the log's end, or a
// failure, the log ends there. Before each turn the calling thread plans as
// far as the ring has room; while the slot whose turn it is is not scanned
// yet, it also scans a chunk from the queue itself, planning again between
// its read and its scan; where the shape says not to
// (ScanShape::callerScans), only while more chunks wait than there are
// scanners.
//
// The ring goes on from one log into the next: as soon as every read of a
// log is done and its plan was read to the log's end without a failure, the
// calling thread opens the next log (which closes the one before) and plans
// it, while the last chunks of the log before still wait for their reports.
// A log is never closed while a read of it is in flight. Reads planned after
// a failure, a short read or the log's end may be made; their bytes are
// never used.
//
// It starts its threads only once `threadThreshold` bytes have been read
// through it, so a scan of a few megabytes never pays for them. Should a
// thread fail to start, the scan goes on with the scanners that did, or on
// the calling thread alone if none did. At most SlotCount(workers) chunks are
// planned at once; each thread holds the bytes of one, each slot those at
// its chunk's edges.
//
// ScanLogs returns (or unwinds) only once no read of a log is in flight and
// no chunk is being scanned. Destroying the pipeline stops and joins its
// threads.
class ChunkPipeline {
 public:
  using Report = std::function<void(std::string_view name)>;
  using Tick = std::function<void()>;

  explicit ChunkPipeline(const ScanShape& shape);
  ChunkPipeline(const ChunkPipeline&) = delete;
  ChunkPipeline& operator=(const ChunkPipeline&) = delete;

  // Reads the logs of `logs` and brings `state` past them, calling
  // report(name) for every hang-up that counts, in log order, and tick()
  // after each chunk's reports; each log's turn begins before its first
  // chunk's reports and ends after its last one's. Returns when the last
  // turn has ended, or after a log's turn that ended with a failed read
  // returns. An exception from a read or a scan is thrown here in the
  // chunk's turn; one from report, tick or `logs` ends the scan at once.
  void ScanLogs(LogSequence& logs, ScanState& state, const Report& report, const Tick& tick = {});

  // A slot for each scanner and the calling thread, and as many more, so
  // that the scanners go on while the oldest ones wait for their turn.
  static std::size_t SlotCount(unsigned workers) { return 2 * workers + 2; }

 private:
  // Who owns a slot: the calling thread while Free; from Reading on the
  // scanners, the one that popped the slot's number from the queue once it
  // is taken (the plan is then only read); the calling thread again once
  // Scanned. Scanning: the chunk's reads are done and what they found may be
  // read by the calling thread, while the scanner still scans it.
  enum class Stage : std::uint32_t { Free, Reading, Scanning, Scanned };
  // How a chunk's reads ended.
  enum class ReadEnd : std::uint8_t {
    AsPlanned,  // at the chunk's end, where the next chunk's begin
    Elsewhere,  // at `reached`, where the plan does not go on
    LogEnd,     // at the end of the log or its 0x1A
    Failure,    // at a failed read (`readError`), or a read that threw
    Abandoned,  // not read: its plan was thrown away, or the scan is left
  };
  struct Slot {
    // The plan.
    TextFile* log = nullptr;
    std::uint64_t epoch = 0;  // of the plan, which ends with its log or where it fails
    std::uint64_t begin = 0;
    std::uint64_t end = 0;  // where the next chunk begins
    bool findsEnd = false;  // then a read at `end` finds the log's end
    bool startsLine = false;
    // What the reads found: how many bytes, and how they ended.
    std::size_t bytesRead = 0;
    ReadEnd readEnd = ReadEnd::AsPlanned;
    std::uint64_t reached = 0;
    int readError = 0;
    // What the scanner found: the chunk's lines from headEnd up to
    // tailBegin, which exist only where `lineEnded` (a CR followed by a
    // byte of the chunk, or a chunk that starts a line). Once it has scanned
    // them, `edges` holds the chunk's bytes before and after them (all of
    // them where no line ended), and tailBegin is headEnd: the chunk itself
    // is in the scanner's own bytes, which it reads the next chunk into.
    bool lineEnded = false;
    std::size_t headEnd = 0;
    std::size_t tailBegin = 0;
    LogChunk edges;
    ChunkOutcome outcome;
    std::exception_ptr failure;
    std::atomic<Stage> stage{Stage::Free};
  };
  // The log being planned.
  struct Plan {
    LogChunkReader* reader = nullptr;  // null: nothing to plan
    std::uint64_t epoch = 0;
    std::uint64_t next = 0;  // where the next chunk begins
    std::uint64_t size = 0;  // the offset whose read is to find the log's end
    bool complete = false;   // that read is planned
    bool atLineStart = false;
  };
  class ThreadsStop;

  // On the calling thread alone, until the scan ends (null) or the threads
  // are to start: then the reader of the log to go on with.
  LogChunkReader* ScanAlone(LogSequence& logs, LogChunkReader* reader, ScanState& state,
                            const Report& report, const Tick& tick);
  // With the threads, from the log of `reader` on, where it has read to.
  void ScanThreaded(LogSequence& logs, LogChunkReader& reader, ScanState& state,
                    const Report& report, const Tick& tick);
  // Starts the scanners, each placed apart from the calling thread
  // (ThreadPlacement); as many as start.
  void StartThreads();
  void Scan(std::stop_token stop);

  // The calling thread's side.
  void PlanLog(LogChunkReader* reader, std::uint64_t from, bool atLineStart);
  bool CanPlan() const;
  void PlanNext();
  // Whether the log being planned is planned up to the read that finds its
  // end.
  bool PlannedToItsEnd() const;
  // Whether every read of the log being planned is done and it was read to
  // its end without a failure, so that the next log is to be opened.
  bool ReadToItsEnd() const;
  // Waits until no read of a log is in flight.
  void AwaitReads();
  // Opens the next log of `logs`, once no read is in flight, and plans it.
  void OpenNextLog(LogSequence& logs);
  // Plans chunks while the ring has room, opening the next log whenever the
  // one planned has been read to its end.
  void KeepPlanning(LogSequence& logs);
  // Scans a chunk from the queue here, if one waits and the shape has the
  // calling thread scan or the next log waits for its read, or else if more
  // wait than there are scanners; plans (KeepPlanning) between the chunk's
  // read and its scan.
  bool HelpScan(LogSequence& logs);
  // Whether more chunks wait in the queue than there are scanners: the
  // scanners, slowed by other work on the processors, leave them.
  bool Backlog() const;
  // Whether a chunk waits in the queue that no waiting scanner is about to
  // take.
  bool ChunkUntaken() const;
  // Whether the log being planned is planned to its end and a chunk of it
  // still waits untaken in the queue: the next log is opened only once it is read,
  // and the scanners that would read it are all at work.
  bool EndAwaited() const;
  // Whether a chunk waits that is worth the calling thread's waking for:
  // where it scans or the next log waits for it, one that no waiting
  // scanner is about to take; else a backlog.
  bool ChunkToHelpWith() const;
  void Replay(const Slot& slot, ScanState& state, const Report& report);
  // Scans whole lines joined on the calling thread.
  void ScanJoined(ScanState& state, const Report& report);
  // Gives a slot back to the calling thread as Free, waking whoever waits.
  static void Free(Slot& slot);
  // Frees every slot once it is no longer being read or scanned, those in
  // the queue too.
  void Reclaim();

  // A scanner's side (the calling thread's too, when it helps).
  // With `bytes`, the thread's own, to read the chunk into: while a thread
  // reads and scans chunk after chunk there, they stay in its caches.
  void RunSlot(Slot& slot, ChunkScanner& scanner, LogChunk& bytes);
  // RunSlot's two halves: the reads, after which the slot is Scanning; the
  // scan, after which it is Scanned.
  void ReadSlot(Slot& slot, LogChunk& bytes);
  void ScanSlot(Slot& slot, ChunkScanner& scanner, const LogChunk& bytes);
  void ReadChunk(Slot& slot, LogChunk& chunk);
  static void FindEdges(Slot& slot, std::string_view text);
  static void KeepEdges(Slot& slot, std::string_view text);
  bool Live(const Slot& slot) const {
    return slot.epoch >= liveFrom_.load(std::memory_order_acquire);
  }

  ScanShape shape_;
  std::size_t blockBytes_;
  std::size_t chunkBlocks_;
  ChunkScanner scanner_;  // the calling thread's
  LogChunk bytes_;        // the calling thread's, read and scanned there
  std::size_t bytesRead_ = 0;
  std::size_t slotCount_;
  std::unique_ptr<Slot[]> slots_;
  SlotQueue toScan_;
  // The calling thread's.
  Plan plan_;
  std::size_t planAt_ = 0;    // the next slot to plan
  std::size_t replayAt_ = 0;  // the slot whose turn it is
  std::uint64_t epochs_ = 0;  // the last plan's number
  LineCarry carry_;           // of the log being replayed
  LogChunk joined_;
  ChunkOutcome joinedOutcome_;
  // Slots planned before this epoch are read no further.
  std::atomic<std::uint64_t> liveFrom_{0};
  // Last: started after, and stopped and joined before, the rest.
  std::vector<std::jthread> scanners_;
};

}  // namespace lc
