#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/few_bytes.h"
#include "scan/byte_classes.h"
#include "scan/line_state_machine.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace lc {

// A line of at most 64 bytes seen through its kept bits (the bytes left once
// its colour codes are removed), so that the rules can read the stripped
// text without making it. Two policies give the bit operations this needs:
// PlainBits on every processor, with loops over the dropped bits (a line
// holds few codes), and Bmi2Bits with BMI2's bit gathering, for code built
// for BMI1, BMI2, LZCNT and POPCNT only.

struct PlainBits {
  // The bits of `marks` at the kept places, packed from bit 0 in their
  // order: each run of dropped bits is taken out, the highest first, so that
  // the lower runs stay where they are.
  static std::uint64_t Gather(std::uint64_t marks, std::uint64_t kept, std::uint64_t dropped) {
    static_cast<void>(kept);
    while (dropped != 0) {
      const auto high = static_cast<std::size_t>(64 - std::countl_zero(dropped));
      const std::uint64_t keptBelow = ~dropped & LowBits(high);
      const auto low = keptBelow == 0 ? std::size_t{0}
                                      : static_cast<std::size_t>(64 - std::countl_zero(keptBelow));
      const std::uint64_t stay = LowBits(low);
      marks = (marks & stay) | ((marks >> (high - low)) & ~stay);
      dropped &= stay;
    }
    return marks;
  }
  // The place of kept bit number `index` (which exists): every dropped bit at
  // or below the place found so far moves it on by one.
  static std::size_t Select(std::uint64_t kept, std::uint64_t dropped, std::size_t index) {
    static_cast<void>(kept);
    std::size_t place = index;
    for (; dropped != 0 && static_cast<std::size_t>(std::countr_zero(dropped)) <= place;
         dropped &= dropped - 1) {
      ++place;
    }
    return place;
  }
  static std::size_t Count(std::uint64_t bits) {
    return static_cast<std::size_t>(std::popcount(bits));
  }
};

// 64-bit x86 only: the 64-bit gathering is not there on 32-bit x86.
#if defined(__x86_64__)
struct Bmi2Bits {
  __attribute__((target("bmi,bmi2,lzcnt,popcnt"))) static std::uint64_t Gather(
      std::uint64_t marks, std::uint64_t kept, std::uint64_t dropped) {
    static_cast<void>(dropped);
    return _pext_u64(marks, kept);
  }
  __attribute__((target("bmi,bmi2,lzcnt,popcnt"))) static std::size_t Select(std::uint64_t kept,
                                                                             std::uint64_t dropped,
                                                                             std::size_t index) {
    static_cast<void>(dropped);
    return static_cast<std::size_t>(std::countr_zero(_pdep_u64(std::uint64_t{1} << index, kept)));
  }
  __attribute__((target("bmi,bmi2,lzcnt,popcnt"))) static std::size_t Count(std::uint64_t bits) {
    return static_cast<std::size_t>(_mm_popcnt_u64(bits));
  }
};
#endif

// The two bytes at `bytes` as one number, for one comparison of both.
inline std::uint16_t BytePair(const char* bytes) {
  std::uint16_t pair;
  std::memcpy(&pair, bytes, 2);
  return pair;
}

// The stripped text of a line, with `cutWidth` characters taken out from
// stripped place `cutAt` on (the user line's "#" cut; none when 0).
template <class Bits>
struct StrippedText {
  const char* line;
  std::uint64_t kept;
  std::uint64_t dropped;
  std::size_t cutAt = 64;
  std::size_t cutWidth = 0;

  std::size_t PlaceOf(std::size_t index) const {
    return dropped == 0 ? index : Bits::Select(kept, dropped, index);
  }

  // Puts `count` (at most 32) characters from place `from` of the stripped
  // text (before the cut) at `out`, a run of kept bytes at a time.
  void CopyStripped(std::size_t from, std::size_t count, char* out) const {
    if (count == 0) return;
    std::uint64_t left = kept & ~LowBits(PlaceOf(from));
    while (count > 0) {
      const auto place = static_cast<std::size_t>(std::countr_zero(left));
      const std::uint64_t run = ~(left >> place);
      const std::size_t width =
          run == 0 ? 64 - place : static_cast<std::size_t>(std::countr_zero(run));
      const std::size_t taken = std::min(width, count);
      CopyFew(out, line + place, taken);
      out += taken;
      count -= taken;
      left &= ~LowBits(place + width);
    }
  }

  // The line's bytes from the first kept one on when they are the first
  // `count` characters of the text, with no code or cut among them, so
  // that they are read where they stand; else null.
  const char* InPlace(std::size_t count) const {
    if (cutWidth != 0 || kept == 0) return nullptr;
    const auto first = static_cast<std::size_t>(std::countr_zero(kept));
    return ((kept >> first) & LowBits(count)) == LowBits(count) ? line + first : nullptr;
  }

  // Puts `count` (at most 32) characters from place `from` of the text after
  // the cut at `out`; the caller knows they are there.
  void Copy(std::size_t from, std::size_t count, char* out) const {
    if (from < cutAt) {
      const std::size_t before = std::min(count, cutAt - from);
      CopyStripped(from, before, out);
      from += before;
      count -= before;
      out += before;
    }
    CopyStripped(from + cutWidth, count, out);
  }

  // Step 4's tests of characters 4-5 and 5-6 on a text of `length`
  // characters with no cut in it, read where they stand in the line.
  LineTest PrefixTestUncut(std::size_t length) const {
    if (length < 5) return LineTest::None;
    // Most lines hold no code among their first six characters: those are
    // then read as two pairs of bytes where they stand, fewer branches to
    // guess wrong.
    const auto first = static_cast<std::size_t>(std::countr_zero(kept));
    if (length >= kTestedPrefix &&
        ((kept >> first) & LowBits(kTestedPrefix)) == LowBits(kTestedPrefix)) {
      const char* fourth = line + first + 3;
      if (BytePair(fourth) == BytePair("on")) return LineTest::Logon;
      return BytePair(fourth + 1) == BytePair("ff") ? LineTest::Logoff : LineTest::None;
    }
    const std::size_t fourth = PlaceOf(3);
    std::uint64_t after = kept & ~LowBits(fourth + 1);
    const auto fifth = static_cast<std::size_t>(std::countr_zero(after));
    if (line[fourth] == 'o' && line[fifth] == 'n') return LineTest::Logon;
    if (length < 6 || line[fifth] != 'f') return LineTest::None;
    after &= after - 1;
    return line[std::countr_zero(after)] == 'f' ? LineTest::Logoff : LineTest::None;
  }
};

}  // namespace lc
