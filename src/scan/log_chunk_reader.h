#pragma once

#include <cstddef>

#include "io/text_file.h"
#include "scan/line_carry.h"
#include "scan/log_chunk.h"

namespace lc {

// Cuts an open log into chunks of whole lines for the chunk scanner, reading
// it by reads of TextFile::kBufferSize bytes (fewer only where a chunk has
// less room), as the line reader does.
//
// A chunk is cut after its last CR that is followed by another byte read so
// far (with the LF after it), so a line counts as read once a byte after its
// CR is read, exactly as for the line reader, also when the next read fails.
// What follows the cut is carried into the next chunk (LineCarry). At the
// end of the file (or its 0x1A) the last chunk holds everything left.
class LogChunkReader {
 public:
  explicit LogChunkReader(TextFile& log);

  // Fills `chunk` with the next chunk's bytes, reading at most `chunkBytes`
  // (at least 1) fresh ones; false when the log has no more lines. A failed
  // read is kept here, not in the file's IoState, so that it neither stops
  // the reports of the lines read before it nor touches state that another
  // thread reads: after a failed read, Error() gives its number, the chunk
  // holds the lines read before it, and there is no chunk after that. Calls
  // may come from any thread, one at a time.
  bool Next(LogChunk& chunk, std::size_t chunkBytes);
  [[nodiscard]] int Error() const { return error_; }

  // For a reader that goes on from here by reads at offsets: the log, the
  // line carried to the next chunk, and whether the reads have ended (at the
  // end of the log, its 0x1A or a failure).
  TextFile& Log() { return log_; }
  LineCarry& Carry() { return carry_; }
  bool Ended() const { return ended_ || log_.EndMarkRead(); }

 private:
  // Reads into `chunk` after its bytes until `chunkBytes` more are read, a
  // read comes back short or the file ends.
  void Fill(LogChunk& chunk, std::size_t chunkBytes);

  TextFile& log_;
  LineCarry carry_;
  bool ended_ = false;
  int error_ = 0;
};

}  // namespace lc
