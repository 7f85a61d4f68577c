#include "platform/rebased_crc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/crc32.h"

namespace lc::test {
namespace {

// An image of 32 bytes with a 64-bit address at 8 and a 32-bit one at 20,
// both pointing 0x40 bytes into the image, made for the base `base`.
std::vector<std::uint8_t> ImageAt(std::uint64_t base) {
  std::vector<std::uint8_t> image(32);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7);
  const std::uint64_t wide = base + 0x40;
  for (int i = 0; i < 8; ++i) image[8 + i] = static_cast<std::uint8_t>(wide >> (8 * i));
  const auto narrow = static_cast<std::uint32_t>(base + 0x40);
  for (int i = 0; i < 4; ++i) image[20 + i] = static_cast<std::uint8_t>(narrow >> (8 * i));
  return image;
}

const std::vector<ByteRange> kRelocated{{8, 16}, {20, 24}};

TEST(RebasedCrcTest, AnImageHashesAlikeAtEveryBase) {
  const std::vector<ByteRange> whole{{0, 32}};
  const std::uint32_t preferred =
      RebasedCrc(ImageAt(0x140000000u).data(), whole, kRelocated, 0x140000000u);
  EXPECT_EQ(RebasedCrc(ImageAt(0x7FF612340000u).data(), whole, kRelocated, 0x7FF612340000u),
            preferred);
  EXPECT_EQ(RebasedCrc(ImageAt(0x10000u).data(), whole, kRelocated, 0x10000u), preferred);
  EXPECT_NE(RebasedCrc(ImageAt(0x10000u).data(), whole, kRelocated, 0x20000u), preferred)
      << "a base that the values were not made for";
}

TEST(RebasedCrcTest, WithoutRelocatedValuesItIsThePlainCrcOfTheParts) {
  const std::vector<std::uint8_t> image = ImageAt(0x140000000u);
  const std::uint32_t expected =
      UpdateCrc32(UpdateCrc32(0, image.data() + 2, 4), image.data() + 24, 8);
  EXPECT_EQ(RebasedCrc(image.data(), {{2, 6}, {24, 32}}, {}, 0x140000000u), expected);
  EXPECT_EQ(RebasedCrc(image.data(), {}, kRelocated, 0), 0u);
}

TEST(RebasedCrcTest, AValueThatAPartCutsIsHashedAsItLies) {
  const std::vector<std::uint8_t> image = ImageAt(0x140000000u);
  const std::vector<ByteRange> cut{{0, 12}, {18, 32}};
  // The 64-bit value at 8 is cut at 12 and hashed raw; the 32-bit one at 20
  // lies whole in the second part and is rebased.
  std::vector<std::uint8_t> rebased(image.begin() + 18, image.end());
  const std::uint8_t lowBytes[4] = {0x40, 0, 0, 0};  // 0x40, little-endian
  std::copy(std::begin(lowBytes), std::end(lowBytes), rebased.begin() + 2);
  EXPECT_EQ(RebasedCrc(image.data(), cut, kRelocated, 0x140000000u),
            UpdateCrc32(UpdateCrc32(0, image.data(), 12), rebased.data(), rebased.size()));
}

}  // namespace
}  // namespace lc::test
