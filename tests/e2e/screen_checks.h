#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/vterm_screen.h"
#include "terminal/cp437.h"

namespace lc::test {

// Code page 437 bytes as the UTF-8 glyphs that a terminal shows for them.
inline std::string Glyphs(std::string_view cp437) {
  std::string text;
  for (const char byte : cp437) text += Cp437ToUtf8(static_cast<std::uint8_t>(byte));
  return text;
}

// The glyphs of columns `from` to `to` of one row.
inline std::string Cells(const VtermScreen& screen, int row, int from, int to) {
  std::string text;
  for (int column = from; column <= to; ++column) text += screen.At(column, row).glyph;
  return text;
}

// Every cell of one row with its colours and blink, for comparing whole
// screens: glyph, then foreground and background as hexadecimal digits, then
// "*" when blinking.
inline std::string RowImage(const VtermScreen& screen, int row) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string image;
  for (int column = 1; column <= screen.Columns(); ++column) {
    const VtermCell cell = screen.At(column, row);
    image += cell.glyph;
    image += kDigits[cell.foreground & 15];
    image += kDigits[cell.background & 15];
    if (cell.blink) image += '*';
  }
  return image;
}

inline std::vector<std::string> ScreenImage(const VtermScreen& screen) {
  std::vector<std::string> rows;
  for (int row = 1; row <= screen.Rows(); ++row) rows.push_back(RowImage(screen, row));
  return rows;
}

inline std::string Blanks(int count) {
  return std::string(static_cast<std::size_t>(count), ' ');
}

// Expects columns `from` to `to` of a row in one foreground and background.
inline void ExpectColours(const VtermScreen& screen, int row, int from, int to, int foreground,
                          int background) {
  for (int column = from; column <= to; ++column) {
    const VtermCell cell = screen.At(column, row);
    EXPECT_EQ(cell.foreground, foreground) << "column " << column << ", row " << row;
    EXPECT_EQ(cell.background, background) << "column " << column << ", row " << row;
  }
}

inline void ExpectBackground(const VtermScreen& screen, int row, int from, int to, int background) {
  for (int column = from; column <= to; ++column) {
    EXPECT_EQ(screen.At(column, row).background, background)
        << "column " << column << ", row " << row;
  }
}

// The closing lines of a complete run: row 23 the completion line in light
// magenta, row 24 the closing notice (white, light cyan, white), row 25
// blank with the cursor at its first column.
inline void ExpectCompletionLines(const VtermScreen& screen) {
  const std::string completion = Cells(screen, 23, 1, 80);
  EXPECT_EQ(completion.substr(0, 30), Blanks(13) + "Linecutter v1.00 ") << completion;
  EXPECT_NE(completion.find(" completed successfully."), std::string::npos) << completion;
  const std::size_t end = completion.find(" completed successfully.") + 24;
  EXPECT_EQ(completion.substr(end), Blanks(static_cast<int>(80 - end)));
  ExpectColours(screen, 23, 14, static_cast<int>(end), 13, 0);

  const std::string notice = Cells(screen, 24, 1, 80);
  EXPECT_EQ(notice.substr(0, 3), "   ") << notice;
  EXPECT_NE(notice.substr(3, 1), " ") << notice;
  bool sawCyan = false;
  for (int column = 4; column <= 80; ++column) {
    const VtermCell cell = screen.At(column, 24);
    EXPECT_EQ(cell.background, 0);
    if (cell.glyph == " ") continue;
    EXPECT_TRUE(cell.foreground == 15 || cell.foreground == 11) << "column " << column;
    sawCyan = sawCyan || cell.foreground == 11;
  }
  EXPECT_TRUE(sawCyan) << "the closing notice has a light cyan run";
  EXPECT_EQ(screen.At(4, 24).foreground, 15);

  EXPECT_EQ(Cells(screen, 25, 1, 80), Blanks(80));
  ExpectBackground(screen, 25, 1, 80, 0);
  EXPECT_EQ(screen.Cursor(), (CursorPosition{1, 25}));
}

// The scan phase's frame: the title image's plate and version row, the
// blue panel between the rules of rows 8 and 21, and black around it.
inline void ExpectTitleScreenFrame(const VtermScreen& screen) {
  EXPECT_EQ(Cells(screen, 1, 19, 57), Glyphs(std::string(39, '\xDC')));
  ExpectColours(screen, 1, 19, 57, 15, 0);
  ExpectBackground(screen, 2, 19, 57, 7);
  EXPECT_EQ(Cells(screen, 5, 19, 57), Glyphs(std::string(39, '\xDF')));
  EXPECT_EQ(Cells(screen, 6, 21, 37), "Version 1.00 Std.");
  ExpectColours(screen, 6, 21, 37, 14, 0);
  for (const int row : {8, 21}) {
    EXPECT_EQ(Cells(screen, row, 3, 78), Glyphs(std::string(76, '\xC4'))) << "row " << row;
    ExpectColours(screen, row, 3, 78, 1, 0);
  }
  for (int row = 9; row <= 20; ++row) {
    ExpectBackground(screen, row, 1, 3, 0);
    ExpectBackground(screen, row, 4, 77, 1);
    ExpectBackground(screen, row, 78, 80, 0);
  }
  EXPECT_EQ(Cells(screen, 22, 1, 80), Blanks(80));
}

}  // namespace lc::test
