#include "platform/few_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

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

#ifndef NDEBUG
TEST(FewBytesDeathTest, SizesOutOfBoundsStopADebugBuild) {
  const char from[64] = {};
  EXPECT_DEATH(SameBytes(from, std::string_view(from, 7)), "text.size");
  EXPECT_DEATH(SameBytes(from, std::string_view(from, 17)), "text.size");
}
#endif

}  // namespace
}  // namespace lc::test
