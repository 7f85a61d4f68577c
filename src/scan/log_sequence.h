#pragma once

#include "scan/log_chunk_reader.h"

namespace lc {

// The logs of one scan as the thread that opens and closes them sees them,
// for ChunkPipeline::ScanLogs, which calls it on that thread alone. A log is
// opened (OpenNext) as soon as the one before has been read to its end
// without a failure, which may be while the reports of earlier chunks are
// still to come; what the SysOp sees of a log (its turn: the progress lines,
// the reports, its failures) comes in log order all the same, the turn of
// each log beginning (BeginTurn) after every report of the one before, and
// ending (EndTurn) after every report of its own.
class LogSequence {
 public:
  virtual ~LogSequence() = default;

  // Closes the log read last, which has been read to its end without a
  // failure (none before the first call), and opens the next one: its
  // reader, valid until the next call; null when there is no log to read,
  // the last closed, or a close or open failed (held for its turn: nothing
  // is opened after it).
  virtual LogChunkReader* OpenNext() = 0;
  // The next log's turn begins: false when there is none (the last log's
  // turn has ended); else its progress lines, or the stop at the log that
  // could not be opened.
  virtual bool BeginTurn() = 0;
  // The turn of the log whose turn began last ends, every chunk it read
  // reported: raises its failed read (`readError`, not 0) or its failed
  // close.
  virtual void EndTurn(int readError) = 0;
};

}  // namespace lc
