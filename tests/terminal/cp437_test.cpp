/*
 * Checks the CP437 table against listed glyphs and its two directions against each other.
 * Cp437ToUtf8 gives a byte's glyph, DecodeOne turns that into a code point, and Cp437FromCodePoint
 * must lead back to the same byte. Byte 0 stands apart: it shows as a space, just as 0x20 does, so
 * the loops over the table start at 1.
 */
#include "terminal/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace lc::test {
namespace {

// Decodes one UTF-8 character that fills all of `text`; U+FFFF when it does not.
char32_t DecodeOne(std::string_view text) {
  // Needs a non-empty text, which is why the distinctness test asserts that before it decodes.
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (text.size() != length) return 0xFFFF;
  // The shift leaves just the payload bits of the lead byte. For E2 95 90 the length is 3 and the
  // mask 0x0F, so 2, 0x15 and 0x10 join to U+2550.
  char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  }
  return codePoint;
}

struct GlyphCase {
  int byte;
  const char* glyph;
};

TEST(Cp437, GlyphsOfTheScreenAndTheControlCodes) {
  const GlyphCase cases[] = {
      {0x00, " "},      {0x01, "☺"}, {0x02, "☻"}, {0x03, "♥"}, {0x07, "•"}, {0x08, "◘"},
      {0x0A, "◙"},      {0x0D, "♪"}, {0x1B, "←"}, {0x1E, "▲"}, {0x1F, "▼"}, {0x20, " "},
      {'A', "A"},       {'~', "~"},  {0x7F, "⌂"}, {0x80, "Ç"}, {0xB0, "░"}, {0xB2, "▓"},
      {0xBA, "║"},      {0xBB, "╗"}, {0xBC, "╝"}, {0xC4, "─"}, {0xC8, "╚"}, {0xC9, "╔"},
      {0xCD, "═"},      {0xDB, "█"}, {0xDC, "▄"}, {0xDF, "▀"}, {0xE1, "ß"}, {0xFE, "■"},
      {0xFF, "\u00A0"},
  };
  for (const GlyphCase& c : cases) {
    EXPECT_EQ(Cp437ToUtf8(static_cast<std::uint8_t>(c.byte)), c.glyph) << "byte " << c.byte;
  }
}

TEST(Cp437, NoGlyphIsAControlCodeAndAllAreDistinct) {
  std::set<char32_t> seen;
  for (int byte = 1; byte < 256; ++byte) {
    const std::string_view glyph = Cp437ToUtf8(static_cast<std::uint8_t>(byte));
    ASSERT_FALSE(glyph.empty());
    const char32_t codePoint = DecodeOne(glyph);
    EXPECT_NE(codePoint, 0xFFFFu) << "byte " << byte;
    // Rules out the control ranges 0x00-0x1F and 0x7F-0x9F; U+00A0, the glyph of byte 0xFF, is
    // just past them.
    EXPECT_FALSE(codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0)) << "byte " << byte;
    EXPECT_TRUE(seen.insert(codePoint).second) << "byte " << byte;
  }
}

TEST(Cp437, EveryGlyphLeadsBackToItsByte) {
  for (int byte = 1; byte < 256; ++byte) {
    const char32_t codePoint = DecodeOne(Cp437ToUtf8(static_cast<std::uint8_t>(byte)));
    EXPECT_EQ(Cp437FromCodePoint(codePoint), std::optional<std::uint8_t>(byte)) << byte;
  }
  // Two bytes show a space; the way back must choose 0x20, not 0.
  EXPECT_EQ(Cp437FromCodePoint(U' '), std::optional<std::uint8_t>(0x20));
}

TEST(Cp437, CodePointsWithoutAGlyphHaveNoByte) {
  // The lookup goes by glyph, not by code: U+001B has no byte although byte 0x1B exists, since
  // that byte shows as an arrow.
  for (const char32_t codePoint :
       {U'\u0000', U'\u0001', U'\u001B', U'\u007F', U'\u20AC', U'\u4E00', U'\U0001F600'}) {
    EXPECT_EQ(Cp437FromCodePoint(codePoint), std::nullopt) << static_cast<int>(codePoint);
  }
}

}  // namespace
}  // namespace lc::test
