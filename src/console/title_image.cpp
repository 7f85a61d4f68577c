#include "console/title_image.h"

#include <string_view>

namespace lc {

namespace {

constexpr int kColumns = 80;

// The few code page 437 glyphs the image is drawn with, by their Unicode
// look-alikes, so that the logo below reads as it shows.
struct GlyphCode {
  char32_t codePoint;
  std::uint8_t byte;
};
constexpr GlyphCode kGlyphs[] = {
    {U'│', 0xB3}, {U'┤', 0xB4}, {U'┐', 0xBF}, {U'└', 0xC0}, {U'┴', 0xC1}, {U'┬', 0xC2},
    {U'├', 0xC3}, {U'─', 0xC4}, {U'┘', 0xD9}, {U'┌', 0xDA}, {U'▄', 0xDC}, {U'▀', 0xDF},
};

// Evaluated while compiling only: a glyph missing from the table stops the build.
constexpr std::uint8_t Glyph(char32_t codePoint) {
  if (codePoint >= U' ' && codePoint <= U'~') return static_cast<std::uint8_t>(codePoint);
  for (const GlyphCode& glyph : kGlyphs) {
    if (glyph.codePoint == codePoint) return glyph.byte;
  }
  throw "a glyph of the title image is missing from the glyph table";
}

// Rows 2-4, columns 23-50: "Linecutter" in block capitals, blue on the
// band's light grey.
constexpr std::u32string_view kLogo[3] = {
    U"│  ┬ ┌┐│ ┌─┌─ ││ ─┬─┬─ ┌─ ┌┐",
    U"│  │ │││ ├─│  ││  │ │  ├─ ├┤",
    U"└─ ┴ │└┘ └─└─ └┘  │ │  └─ │└",
};

constexpr std::u32string_view kNotice = U"Made by the Linecutter project";

class ImageBuilder {
 public:
  // Columns first to last of `row` become `glyph` in `attribute`.
  constexpr ImageBuilder& Fill(int row, int first, int last, char32_t glyph,
                               std::uint8_t attribute) {
    for (int column = first; column <= last; ++column) Set(row, column, glyph, attribute);
    return *this;
  }
  // `text` from column `first` on, in `attribute`.
  constexpr ImageBuilder& Text(int row, int first, std::u32string_view text,
                               std::uint8_t attribute) {
    for (std::size_t k = 0; k < text.size(); ++k) {
      Set(row, first + static_cast<int>(k), text[k], attribute);
    }
    return *this;
  }
  constexpr const std::array<std::uint8_t, kTitleImageBytes>& Bytes() const { return bytes_; }

 private:
  constexpr void Set(int row, int column, char32_t glyph, std::uint8_t attribute) {
    const std::size_t at = 2 * static_cast<std::size_t>((row - 1) * kColumns + (column - 1));
    bytes_[at] = Glyph(glyph);
    bytes_[at + 1] = attribute;
  }

  std::array<std::uint8_t, kTitleImageBytes> bytes_{};
};

constexpr std::array<std::uint8_t, kTitleImageBytes> BuildTitleImage() {
  ImageBuilder image;
  for (int row = 1; row <= 8; ++row) image.Fill(row, 1, kColumns, U' ', 0x01);
  image.Fill(1, 19, 57, U'▄', 0x0F);
  for (int row = 2; row <= 4; ++row) {
    image.Fill(row, 19, 57, U' ', 0x71).Text(row, 23, kLogo[row - 2], 0x71);
  }
  image.Fill(5, 19, 57, U'▀', 0x08);
  image.Text(6, 21, U"Version 1.00 Std.", 0x0E)
      .Text(6, 39, U"for Renegade BBS ", 0x0E)
      .Fill(6, 70, 72, U' ', 0x07)
      .Fill(6, 73, 80, U' ', 0x0E);
  image.Fill(7, 18, 52, U' ', 0x0C)
      .Text(7, 23, kNotice, 0x0C)
      .Fill(7, 76, 78, U' ', 0x0E)
      .Fill(7, 79, 80, U' ', 0x0C);
  image.Fill(8, 3, 78, U'─', 0x01);
  return image.Bytes();
}

static_assert(kLogo[0].size() == 28 && kLogo[1].size() == 28 && kLogo[2].size() == 28,
              "the logo fills columns 23-50");
static_assert(kNotice.size() <= 30, "the notice line fits columns 23-52");

}  // namespace

const std::array<std::uint8_t, kTitleImageBytes>& TitleImage() {
  static constexpr std::array<std::uint8_t, kTitleImageBytes> kImage = BuildTitleImage();
  return kImage;
}

}  // namespace lc
