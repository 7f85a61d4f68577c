/*
 * Turns a log read piece by piece into chunks of whole lines. For each piece the steps go MoveTo,
 * Append, Cut: Cut leaves the open line in `text_` for the next MoveTo, and `skipping_` makes
 * Append drop the rest of a line already cut.
 */
#include "scan/line_carry.h"

#include <algorithm>
#include <cstring>

#include "scan/line_texts.h"
#include "scan/log_bytes.h"

namespace lc {

std::size_t LineCarry::FirstLineEnd(std::string_view text) {
  const std::size_t at = text.find(kLineEnd);
  if (at == std::string_view::npos || at + 1 >= text.size()) return std::string_view::npos;
  return at + (text[at + 1] == kLineFeed ? 2 : 1);
}

std::size_t LineCarry::WholeLinesEnd(std::string_view text) {
  if (text.size() < 2) return 0;
  // Starting at the last byte but one keeps text[at + 1] in range: in "a\rb\r" the CR at 1 is
  // found and the result is 2.
  const std::size_t at = text.rfind(kLineEnd, text.size() - 2);
  if (at == std::string_view::npos) return 0;
  return at + (text[at + 1] == kLineFeed ? 2 : 1);
}

void LineCarry::MoveTo(LogChunk& chunk) {
  chunk.size = text_.size();
  if (text_.empty()) return;
  chunk.Reserve(text_.size());
  std::memcpy(chunk.bytes.data(), text_.data(), text_.size());
  text_.clear();
}

std::size_t LineCarry::Skipped(std::string_view fresh) {
  if (!skipping_) return 0;
  const std::size_t lineEnd = fresh.find(kLineEnd);
  if (lineEnd == std::string_view::npos) return fresh.size();  // still inside the cut line
  skipping_ = false;
  // The CR itself is kept, to end the cut line in the chunk.
  return lineEnd;
}

void LineCarry::Append(LogChunk& chunk, std::string_view fresh) {
  fresh.remove_prefix(Skipped(fresh));
  if (fresh.empty()) return;
  chunk.Reserve(chunk.size + fresh.size());
  std::memcpy(chunk.bytes.data() + chunk.size, fresh.data(), fresh.size());
  chunk.size += fresh.size();
}

void LineCarry::Cut(LogChunk& chunk, End end) {
  if (end != End::GoesOn) skipping_ = false;  // nothing follows
  if (end == End::LogEnd) return;
  const std::size_t size = chunk.size;
  const std::size_t cut = WholeLinesEnd({chunk.bytes.data(), size});
  if (end == End::GoesOn) {
    // The open line: its first 255 characters, and the CR that may end it.
    std::size_t content = size - cut;
    const bool closed = content > 0 && chunk.bytes[size - 1] == kLineEnd;
    if (closed) --content;
    const std::size_t kept = std::min(content, kLogLineLimit);
    text_.assign(chunk.bytes.data() + cut, kept);
    if (closed) {
      text_ += kLineEnd;
      skipping_ = false;
    } else {
      // Once an open line of 300 bytes is cut to 255, a next piece without a CR is dropped whole
      // and `content` is 255 again, so the flag must keep its old value.
      skipping_ = skipping_ || content > kLogLineLimit;
    }
  }
  chunk.size = cut;
}

}  // namespace lc
