#include "bulletin/bulletin_logo.h"

#include <gtest/gtest.h>

#include <string_view>

namespace lc::test {
namespace {

// Blank, the single horizontal stroke, and the box glyphs with double vertical strokes.
constexpr std::string_view kLogoGlyphs = " \xC4\xBA\xD6\xB7\xC7\xB6\xBD\xD3\xD2\xD0\xD7";

TEST(BulletinLogoTest, RowsAreThirtyFourColumnsOfDoubleStrokeGlyphs) {
  for (std::string_view row : kLogoRows) {
    EXPECT_EQ(row.size(), 34u);
    EXPECT_EQ(row.find_first_not_of(kLogoGlyphs), std::string_view::npos);
    EXPECT_NE(row.find_first_not_of(' '), std::string_view::npos);
  }
  // Left-aligned: the letters start in the first column.
  EXPECT_NE(kLogoRows[0].front(), ' ');
}

TEST(BulletinLogoTest, NoticeIsThirtyNineColumnsNamingTheProject) {
  EXPECT_EQ(kNoticeText.size(), 39u);
  EXPECT_NE(kNoticeText.find("the Linecutter project"), std::string_view::npos);
  for (char c : kNoticeText) EXPECT_TRUE(c >= ' ' && c <= '~') << static_cast<int>(c);
}

}  // namespace
}  // namespace lc::test
