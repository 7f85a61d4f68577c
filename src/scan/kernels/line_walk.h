#pragma once

// The vector stage's walk over a chunk, written once and built into each
// instruction set's file with that set's block operations. Internal to each
// such file (an unnamed namespace), and free of the standard library's
// templates, for the reason kernel_list.h gives.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scan/kernels/line_spans.h"
#include "scan/line_texts.h"
#include "scan/log_bytes.h"

namespace lc::kernels {
namespace {

// Which bytes of a block are line ends (CR), hyphens, and colour-code
// characters ("^" or 0x03).
struct BlockMarks {
  std::uint64_t lineEnds;
  std::uint64_t hyphens;
  std::uint64_t codes;
};

constexpr std::uint64_t LowBits(std::size_t count) {
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

constexpr std::size_t LengthOf(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

constexpr bool Holds(const char* text, char c) {
  for (; *text != '\0'; ++text) {
    if (*text == c) return true;
  }
  return false;
}

// A line without a hyphen is no user line and not the hang-up line.
static_assert(Holds(kUserMarkText, kHyphen) && Holds(kHangupText, kHyphen));
constexpr std::size_t kNewUserLength = LengthOf(kNewUserText);

// Whether a stripped line that holds no hyphen cannot change the state: the
// new-user line is told by its length, a logon or logoff line by the first
// character of its test, and a line too short for the logon test (the
// first) is neither. Both characters are read whatever the length, with no
// branch: a stripped line is followed by its line end and at least 64 more
// bytes of room. The length test bounds the lines handed on (SpanRoom).
bool CannotChangeState(const char* text, std::size_t length) {
  static_assert(kLogonAt < kLogoffAt);
  return (length != kNewUserLength) &
         ((length < kLogonAt + 2) |
          ((text[kLogonAt] != kLogonText[0]) & (text[kLogoffAt] != kLogoffText[0])));
}

// The bytes the colour codes of a block drop, from its code bits and `carry`
// (1 when the byte before the block began a code, so that the block's first
// byte goes with it), which it leaves set for the next block. A run of code
// characters drops itself and, when its length is odd, the byte after it:
// the subtraction finds, for each run, whether it started at an even or an
// odd place, without a walk from bit to bit. As a line end is no code
// character, the walk begins afresh on every line, as StripColourCodes
// does on each; what a code at a line's end takes is the line end, which is
// kept all the same.
std::uint64_t DroppedBits(std::uint64_t codes, std::uint64_t& carry) {
  constexpr std::uint64_t kOddBits = 0xAAAAAAAAAAAAAAAAull;
  const std::uint64_t starts = codes & ~carry;
  const std::uint64_t pairs = (((starts << 1) | kOddBits) - starts) ^ kOddBits;
  const std::uint64_t second = pairs ^ (codes | carry);
  const std::uint64_t first = pairs & codes;
  carry = first >> 63;
  return first | second;
}

// Of the line ends `ends`, those whose line holds a byte of `marks` (none of
// them a line end). `carry` is 1 when the line open at the block's start
// already holds one, and is left so for the next block: adding a mark to the
// bits between the line ends carries up to the end of the mark's line, and
// no further.
std::uint64_t EndsOfLinesHolding(std::uint64_t ends, std::uint64_t marks, std::uint64_t& carry) {
  std::uint64_t sum;
  const bool over = __builtin_add_overflow(~ends, marks, &sum);
  const bool overAgain = __builtin_add_overflow(sum, carry, &sum);
  carry = static_cast<std::uint64_t>(over | overAgain);
  return sum & ends;
}

// The walk's place between blocks, in locals of FindLinesWith so that they
// stay in registers: the kernels' stores of bytes could alias anything in
// memory. Places in the chunk are pointers and the spans a pointer that
// moves on, which leaves the per-line loop fewer values to hold.
struct WalkState {
  LineSpan* next;                 // where the next line handed on goes
  const char* lineStart;          // of the line being found
  std::uint64_t carry = 0;        // the block before began a code that takes the next byte
  std::size_t written = 0;        // stripped bytes
  std::size_t strippedStart = 0;  // of the line being found, in the stripped bytes
  std::uint64_t hyphenCarry = 0;  // the line open holds a hyphen
};

// The line from state.lineStart to `end` (its CR, or the chunk's end), whose
// stripped text ends at `strippedEnd`, and which holds a hyphen or not;
// then the next line begins past the CR and an LF after it, which are kept.
// `kMayEndChunk` false tells that a byte follows the CR, or else the chunk
// ends at `chunkEnd`.
template <bool kMayEndChunk = true>
inline __attribute__((always_inline)) void TakeLine(WalkState& state, const char* chunk,
                                                    const char* chunkEnd, const char* stripped,
                                                    const char* end, std::size_t strippedEnd,
                                                    bool hyphen) {
  const char* start = state.lineStart;
  const std::size_t strippedStart = state.strippedStart;
  state.lineStart = end + 1;
  state.strippedStart = strippedEnd + 1;
  if ((!kMayEndChunk || state.lineStart < chunkEnd) && *state.lineStart == kLineFeed) {
    ++state.lineStart;
    ++state.strippedStart;
  }
  // An empty line is judged as the others are: it is too rare to be worth
  // a branch of its own.
  const auto length = static_cast<std::size_t>(end - start);
  if (length > kLogLineLimit) [[unlikely]] {
    *state.next++ = LineSpan{static_cast<std::uint32_t>(start - chunk), kLogLineLimit, 1, 1};
    return;
  }
  // Whether a line is handed on follows no pattern a branch could guess:
  // every line is written, and counted only when it is handed on.
  const std::size_t strippedLength = strippedEnd - strippedStart;
  const bool handedOn = hyphen | !CannotChangeState(stripped + strippedStart, strippedLength);
  *state.next = LineSpan{static_cast<std::uint32_t>(strippedStart),
                         static_cast<std::uint32_t>(strippedLength), 0, hyphen};
  state.next += handedOn;
}

// One block of `count` bytes (64 but for the chunk's last), at `bytes`,
// which stand at `place` in the chunk (`bytes` may be a copy); `kLast` false
// tells that more bytes of the chunk follow it.
template <class Set, bool kLast>
inline __attribute__((always_inline)) void TakeBlock(WalkState& state, const char* chunk,
                                                     const char* chunkEnd, char* stripped,
                                                     const char* place, const char* bytes,
                                                     std::size_t count) {
  const BlockMarks marks = Set::Mark(bytes);
  const std::uint64_t valid = LowBits(count);
  // Line ends stay, so that each line's stripped text ends where its line end stands.
  const std::uint64_t keep = (~DroppedBits(marks.codes, state.carry) | marks.lineEnds) & valid;
  const std::size_t base = state.written;
  state.written += Set::Compact(bytes, keep, stripped + base);
  const std::uint64_t ends = marks.lineEnds & valid;
  const std::uint64_t withHyphen =
      EndsOfLinesHolding(ends, marks.hyphens & valid, state.hyphenCarry);
  for (std::uint64_t left = ends; left != 0; left &= left - 1) {
    const auto bit = static_cast<std::size_t>(__builtin_ctzll(left));
    // The bits up to the line end's and its own, which is kept: no shift
    // by the bit's place.
    const std::uint64_t upTo = left ^ (left - 1);
    TakeLine<kLast>(state, chunk, chunkEnd, stripped, place + bit,
                    base + Set::Count(keep & upTo) - 1, ((withHyphen >> bit) & 1) != 0);
  }
}

// The walk over a chunk (FindLinesKernel). `Set` gives the instruction
// set's block operations:
//   static BlockMarks Mark(const char* block);
//   static std::size_t Compact(const char* block, std::uint64_t keep, char* out);
//     (the kept bytes of the block, in order, at `out`; may write 64 bytes)
//   static std::size_t Count(std::uint64_t bits);
template <class Set>
std::size_t FindLinesWith(const char* chunk, std::size_t size, char* stripped, LineSpan* lines) {
  WalkState state{lines, chunk};
  const char* const chunkEnd = chunk + size;
  const std::size_t whole = size / kBlockBytes;
  // The last whole block ends the chunk when no short one follows it.
  const std::size_t followed = whole * kBlockBytes < size ? whole : whole - (whole != 0);
  const char* const followedEnd = chunk + followed * kBlockBytes;
  for (const char* place = chunk; place != followedEnd; place += kBlockBytes) {
    TakeBlock<Set, false>(state, chunk, chunkEnd, stripped, place, place, kBlockBytes);
  }
  if (followed < whole) {
    TakeBlock<Set, true>(state, chunk, chunkEnd, stripped, followedEnd, followedEnd, kBlockBytes);
  }
  if (whole * kBlockBytes < size) {
    // A short last block is taken from a copy with blanks after it, none of them kept.
    char last[kBlockBytes];
    const char* const place = chunk + whole * kBlockBytes;
    const std::size_t count = size - whole * kBlockBytes;
    std::memset(last, ' ', sizeof last);
    std::memcpy(last, place, count);
    TakeBlock<Set, true>(state, chunk, chunkEnd, stripped, place, last, count);
  }
  if (state.lineStart < chunkEnd) {
    TakeLine(state, chunk, chunkEnd, stripped, chunkEnd, state.written, state.hyphenCarry != 0);
  }
  return static_cast<std::size_t>(state.next - lines);
}

// The plain operations, which the other sets take where they have none better.
struct PlainCompact {
  // Each byte is stored and the place moves on only for a kept one: no
  // branch on the bytes, which are kept or not at random where codes stand
  // close.
  static std::size_t Compact(const char* bytes, std::uint64_t keep, char* out) {
    if (keep == ~std::uint64_t{0}) {
      std::memcpy(out, bytes, kBlockBytes);
      return kBlockBytes;
    }
    std::size_t written = 0;
    for (std::size_t i = 0; i < kBlockBytes; ++i) {
      out[written] = bytes[i];
      written += (keep >> i) & 1;
    }
    return written;
  }
  static std::size_t Count(std::uint64_t bits) {
    bits = bits - ((bits >> 1) & 0x5555555555555555ull);
    bits = (bits & 0x3333333333333333ull) + ((bits >> 2) & 0x3333333333333333ull);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<std::size_t>((bits * 0x0101010101010101ull) >> 56);
  }
};

}  // namespace
}  // namespace lc::kernels
