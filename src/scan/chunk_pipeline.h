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

#include "scan/chunk_outcome.h"
#include "scan/chunk_scanner.h"
#include "scan/log_chunk_reader.h"
#include "scan/log_handover.h"
#include "scan/log_sequence.h"
#include "scan/scan_shape.h"
#include "scan/slot_queue.h"

namespace lc {

// Scans the logs of a LogSequence one after the other, on the calling thread
// alone at first and then with threads of its own: the logs' chunks are
// read in order, by the same reads as the calling thread alone would make,
// into a fixed ring of slots, by a reading thread (`readerThread`) or else
// by the calling thread between its other work, and each is handed on to
// `workers` scanning threads through a bounded queue; the calling thread
// takes the slots back in log order and puts their outcomes together with
// the real state: it reports each hang-up that counts and calls tick() once
// a chunk, so the reports and anything tick() does stay on it. While the
// slot whose turn it is is not scanned yet, the calling thread scans one
// from the queue too (beside a reading thread, only while no scanner waits
// for one). The ring goes on from one log into the next: a slot
// marks where a log ends, and as soon as the reader reaches a log's end
// without a failure the calling thread opens the next log (between its
// other work) and the reader goes on with it, while the last chunks of the
// log before still wait for their reports.
//
// It starts its threads only once `threadThreshold` bytes have been read
// through it, so a scan of a few megabytes never pays for them; chunks hold
// up to `soloChunkBytes` fresh bytes before, `chunkBytes` after. Should a
// thread fail to start, the scan goes on with the scanners that did, or on
// the calling thread alone if the reading thread or every scanner failed.
// At most SlotCount(workers) chunks are held at once.
//
// ScanLogs returns (or unwinds) only once no thread reads through a reader
// of the sequence any more and no chunk is being scanned. Destroying the
// pipeline stops and joins its threads.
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

  // One slot being read, one for each scanner and the calling thread, and
  // a few more so that the reader can go on while the oldest ones wait.
  static std::size_t SlotCount(unsigned workers) { return workers + 5; }

 private:
  // Who owns a slot: the reader (the reading thread, or the calling thread
  // when it reads) while Free (the next in the ring) and Reading; the
  // scanners from Scanning on, the one that popped the slot's number from
  // the queue once it is taken; the calling thread while Scanned or Ended
  // (no chunk: the log's end, after a failed read or a read that threw too).
  enum class Stage : std::uint32_t { Free, Reading, Scanning, Scanned, Ended };
  struct Slot {
    LogChunk chunk;
    ChunkOutcome outcome;
    std::exception_ptr failure;
    int readError = 0;  // of the read that ended the log
    std::atomic<Stage> stage{Stage::Free};
  };
  // What a read into a slot came to.
  enum class ReadEnd {
    Chunk,    // a chunk, handed on to the scanners
    LogEnd,   // the log's end: the slot is still the reader's, to be marked Ended
    ScanLeft  // the scan is left: the slot is Free again
  };
  class ThreadsStop;

  // On the calling thread alone, until the scan ends (null) or the threads
  // are to start: then the reader of the log to go on with.
  LogChunkReader* ScanAlone(LogSequence& logs, LogChunkReader* reader, ScanState& state,
                            const Report& report, const Tick& tick);
  // With the threads, from the log of `reader` on.
  void ScanThreaded(LogSequence& logs, LogChunkReader& reader, ScanState& state,
                    const Report& report, const Tick& tick);
  void StartThreads();
  // Reads the log's next chunk into `slot` (number `at`), the reader's.
  ReadEnd ReadInto(LogChunkReader& reader, Slot& slot, std::size_t at);
  // Whether the log whose end `slot` holds was read to its end without a
  // failure, so that the next one is to be opened.
  static bool ReadToEnd(const Slot& slot) { return slot.failure == nullptr && slot.readError == 0; }
  // Hands a slot at a log's end on to the calling thread.
  static void MarkEnded(Slot& slot);
  void Read(std::stop_token stop);
  // The reading thread on one log, from readAt_ on until the log ends or
  // the scan is left; then it gives the reader back.
  void ReadLog(LogChunkReader& reader);
  void Scan(std::stop_token stop);
  // Scans a slot the scanners own, popped from the queue, and hands it on.
  void ScanSlot(Slot& slot, ChunkScanner& scanner);
  // Gives a slot back to the reader, waking whoever waits for it.
  static void Free(Slot& slot);
  // Frees every slot once it is no longer being read or scanned, those in
  // the queue too.
  void Reclaim();

  ScanShape shape_;
  ChunkScanner scanner_;  // the calling thread's
  std::size_t bytesRead_ = 0;
  std::size_t slotCount_;
  std::unique_ptr<Slot[]> slots_;
  SlotQueue toScan_;
  std::size_t readAt_ = 0;  // the reader's next slot
  LogHandover handover_;
  std::atomic<bool> stopReading_{false};  // the scan is left: read no further
  // Last: started after, and stopped and joined before, the rest.
  std::jthread reader_;
  std::vector<std::jthread> scanners_;
};

}  // namespace lc
