#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "io/text_file.h"

namespace lc {

// Cuts an open log into chunks of whole lines for the chunk scanner, reading
// it by reads of TextFile::kBufferSize bytes (fewer only where a chunk has
// less room), as the line reader does.
//
// A chunk is cut after its last CR that is followed by another byte read so
// far (with the LF after it), so a line counts as read once a byte after its
// CR is read, exactly as for the line reader, also when the next read fails.
// What follows the cut is carried into the next chunk, at most its first 255
// characters: the rest of a longer line is dropped while it is read, so a
// line of any length streams through chunks of bounded size. At the end of
// the file (or its 0x1A) the last chunk holds everything left.
// A chunk's bytes: the first `size` of `bytes`, which only grows, so that a
// chunk reused is not cleared again.
struct LogChunk {
  std::vector<char> bytes;
  std::size_t size = 0;

  std::string_view Text() const { return {bytes.data(), size}; }
};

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

 private:
  // Reads into `chunk` after its bytes until `chunkBytes` more are read, a
  // read comes back short or the file ends.
  void Fill(LogChunk& chunk, std::size_t chunkBytes);
  // Cuts `chunk` to its whole lines and keeps the rest as the carry.
  void Cut(LogChunk& chunk);

  TextFile& log_;
  std::string carry_;
  bool skipping_ = false;  // the carried line is cut; its rest up to the CR is dropped
  bool ended_ = false;
  int error_ = 0;
};

}  // namespace lc
