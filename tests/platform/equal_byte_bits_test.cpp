#include "platform/equal_byte_bits.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "support/test_random.h"

namespace lc::test {
namespace {

// Blocks of bytes from a few values, the one sought among them at random
// places, each byte's bit compared with the byte itself; values with the
// top bit set included, which a signed comparison would get wrong.
TEST(EqualByteBitsTest, SetsTheBitOfEveryEqualByteAndNoOther) {
  TestRandom random(64);
  for (const std::uint8_t value :
       {std::uint8_t{'\r'}, std::uint8_t{0}, std::uint8_t{0x8D}, std::uint8_t{0xFF}}) {
    const std::array<std::uint8_t, 4> alphabet = {value, static_cast<std::uint8_t>(value ^ 0x80),
                                                  static_cast<std::uint8_t>(value + 1), 'A'};
    for (int trial = 0; trial < 200; ++trial) {
      std::array<std::uint8_t, 64> block;
      for (std::uint8_t& byte : block) byte = alphabet[random.Below(alphabet.size())];
      const std::uint64_t bits = EqualByteBits(block.data(), value);
      for (std::size_t i = 0; i < block.size(); ++i) {
        ASSERT_EQ((bits >> i & 1) != 0, block[i] == value)
            << "value " << int{value} << " byte " << i;
      }
    }
  }
}

}  // namespace
}  // namespace lc::test
