#include "scan/log_chunk_reader.h"

#include <algorithm>
#include <cstring>

#include "scan/line_state_machine.h"

namespace lc {

namespace {
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
}  // namespace

LogChunkReader::LogChunkReader(TextFile& log, IoState& io) : log_(log), io_(io) {}

bool LogChunkReader::Next(std::vector<char>& chunk, std::size_t chunkBytes) {
  while (!ended_) {
    chunk.assign(carry_.begin(), carry_.end());
    carry_.clear();
    chunk.resize(Fill(chunk, chunk.size(), std::max<std::size_t>(chunkBytes, 1)));
    Cut(chunk);
    if (!chunk.empty()) return true;
  }
  return false;
}

std::size_t LogChunkReader::Fill(std::vector<char>& chunk, std::size_t size,
                                 std::size_t chunkBytes) {
  const std::size_t limit = size + chunkBytes;
  chunk.resize(limit);
  while (size < limit) {
    std::size_t got = log_.ReadBytes(chunk.data() + size,
                                     std::min(limit - size, TextFile::kBufferSize), Unguarded);
    if (io_.Pending()) {
      error_ = io_.Take();
      ended_ = true;
      return size;
    }
    if (got == 0) {
      ended_ = true;
      return size;
    }
    const bool shortRead = got < std::min(limit - size, TextFile::kBufferSize);
    if (skipping_) {
      char* fresh = chunk.data() + size;
      const auto* lineEnd = static_cast<char*>(std::memchr(fresh, kCarriageReturn, got));
      if (lineEnd == nullptr) continue;  // still inside the cut line
      got -= static_cast<std::size_t>(lineEnd - fresh);
      std::memmove(fresh, lineEnd, got);
      skipping_ = false;
    }
    size += got;
    // After a short read the chunk goes as it is, so that the next read asks
    // for a whole buffer again, as the line reader's does.
    if (shortRead) break;
  }
  return size;
}

void LogChunkReader::Cut(std::vector<char>& chunk) {
  if (ended_ && error_ == 0) return;  // the end of the log: everything is a line
  const std::size_t size = chunk.size();
  std::size_t cut = 0;
  if (size >= 2) {
    // The last CR before the last byte.
    const auto* first = chunk.data();
    for (std::size_t at = size - 1; at-- > 0;) {
      if (first[at] == kCarriageReturn) {
        cut = at + 1;
        if (first[cut] == kLineFeed) ++cut;
        break;
      }
    }
  }
  if (error_ == 0) {
    // The open line: its first 255 characters, and the CR that may end it.
    std::size_t content = size - cut;
    const bool closed = content > 0 && chunk[size - 1] == kCarriageReturn;
    if (closed) --content;
    const std::size_t kept = std::min(content, kLogLineLimit);
    carry_.assign(chunk.data() + cut, kept);
    if (closed) {
      carry_ += kCarriageReturn;
      skipping_ = false;
    } else {
      skipping_ = skipping_ || content > kLogLineLimit;
    }
  }
  chunk.resize(cut);
}

}  // namespace lc
