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
#include "scan/scan_shape.h"
#include "scan/slot_queue.h"

namespace lc {

// Scans one log at a time, on the calling thread alone at first and then
// with threads of its own: the log's chunks are read in order, by the same
// reads as the calling thread alone would make, into a fixed ring of slots,
// by a reading thread (`readerThread`) or else by the calling thread between
// its other work, and each is handed on to `workers` scanning threads
// through a bounded queue; the calling thread takes the slots back in log
// order and puts their outcomes together with the real state: it reports
// each hang-up that counts and calls tick() once a chunk, so the reports and
// anything tick() does stay on it. While the slot whose turn it is is not
// scanned yet, the calling thread scans one from the queue too.
//
// It starts its threads only once `threadThreshold` bytes have been read
// through it, so a scan of a few megabytes never pays for them; chunks hold
// up to `soloChunkBytes` fresh bytes before, `chunkBytes` after. Should a
// thread fail to start, the scan goes on with the scanners that did, or on
// the calling thread alone if the reading thread or every scanner failed.
// At most SlotCount(workers) chunks are held at once.
//
// ScanLog returns (or unwinds) only once no thread reads through its reader
// any more and no chunk of its log is being scanned. Destroying the pipeline
// stops and joins its threads.
class ChunkPipeline {
 public:
  using Report = std::function<void(std::string_view name)>;
  using Tick = std::function<void()>;

  explicit ChunkPipeline(const ScanShape& shape);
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

  // One slot being read, one for each scanner and the calling thread, and
  // a few more so that the reader can go on while the oldest ones wait.
  static std::size_t SlotCount(unsigned workers) { return workers + 5; }

 private:
  // Who owns a slot: the reader (the reading thread, or the calling thread
  // when it reads) while Free (the next in the ring) and Reading; the
  // scanners from Scanning on, the one that popped the slot's number from
  // the queue once it is taken; the calling thread while Scanned or Ended
  // (no chunk: the log's end, or a read that threw).
  enum class Stage : std::uint32_t { Free, Reading, Scanning, Scanned, Ended };
  struct Slot {
    LogChunk chunk;
    ChunkOutcome outcome;
    std::exception_ptr failure;
    std::atomic<Stage> stage{Stage::Free};
  };
  class LogEnd;

  // On the calling thread alone, until the log ends (false) or the threads
  // are to start.
  bool ScanAlone(LogChunkReader& reader, ScanState& state, const Report& report, const Tick& tick);
  void StartThreads();
  // Reads the log's next chunk into `slot` (number `at`), the reader's, and
  // hands it on; false when the log has no more (the slot Ended) or is left.
  bool ReadInto(LogChunkReader& reader, Slot& slot, std::size_t at);
  void Read(std::stop_token stop);
  void Scan(std::stop_token stop);
  // Scans a slot the scanners own, popped from the queue, and hands it on.
  void ScanSlot(Slot& slot, ChunkScanner& scanner);
  // Gives a slot the calling thread owns back to the reader.
  static void Free(Slot& slot);
  // Takes back every slot the scanners hold, once they are done with it,
  // and frees it; only a slot being read stays.
  void Reclaim();

  ScanShape shape_;
  ChunkScanner scanner_;  // the calling thread's
  std::size_t bytesRead_ = 0;
  std::size_t slotCount_;
  std::unique_ptr<Slot[]> slots_;
  SlotQueue toScan_;
  LogHandover handover_;
  std::atomic<bool> stopReading_{false};  // the log is left: read no further
  // Last: started after, and stopped and joined before, the rest.
  std::jthread reader_;
  std::vector<std::jthread> scanners_;
};

}  // namespace lc
