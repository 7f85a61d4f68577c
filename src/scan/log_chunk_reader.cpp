#include "scan/log_chunk_reader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "scan/line_texts.h"

namespace lc {

LogChunkReader::LogChunkReader(TextFile& log) : log_(log) {}

bool LogChunkReader::Next(LogChunk& chunk, std::size_t chunkBytes) {
  chunkBytes = std::max<std::size_t>(chunkBytes, 1);
  while (!ended_) {
    // Room for the longest carry and the fresh bytes, taken once.
    chunk.Reserve(kLogLineLimit + 1 + chunkBytes);
    carry_.MoveTo(chunk);
    Fill(chunk, chunkBytes);
    const LineCarry::End end = !ended_       ? LineCarry::End::GoesOn
                               : error_ == 0 ? LineCarry::End::LogEnd
                                             : LineCarry::End::Failure;
    carry_.Cut(chunk, end);
    if (chunk.size != 0) return true;
  }
  return false;
}

void LogChunkReader::Fill(LogChunk& chunk, std::size_t chunkBytes) {
  const std::size_t limit = chunk.size + chunkBytes;
  std::size_t& size = chunk.size;
  while (size < limit) {
    const std::size_t wanted = std::min(limit - size, TextFile::kBufferSize);
    std::size_t got = 0;
    if (const int error = log_.ReadBytes(chunk.bytes.data() + size, wanted, got); error != 0) {
      error_ = error;
      ended_ = true;
      return;
    }
    if (got == 0) {
      ended_ = true;
      return;
    }
    const bool shortRead = got < wanted;
    char* fresh = chunk.bytes.data() + size;
    if (const std::size_t skipped = carry_.Skipped({fresh, got}); skipped != 0) {
      if (skipped == got) continue;  // still inside the cut line
      got -= skipped;
      std::memmove(fresh, fresh + skipped, got);
    }
    size += got;
    // After a short read the chunk goes as it is, so that the next read asks
    // for a whole buffer again, as the line reader's does.
    if (shortRead) return;
  }
}

}  // namespace lc
