#include "scan/line_finder.h"

namespace lc {

std::size_t LineFinder::FindSpans(std::string_view chunk) {
  const std::size_t size = chunk.size();
  if (stripped_.size() < StrippedRoom(size)) stripped_.resize(StrippedRoom(size));
  spans_.Reserve(SpanRoom(size));
  // Each long line takes more bytes of the chunk than its 255 stripped ones.
  longLines_.Reserve(size);
  longWritten_ = 0;
  return kernels_.findLines(chunk.data(), size, stripped_.data(), spans_.Data());
}

std::string_view LineFinder::StripLong(std::string_view start) {
  char* out = longLines_.Data() + longWritten_;
  const std::size_t written = StripColourCodesInto(start, out);
  longWritten_ += written;
  return {out, written};
}

}  // namespace lc
