#include "scan/chunk_scanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

namespace lc {

namespace {

constexpr std::string_view kNewUserStart = kNewUserLine.substr(0, kTestedPrefix);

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

// The 64 bits of class `Field` for the bytes from `from` on (bits past the
// chunk are 0).
template <std::uint64_t ByteClasses::*Field>
std::uint64_t BitsFrom(const ByteClasses* classes, std::size_t blocks, std::size_t from) {
  const std::size_t block = from / kClassBlock;
  const std::size_t shift = from % kClassBlock;
  std::uint64_t bits = (classes[block].*Field) >> shift;
  if (shift != 0 && block + 1 < blocks)
    bits |= (classes[block + 1].*Field) << (kClassBlock - shift);
  return bits;
}

// The first six characters of a line once its codes are removed, found from
// the code bits of its first 64 bytes (`codes`, with the line's `length`):
// each code character that is not itself a code's second character drops
// itself and the byte after it. Gives the number of characters found (up to
// six), or none when they may lie past those 64 bytes.
std::optional<std::size_t> StrippedPrefix(const char* line, std::size_t length, std::uint64_t codes,
                                          std::array<char, 6>& prefix) {
  const std::uint64_t inLine =
      length >= kClassBlock ? ~std::uint64_t{0} : (std::uint64_t{1} << length) - 1;
  std::uint64_t dropped = 0;
  for (std::uint64_t left = codes & inLine; left != 0; left &= ~dropped) {
    dropped |= std::uint64_t{3} << std::countr_zero(left);
  }
  std::uint64_t kept = ~dropped & inLine;
  std::size_t found = 0;
  for (; found < prefix.size() && kept != 0; ++found) {
    prefix[found] = line[std::countr_zero(kept)];
    kept &= kept - 1;
  }
  if (found < prefix.size() && length > kClassBlock) return std::nullopt;
  return found;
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
      TakeLine(data, start, end, blocks, outcome);
      start = end + 1;
      if (start < size && data[start] == '\n') ++start;
    }
  }
  if (start < size) TakeLine(data, start, size, blocks, outcome);
}

void ChunkScanner::TakeLine(const char* data, std::size_t start, std::size_t end,
                            std::size_t blocks, ChunkOutcome& outcome) const {
  const std::size_t length = std::min(end - start, kLogLineLimit);
  if (length == 0) return;  // an empty line meets no rule
  const ByteClasses* classes = classes_.data();
  // Most lines lie within 64 bytes: their marks come from one window of bits.
  const std::uint64_t codes = BitsFrom<&ByteClasses::codes>(classes, blocks, start);
  const std::uint64_t prefixBits = (std::uint64_t{1} << std::min(length, kTestedPrefix)) - 1;
  const bool hyphen = length <= kClassBlock
                          ? (BitsFrom<&ByteClasses::hyphens>(classes, blocks, start) &
                             (~std::uint64_t{0} >> (kClassBlock - length))) != 0
                          : AnyIn<&ByteClasses::hyphens>(classes, start, start + length);
  const LineMarks marks{hyphen, (codes & prefixBits) != 0};
  const char* line = data + start;
  // A line without a hyphen is tested on its first six characters only,
  // unless they begin the new-user line: as its bytes stand when no code
  // lies among them, else as the code bits give them.
  if (!marks.hyphen) {
    std::array<char, kTestedPrefix> stripped;
    std::optional<std::size_t> found = std::min(length, kTestedPrefix);
    const char* tested = line;
    if (marks.codeInPrefix) {
      found = StrippedPrefix(line, length, codes, stripped);
      tested = stripped.data();
    }
    if (found &&
        (*found < kTestedPrefix || std::memcmp(tested, kNewUserStart.data(), kTestedPrefix) != 0)) {
      const LineTest test = PrefixTest(std::string_view(tested, *found));
      if (test == LineTest::Logon) {
        outcome.Logon();
      } else if (test == LineTest::Logoff) {
        outcome.Logoff();
      }
      return;
    }
  }
  outcome.Apply(JudgeMarkedLine(std::string_view(line, length), marks));
}

}  // namespace lc
