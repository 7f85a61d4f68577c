#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace lc {

// A line of at most 64 bytes seen through its kept bits (the bytes left once
// its colour codes are removed), so that the rules can read the stripped
// text without making it. Two policies give the bit operations this needs:
// PlainBits on every processor, with loops over the dropped bits (a line
// holds few codes), and Bmi2Bits with BMI2's bit gathering, for code built
// for BMI2 and POPCNT only.

// The low `count` bits, count <= 64.
constexpr std::uint64_t LowBits(std::size_t count) {
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}

struct PlainBits {
  // The bits of `bits` at the kept places, packed from bit 0 in their order:
  // each run of dropped bits is taken out, the highest first, so that the
  // lower runs stay where they are.
  static std::uint64_t Compress(std::uint64_t bits, std::uint64_t kept, std::uint64_t dropped) {
    static_cast<void>(kept);
    while (dropped != 0) {
      const auto high = static_cast<std::size_t>(64 - std::countl_zero(dropped));
      const std::uint64_t keptBelow = ~dropped & LowBits(high);
      const auto low = keptBelow == 0 ? std::size_t{0}
                                      : static_cast<std::size_t>(64 - std::countl_zero(keptBelow));
      bits = (bits & LowBits(low)) | ((bits >> (high - low)) & ~LowBits(low));
      dropped &= LowBits(low);
    }
    return bits;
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

#if defined(__x86_64__) || defined(__i386__)
struct Bmi2Bits {
  __attribute__((target("bmi2,popcnt"))) static std::uint64_t Compress(std::uint64_t bits,
                                                                       std::uint64_t kept,
                                                                       std::uint64_t dropped) {
    static_cast<void>(dropped);
    return _pext_u64(bits, kept);
  }
  __attribute__((target("bmi2,popcnt"))) static std::size_t Select(std::uint64_t kept,
                                                                   std::uint64_t dropped,
                                                                   std::size_t index) {
    static_cast<void>(dropped);
    return static_cast<std::size_t>(std::countr_zero(_pdep_u64(std::uint64_t{1} << index, kept)));
  }
  __attribute__((target("bmi2,popcnt"))) static std::size_t Count(std::uint64_t bits) {
    return static_cast<std::size_t>(_mm_popcnt_u64(bits));
  }
};
#endif

// The stripped text of a line, with `cutWidth` characters taken out from
// stripped place `cutAt` on (the user line's "#" cut; none when 0).
template <class Bits>
struct StrippedText {
  const char* line;
  std::uint64_t kept;
  std::uint64_t dropped;
  std::size_t cutAt = 64;
  std::size_t cutWidth = 0;

  // Puts `count` characters from place `from` of the stripped text
  // (before the cut) at `out`.
  void CopyStripped(std::size_t from, std::size_t count, char* out) const {
    if (count == 0) return;
    const std::size_t place = dropped == 0 ? from : Bits::Select(kept, dropped, from);
    if (((kept >> place) & LowBits(count)) == LowBits(count)) {
      std::memcpy(out, line + place, count);
      return;
    }
    std::uint64_t left = kept & ~LowBits(place);
    for (std::size_t i = 0; i < count; ++i, left &= left - 1) {
      out[i] = line[std::countr_zero(left)];
    }
  }

  // Puts `count` characters from place `from` of the text after the cut at
  // `out`; the caller knows they are there.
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
};

}  // namespace lc
