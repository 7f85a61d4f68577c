/*
 * Checks the removal of colour codes, where a '^' or 0x03 byte goes together with the byte after
 * it. Fixed cases pin what StripColourCodes returns, and seeded random texts then compare
 * StripColourCodesInto, which fills a caller's buffer and returns the length written, with
 * StripOneByOne. That helper is the yardstick, so it has to stay a plain walk that shares no code
 * with the functions under test.
 */
#include "scan/colour_codes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support/test_random.h"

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

// A code takes whatever byte follows, even another code: in "^^A" the second '^' belongs to the
// first, so "A" stays, and "x^^^^y" loses two pairs. Some literals are split after \x03 because a
// hex escape runs on through further hex digits, so "\x037" would be one character.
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

// The walk as the codes are defined, a byte at a time.
std::string StripOneByOne(const std::string& text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '^' || text[i] == '\x03') {
      // For a code at the text's end this and the loop's own step carry i beyond size(), and the
      // walk stops.
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

// Random texts of every length up to 100, thick with codes (so that codes
// fall on every place of the 16-byte blocks and of the tail after them),
// under every kind of limit.
TEST(StripColourCodesIntoTest, MatchesTheWalkOneByteAtATimeUnderAnyLimit) {
  TestRandom random(13);
  const std::string alphabet =
      "^^\x03"
      "ab-";
  for (int round = 0; round < 40; ++round) {
    for (std::size_t length = 0; length <= 100; ++length) {
      std::string text(length, ' ');
      for (char& c : text) c = random.From(alphabet);
      const std::string expected = StripOneByOne(text);
      for (const std::size_t limit :
           {std::size_t{0}, std::size_t{1}, std::size_t{6}, random.Below(101), std::string::npos}) {
        // Stripping can't lengthen a text, so its size is room enough; the extra byte gives an
        // empty text a buffer too.
        std::vector<char> out(text.size() + 1, '\0');
        const std::size_t written = StripColourCodesInto(text, out.data(), limit);
        // The limit counts characters written, not read: "^1ab" under limit 1 gives "a".
        EXPECT_EQ(std::string(out.data(), written), expected.substr(0, limit))
            << text << " limit " << limit;
      }
    }
  }
}

}  // namespace
}  // namespace lc::test
