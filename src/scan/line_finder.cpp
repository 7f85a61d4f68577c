#include "scan/line_finder.h"

#include "scan/colour_codes.h"
#include "scan/line_state_machine.h"

namespace lc {

std::span<const LineFinder::Line> LineFinder::Find(std::string_view chunk) {
  const std::size_t size = chunk.size();
  if (stripped_.size() < StrippedRoom(size)) stripped_.resize(StrippedRoom(size));
  if (spans_.size() < SpanRoom(size)) spans_.resize(SpanRoom(size));
  // Each long line takes more bytes of the chunk than its 255 stripped ones.
  if (longLines_.size() < size) longLines_.resize(size);
  const std::size_t count = kernels_.findLines(chunk.data(), size, stripped_.data(), spans_.data());
  lines_.clear();
  std::size_t longWritten = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const LineSpan span = spans_[i];
    if (span.rawLine == 0) {
      lines_.push_back({{stripped_.data() + span.start, span.length}, span.hyphen != 0});
      continue;
    }
    char* out = longLines_.data() + longWritten;
    const std::size_t written = StripColourCodesInto(chunk.substr(span.start, span.length), out);
    longWritten += written;
    lines_.push_back({{out, written}, true});
  }
  return lines_;
}

}  // namespace lc
