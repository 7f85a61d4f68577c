#include "scan/log_chunk_reader.h"

#include <algorithm>
#include <cstring>

#include "scan/line_state_machine.h"
#include "scan/log_bytes.h"

namespace lc {

LogChunkReader::LogChunkReader(TextFile& log) : log_(log) {}

bool LogChunkReader::Next(LogChunk& chunk, std::size_t chunkBytes) {
  chunkBytes = std::max<std::size_t>(chunkBytes, 1);
  while (!ended_) {
    // Room for the longest carry and the fresh bytes, taken once.
    if (const std::size_t room = kLogLineLimit + 1 + chunkBytes; chunk.bytes.size() < room) {
      chunk.bytes.resize(room);
    }
    std::memcpy(chunk.bytes.data(), carry_.data(), carry_.size());
    chunk.size = carry_.size();
    carry_.clear();
    Fill(chunk, chunkBytes);
    Cut(chunk);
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
    if (skipping_) {
      char* fresh = chunk.bytes.data() + size;
      const auto* lineEnd = static_cast<char*>(std::memchr(fresh, kLineEnd, got));
      if (lineEnd == nullptr) continue;  // still inside the cut line
      got -= static_cast<std::size_t>(lineEnd - fresh);
      std::memmove(fresh, lineEnd, got);
      skipping_ = false;
    }
    size += got;
    // After a short read the chunk goes as it is, so that the next read asks
    // for a whole buffer again, as the line reader's does.
    if (shortRead) return;
  }
}

void LogChunkReader::Cut(LogChunk& chunk) {
  if (ended_ && error_ == 0) return;  // the end of the log: everything is a line
  const std::size_t size = chunk.size;
  std::size_t cut = 0;
  if (size >= 2) {
    // The last CR before the last byte.
    const char* first = chunk.bytes.data();
    for (std::size_t at = size - 1; at-- > 0;) {
      if (first[at] == kLineEnd) {
        cut = at + 1;
        if (first[cut] == kLineFeed) ++cut;
        break;
      }
    }
  }
  if (error_ == 0) {
    // The open line: its first 255 characters, and the CR that may end it.
    std::size_t content = size - cut;
    const bool closed = content > 0 && chunk.bytes[size - 1] == kLineEnd;
    if (closed) --content;
    const std::size_t kept = std::min(content, kLogLineLimit);
    carry_.assign(chunk.bytes.data() + cut, kept);
    if (closed) {
      carry_ += kLineEnd;
      skipping_ = false;
    } else {
      skipping_ = skipping_ || content > kLogLineLimit;
    }
  }
  chunk.size = cut;
}

}  // namespace lc
