#pragma once

#include <cstdint>
#include <vector>

namespace lc {

// A run of bytes [start, end): file offsets or addresses alike.
struct ByteRange {
  std::uint64_t start;
  std::uint64_t end;
};

// The parts of `covered` that lie in none of `excluded`, in the order of
// `covered`; empty parts are dropped. The program's start-up check and the
// build's seal tool cut the same pieces out of the same bytes with it.
std::vector<ByteRange> WithoutRanges(const std::vector<ByteRange>& covered,
                                     std::vector<ByteRange> excluded);

}  // namespace lc
