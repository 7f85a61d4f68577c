#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lc::test {

// The tests' source of made-up cases: a small generator (xorshift64) whose
// sequence is the same for a seed on every system and compiler, so a
// failure found once is found again.
class TestRandom {
 public:
  explicit TestRandom(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15 + 1) {}

  std::uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  // A number from 0 to bound - 1; bound is not 0.
  std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(Next() % bound); }
  // A number from low to high, both included.
  int Between(int low, int high) {
    return low + static_cast<int>(Below(static_cast<std::size_t>(high - low) + 1));
  }
  // One of the characters of `alphabet`, which is not empty.
  char From(std::string_view alphabet) { return alphabet[Below(alphabet.size())]; }

 private:
  std::uint64_t state_;
};

}  // namespace lc::test
