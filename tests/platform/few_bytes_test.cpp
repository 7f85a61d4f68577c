#include "platform/few_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace lc::test {
namespace {

// Every size from 8 to 16, and a difference in each byte of it.
TEST(FewBytesTest, SameBytesSeesADifferenceInAnyByte) {
  const std::string base = "ABCDEFGHIJKLMNOP";
  for (std::size_t size = 8; size <= 16; ++size) {
    const std::string_view text(base.data(), size);
    EXPECT_TRUE(SameBytes(base.data(), text)) << size;
    for (std::size_t at = 0; at < size; ++at) {
      std::string other = base;
      other[at] = '#';
      EXPECT_FALSE(SameBytes(other.data(), text)) << size << " at " << at;
    }
  }
}

// Every count up to a screen row, and a difference in each byte of it or
// just past it (which must not count).
TEST(FewBytesTest, SameFewBytesSeesADifferenceInAnyByteOfTheCountOnly) {
  const std::string base(81, 'A');
  for (std::size_t count = 0; count <= 80; ++count) {
    EXPECT_TRUE(SameFewBytes(base.data(), base.data(), count)) << count;
    for (std::size_t at = 0; at <= count && at < base.size(); ++at) {
      std::string other = base;
      other[at] = '#';
      EXPECT_EQ(SameFewBytes(base.data(), other.data(), count), at == count)
          << count << " at " << at;
    }
  }
}

// Every count up to a screen row: the blocks cover each byte from 0 up to
// the count and none past it, each block of a size the loads can take.
TEST(FewBytesTest, ForFewBytesCoversEveryByteOfTheCountAndNoMore) {
  for (std::size_t count = 0; count <= 80; ++count) {
    std::vector<int> covered(96, 0);
    ForFewBytes(count, [&](std::size_t at, auto size) {
      static_assert(size == 16 || size == 8 || size == 4 || size == 1);
      for (std::size_t k = at; k < at + size; ++k) ++covered.at(k);
    });
    for (std::size_t k = 0; k < covered.size(); ++k) {
      EXPECT_EQ(covered[k] > 0, k < count) << count << ": byte " << k;
    }
  }
}

#ifndef NDEBUG
TEST(FewBytesDeathTest, SizesOutOfBoundsStopADebugBuild) {
  const char from[64] = {};
  EXPECT_DEATH(SameBytes(from, std::string_view(from, 7)), "text.size");
  EXPECT_DEATH(SameBytes(from, std::string_view(from, 17)), "text.size");
  EXPECT_DEATH(ForFewBytes(81, [](std::size_t, auto) {}), "count");
}
#endif

}  // namespace
}  // namespace lc::test
