#include "scan/chunk_scanner.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace lc {

namespace {

constexpr std::string_view kNewUserStart = " *** N";  // the new-user line's first six characters

// Whether any bit of the class `Field` is set for the bytes [from, to) of
// the sorted chunk; from < to.
template <std::uint64_t ByteClasses::*Field>
bool AnyIn(const ByteClasses* classes, std::size_t from, std::size_t to) {
  std::size_t block = from / kClassBlock;
  const std::size_t last = (to - 1) / kClassBlock;
  const std::uint64_t first = (classes[block].*Field) >> (from % kClassBlock);
  if (block == last) {
    const std::size_t width = to - from;
    return (width < kClassBlock ? first & ((std::uint64_t{1} << width) - 1) : first) != 0;
  }
  if (first != 0) return true;
  for (++block; block < last; ++block) {
    if ((classes[block].*Field) != 0) return true;
  }
  const std::size_t tail = (to - 1) % kClassBlock + 1;
  const std::uint64_t bits = classes[last].*Field;
  return (tail < kClassBlock ? bits & ((std::uint64_t{1} << tail) - 1) : bits) != 0;
}

}  // namespace

void ChunkScanner::Scan(std::string_view chunk, ChunkOutcome& outcome) {
  const std::size_t size = chunk.size();
  const char* data = chunk.data();
  const std::size_t blocks = (size + kClassBlock - 1) / kClassBlock;
  if (classes_.size() < blocks) classes_.resize(blocks);
  SortBytes(path_, data, size, classes_.data());

  std::size_t start = 0;
  for (std::size_t block = 0; block < blocks; ++block) {
    std::uint64_t ends = classes_[block].lineEnds;
    while (ends != 0) {
      const std::size_t end =
          block * kClassBlock + static_cast<std::size_t>(std::countr_zero(ends));
      ends &= ends - 1;
      TakeLine(data, start, end, outcome);
      start = end + 1;
      if (start < size && data[start] == '\n') ++start;
    }
  }
  if (start < size) TakeLine(data, start, size, outcome);
}

void ChunkScanner::TakeLine(const char* data, std::size_t start, std::size_t end,
                            ChunkOutcome& outcome) const {
  const std::size_t length = std::min(end - start, kLogLineLimit);
  if (length == 0) return;  // an empty line meets no rule
  const ByteClasses* classes = classes_.data();
  const LineMarks marks{
      AnyIn<&ByteClasses::hyphens>(classes, start, start + length),
      AnyIn<&ByteClasses::codes>(classes, start, start + std::min(length, kTestedPrefix))};
  const char* line = data + start;
  // A line without a hyphen and with no code among its first six bytes is
  // tested on those bytes as they stand, unless they begin the new-user line.
  if (!marks.hyphen && !marks.codeInPrefix &&
      (length < kTestedPrefix || std::memcmp(line, kNewUserStart.data(), kTestedPrefix) != 0)) {
    if (length >= 5 && line[3] == 'o' && line[4] == 'n') {
      outcome.Logon();
    } else if (length >= 6 && line[4] == 'f' && line[5] == 'f') {
      outcome.Logoff();
    }
    return;
  }
  outcome.Apply(JudgeMarkedLine(std::string_view(line, length), marks));
}

}  // namespace lc
