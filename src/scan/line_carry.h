#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "scan/log_chunk.h"

namespace lc {

// The open line at the end of the bytes of a log read so far, carried to the
// front of the bytes that follow it: its first 255 characters at most, and
// the CR that ends it when that CR is the last byte read (its LF may come
// next). The rest of a longer line is dropped as it is read, so that a line
// of any length passes through pieces of bounded size. A line counts as read
// once a byte after its CR is read: the cut comes after the last such CR.
class LineCarry {
 public:
  // How the bytes being cut end.
  enum class End {
    GoesOn,   // more bytes follow: the open line is carried
    LogEnd,   // the end of the log (or its 0x1A): everything is a line
    Failure,  // a read failed: the open line is dropped
  };

  bool Empty() const { return text_.empty(); }

  // Where the first line of `text` ends, after its CR and an LF right
  // after it, counting only a CR followed by another byte of `text`; npos
  // when none does.
  static std::size_t FirstLineEnd(std::string_view text);
  // Where the whole lines at the front of `text` end: after its last CR that
  // is followed by another byte of it (and after an LF right after that CR);
  // 0 when no line of it is whole yet.
  static std::size_t WholeLinesEnd(std::string_view text);

  // Puts the carried bytes at the front of `chunk`, which then holds them
  // alone, and carries nothing more.
  void MoveTo(LogChunk& chunk);
  // How many bytes at the front of `fresh`, read after the carried ones,
  // belong to the rest of a line cut at 255 characters and are dropped: up
  // to its CR, or all of them while none comes.
  std::size_t Skipped(std::string_view fresh);
  // Adds `fresh` to `chunk` less the bytes Skipped drops.
  void Append(LogChunk& chunk, std::string_view fresh);
  // Cuts `chunk` (the carried bytes and those read after them) to its whole
  // lines, as `end` says, and carries what follows them.
  void Cut(LogChunk& chunk, End end);

 private:
  std::string text_;
  bool skipping_ = false;  // the carried line is cut; its rest up to the CR is dropped
};

}  // namespace lc
