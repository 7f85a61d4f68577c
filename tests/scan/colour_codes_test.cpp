#include "scan/colour_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace lc::test {
namespace {

struct StripCase {
  std::string text;
  std::string expected;
};

class StripColourCodesTest : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripColourCodesTest, RemovesEveryCodeWithItsFollowingCharacter) {
  EXPECT_EQ(StripColourCodes(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StripColourCodesTest,
                         ::testing::Values(StripCase{"", ""}, StripCase{"plain text", "plain text"},
                                           StripCase{"^", ""}, StripCase{"\x03", ""},
                                           StripCase{"^7-= Hung Up =-^0", "-= Hung Up =-"},
                                           StripCase{"\x03"
                                                     "7-= Hung Up =-",
                                                     "-= Hung Up =-"},
                                           StripCase{"^^A", "A"}, StripCase{"^\x03x", "x"},
                                           StripCase{"a\x03\x03"
                                                     "b",
                                                     "ab"},
                                           StripCase{"line end^", "line end"},
                                           StripCase{"^1118^2 -- ^1JOHN SMITH^2 -- ^1Today 1^0",
                                                     "118 -- JOHN SMITH -- Today 1"},
                                           StripCase{"^ space", "space"},
                                           StripCase{"x^^^^y", "xy"}));

}  // namespace
}  // namespace lc::test
