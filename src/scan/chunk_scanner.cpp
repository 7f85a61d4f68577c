#include "scan/chunk_scanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "scan/stripped_bits.h"

namespace lc {

namespace {

// A line of more stripped characters is neither the new-user nor the
// hang-up line.
constexpr std::size_t kLongestWholeLine = kNewUserLine.size();

// Whether any bit of the class `Field` is set for the bytes [from, to) of
// the sorted chunk; from < to.
template <std::uint64_t ByteClasses::*Field>
bool AnyIn(const ByteClasses* classes, std::size_t from, std::size_t to) {
  std::size_t block = from / kClassBlock;
  const std::size_t last = (to - 1) / kClassBlock;
  const std::uint64_t first = (classes[block].*Field) >> (from % kClassBlock);
  if (block == last) return (first & LowBits(to - from)) != 0;
  if (first != 0) return true;
  for (++block; block < last; ++block) {
    if ((classes[block].*Field) != 0) return true;
  }
  return (classes[last].*Field & LowBits((to - 1) % kClassBlock + 1)) != 0;
}

// The 64 bits of class `Field` for the bytes from `from` on. The block
// after `from`'s is sorted too, or is the zero block after the chunk's last.
template <std::uint64_t ByteClasses::*Field>
std::uint64_t BitsFrom(const ByteClasses* classes, std::size_t from) {
  const std::size_t block = from / kClassBlock;
  const std::size_t shift = from % kClassBlock;
  // Shifted in two steps, so that a shift of 0 takes none of the next block.
  return (classes[block].*Field >> shift) |
         ((classes[block + 1].*Field << 1) << (kClassBlock - 1 - shift));
}

// Steps 3 and 4 on a stripped text of `length` characters: only a text of
// 13 or 16 characters can be the hang-up or the new-user line and is read
// whole; of any other only characters 4 to 6 are read.
template <class Bits>
LineTests TakeTests(const StrippedText<Bits>& text, std::size_t length) {
  LineTests tests;
  if (length == kHangupLine.size() || length == kNewUserLine.size()) {
    std::array<char, kLongestWholeLine> chars;
    const char* at = text.InPlace(length);
    if (at == nullptr) {
      text.Copy(0, length, chars.data());
      at = chars.data();
    }
    const bool newUserLength = length == kNewUserLine.size();
    tests.newUserLine = newUserLength && SameBytes(at, kNewUserLine);
    tests.test = PrefixTest(std::string_view(at, length));
    if (tests.test == LineTest::None && !newUserLength && SameBytes(at, kHangupLine)) {
      tests.test = LineTest::Hangup;
    }
  } else if (text.cutWidth == 0) {
    tests.test = text.PrefixTestUncut(length);
  } else {
    std::array<char, kTestedPrefix> chars;
    const std::size_t tested = std::min(length, kTestedPrefix);
    text.Copy(0, tested, chars.data());
    tests.test = PrefixTest(std::string_view(chars.data(), tested));
  }
  return tests;
}

// The tests on a line that is no user line.
template <class Bits>
void ApplyTests(const StrippedText<Bits>& text, std::size_t length, ChunkOutcome& outcome) {
  outcome.ApplyTests(TakeTests(text, length));
}

// The rules on a user-line candidate: a line of `length` (1 to 64) bytes
// whose kept bytes hold two hyphens or more. The user mark is found from the
// places of its hyphens, blanks and "#" in the stripped text, gathered from
// the kept bits, and only its name and tested characters are read. The
// blanks and "#" are sorted only once the stripped text holds a "--".
template <class Bits>
void TakeHyphenLine(ScanPath path, const char* line, std::size_t length, std::size_t readable,
                    std::uint64_t kept, std::uint64_t dropped, std::size_t stripped,
                    std::uint64_t hyphens, ChunkOutcome& outcome) {
  StrippedText<Bits> text{line, kept, dropped};
  if (dropped != 0) hyphens = Bits::Gather(hyphens, kept, dropped);
  // The user mark: the first "--", which a blank must follow.
  const std::uint64_t pairs = hyphens & (hyphens >> 1);
  if (pairs == 0) return ApplyTests(text, stripped, outcome);
  const auto mark = static_cast<std::size_t>(std::countr_zero(pairs));
  const std::size_t nameStart = mark + 3;
  if (nameStart > stripped) return ApplyTests(text, stripped, outcome);
  const MarkClasses sorted = SortMarks(path, line, length, readable);
  std::uint64_t blanks = sorted.blanks;
  std::uint64_t numbers = sorted.numbers;
  if (dropped != 0) {
    blanks = Bits::Gather(blanks, kept, dropped);
    numbers = Bits::Gather(numbers, kept, dropped);
  }
  if (((blanks >> (mark + 2)) & 1) == 0) return ApplyTests(text, stripped, outcome);

  std::size_t cutLength = stripped;
  if (numbers != 0) {
    text.cutAt = static_cast<std::size_t>(std::countr_zero(numbers));
    text.cutWidth = std::min(stripped, text.cutAt + kNumberCut) - text.cutAt;
    cutLength -= text.cutWidth;
  } else {
    // The last " --" whose blank stands at or after the name's start.
    const std::uint64_t nameEnds = blanks & (hyphens >> 1) & (hyphens >> 2) & ~LowBits(nameStart);
    if (nameEnds != 0) cutLength = static_cast<std::size_t>(64 - std::countl_zero(nameEnds));
  }
  // The name goes straight to the outcome: copied here and read back at
  // once, its bytes would wait for the stores that wrote them.
  const std::size_t nameLength =
      nameStart < cutLength ? std::min(kUserNameLimit, cutLength - nameStart) : 0;
  text.Copy(nameStart, nameLength, outcome.TakeUser(static_cast<std::uint8_t>(nameLength)));
  outcome.ApplyTests(TakeTests(text, cutLength));
}

// The rules on a line of `length` (1 to 64) bytes, of which `readable` (to
// the chunk's end) may be read, from the kept bits and hyphens of its
// bytes. A line with at most one hyphen left is no user line: only steps 3
// and 4 apply.
template <class Bits>
void TakeShortLine(ScanPath path, const char* line, std::size_t length, std::size_t readable,
                   std::uint64_t keptFrom, std::uint64_t hyphensFrom, ChunkOutcome& outcome) {
  const std::uint64_t inLine = ~std::uint64_t{0} >> (64 - length);
  const std::uint64_t kept = keptFrom & inLine;
  const std::uint64_t dropped = ~kept & inLine;
  const std::size_t stripped = dropped == 0 ? length : Bits::Count(kept);
  const std::uint64_t hyphens = hyphensFrom & kept;
  if ((hyphens & (hyphens - 1)) != 0) {
    return TakeHyphenLine<Bits>(path, line, length, readable, kept, dropped, stripped, hyphens,
                                outcome);
  }
  ApplyTests(StrippedText<Bits>{line, kept, dropped}, stripped, outcome);
}

// A line of more than 64 bytes: one without a hyphen and with at least 17
// characters left in its first 64 bytes is decided by its first six; any
// other goes through the full rules.
template <class Bits>
void TakeLongLine(const char* line, std::size_t start, std::size_t length,
                  const ByteClasses* classes, ChunkOutcome& outcome) {
  const bool hyphen = AnyIn<&ByteClasses::hyphens>(classes, start, start + length);
  if (!hyphen) {
    const std::uint64_t kept = BitsFrom<&ByteClasses::kept>(classes, start);
    if (Bits::Count(kept) > kLongestWholeLine) {
      return ApplyTests(StrippedText<Bits>{line, kept, ~kept}, kTestedPrefix, outcome);
    }
  }
  const std::uint64_t codes = BitsFrom<&ByteClasses::codes>(classes, start);
  const LineMarks marks{hyphen, (codes & LowBits(kTestedPrefix)) != 0};
  outcome.Apply(JudgeMarkedLine(std::string_view(line, length), marks));
}

template <class Bits>
void TakeLine(ScanPath path, const char* data, std::size_t size, std::size_t start, std::size_t end,
              const ByteClasses* classes, ChunkOutcome& outcome) {
  const std::size_t length = end - start;
  if (length == 0) return;  // an empty line meets no rule
  if (length > kClassBlock) {
    return TakeLongLine<Bits>(data + start, start, std::min(length, kLogLineLimit), classes,
                              outcome);
  }
  TakeShortLine<Bits>(path, data + start, length, size - start,
                      BitsFrom<&ByteClasses::kept>(classes, start),
                      BitsFrom<&ByteClasses::hyphens>(classes, start), outcome);
}

// The lines of the chunk in order, its bytes sorted a piece of 4 KiB ahead
// of them, so that a piece's bytes and classes are still in the first-level
// cache while its lines are taken. A line ending in a block needs the classes
// of that block and the next one. The line ends of a block are taken from
// its bits one after another, not found from each line's start: the next
// line's end is then known before the line before it is judged.
constexpr std::size_t kSortAhead = 64;

template <class Bits>
void TakeLines(ScanPath path, const char* data, std::size_t size, ByteClasses* classes,
               std::size_t blocks, ChunkOutcome& outcome) {
  std::uint64_t carry = 0;
  std::size_t sorted = 0;
  std::size_t start = 0;
  for (std::size_t block = 0; block < blocks; ++block) {
    if (block + 1 >= sorted && sorted < blocks) {
      const std::size_t end = std::min(blocks, sorted + kSortAhead);
      SortBlocks(path, data, size, sorted, end, classes, carry);
      sorted = end;
    }
    std::uint64_t ends = classes[block].lineEnds;
    while (ends != 0) {
      const std::size_t end =
          block * kClassBlock + static_cast<std::size_t>(std::countr_zero(ends));
      ends &= ends - 1;
      TakeLine<Bits>(path, data, size, start, end, classes, outcome);
      start = end + 1;
      if (start < size && data[start] == '\n') ++start;
    }
  }
  if (start < size) TakeLine<Bits>(path, data, size, start, size, classes, outcome);
}

// The line rules inlined whole into the loop over the lines.
__attribute__((flatten)) void TakeLinesPlain(ScanPath path, const char* data, std::size_t size,
                                             ByteClasses* classes, std::size_t blocks,
                                             ChunkOutcome& outcome) {
  TakeLines<PlainBits>(path, data, size, classes, blocks, outcome);
}

#if defined(__x86_64__)
// Everything the lines call, inlined here, is built for AVX2, BMI1 and BMI2
// (tzcnt, blsr, andn, pext, pdep), LZCNT and POPCNT, as the path requires.
__attribute__((target("avx2,bmi,bmi2,lzcnt,popcnt"), flatten)) void TakeLinesBmi2(
    ScanPath path, const char* data, std::size_t size, ByteClasses* classes, std::size_t blocks,
    ChunkOutcome& outcome) {
  TakeLines<Bmi2Bits>(path, data, size, classes, blocks, outcome);
}
#endif

}  // namespace

void ChunkScanner::Scan(std::string_view chunk, ChunkOutcome& outcome) {
  const std::size_t size = chunk.size();
  const std::size_t blocks = (size + kClassBlock - 1) / kClassBlock;
  if (classes_.size() < blocks + 1) classes_.resize(blocks + 1);
  classes_[blocks] = ByteClasses{0, 0, 0, 0};
#if defined(__x86_64__)
  if (path_ == ScanPath::Avx2) {
    return TakeLinesBmi2(path_, chunk.data(), size, classes_.data(), blocks, outcome);
  }
#endif
  TakeLinesPlain(path_, chunk.data(), size, classes_.data(), blocks, outcome);
}

}  // namespace lc
