/*
 * Cuts holes out of each covered range by moving a start past them and keeping the gap before each
 * one. This needs the holes sorted by start, as start only moves forward.
 */
#include "platform/byte_ranges.h"

#include <algorithm>

namespace lc {

std::vector<ByteRange> WithoutRanges(const std::vector<ByteRange>& covered,
                                     std::vector<ByteRange> excluded) {
  std::sort(excluded.begin(), excluded.end(),
            [](const ByteRange& a, const ByteRange& b) { return a.start < b.start; });
  std::vector<ByteRange> parts;
  for (const ByteRange& range : covered) {
    std::uint64_t start = range.start;
    for (const ByteRange& hole : excluded) {
      if (hole.end <= start || hole.start >= range.end) continue;
      if (hole.start > start) parts.push_back({start, hole.start});
      // [0, 10) without [2, 4) and [3, 6) gives [0, 2) and [6, 10).
      start = std::max(start, hole.end);
    }
    if (start < range.end) parts.push_back({start, range.end});
  }
  return parts;
}

}  // namespace lc
