#include "platform/few_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace lc::test {
namespace {

// Every size from 0 to 32: the bytes copied are those of the source, and
// the bytes around them stay as they were.
TEST(FewBytesTest, CopyFewCopiesExactlyTheBytesItIsGiven) {
  const std::string from = "0123456789abcdefghijklmnopqrstuvwxyz";
  for (std::size_t count = 0; count <= 32; ++count) {
    std::string out(40, '.');
    CopyFew(out.data() + 2, from.data(), count);
    EXPECT_EQ(out, ".." + from.substr(0, count) + std::string(38 - count, '.')) << count;
  }
}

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
  char out[64] = {};
  const char from[64] = {};
  EXPECT_DEATH(CopyFew(out, from, 33), "count <= 32");
  EXPECT_DEATH(SameBytes(from, std::string_view(from, 7)), "text.size");
  EXPECT_DEATH(SameBytes(from, std::string_view(from, 17)), "text.size");
}
#endif

}  // namespace
}  // namespace lc::test
