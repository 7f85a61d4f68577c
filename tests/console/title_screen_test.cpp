/*
 * Checks the title screen in two stages: first the raw image bytes, then the console after
 * ShowTitleScreen has drawn them. The image tests split rows 1 to 8 between them: fixed runs, the
 * logo area and the notice line. The console tests then use the image as their reference for those
 * rows and check the panel below it. They also write into that panel, to show that scrolling and
 * wrapping stay inside the window the title screen leaves set.
 */
#include "console/title_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_fixture.h"

namespace lc::test {
namespace {

using namespace glyph;

// One run of cells of the title image: columns first to last of a row hold
// `text` (a single character stands for the whole run) in `attribute`.
struct ImageRun {
  // Rows and columns are 1-based, and `last` is inclusive. A text longer than one character must
  // have exactly last - first + 1 characters, because it is indexed by the offset in the run:
  // "Version 1.00 Std." has 17 for columns 21 to 37.
  int row;
  int first;
  int last;
  std::string text;
  std::uint8_t attribute;
};

std::vector<ImageRun> FixedRuns() {
  const std::string lowerHalf(1, '\xDC');  // ▄
  const std::string upperHalf(1, '\xDF');  // ▀
  // The runs leave two gaps, which have tests of their own: columns 23 to 52 of row 7 (the notice)
  // and columns 23 to 50 of rows 2 to 4 (the logo).
  std::vector<ImageRun> runs{
      {1, 1, 18, " ", 0x01},        {1, 19, 57, lowerHalf, 0x0F},
      {1, 58, 80, " ", 0x01},       {5, 1, 18, " ", 0x01},
      {5, 19, 57, upperHalf, 0x08}, {5, 58, 80, " ", 0x01},
      {6, 1, 20, " ", 0x01},        {6, 21, 37, "Version 1.00 Std.", 0x0E},
      {6, 38, 38, " ", 0x01},       {6, 39, 55, "for Renegade BBS ", 0x0E},
      {6, 56, 69, " ", 0x01},       {6, 70, 72, " ", 0x07},
      {6, 73, 80, " ", 0x0E},       {7, 1, 17, " ", 0x01},
      {7, 18, 22, " ", 0x0C},       {7, 53, 75, " ", 0x01},
      {7, 76, 78, " ", 0x0E},       {7, 79, 80, " ", 0x0C},
      {8, 1, 2, " ", 0x01},         {8, 3, 78, std::string(1, kRule), 0x01},
      {8, 79, 80, " ", 0x01},
  };
  for (int row = 2; row <= 4; ++row) {
    runs.push_back({row, 1, 18, " ", 0x01});
    runs.push_back({row, 19, 22, " ", 0x71});
    runs.push_back({row, 51, 57, " ", 0x71});
    runs.push_back({row, 58, 80, " ", 0x01});
  }
  return runs;
}

Cell ImageCell(int column, int row) {
  // The image holds two bytes per cell, character first and attribute second: the cell with index
  // 5 is bytes 10 and 11.
  const std::size_t at = 2 * static_cast<std::size_t>(CellIndex(column, row));
  return Cell{TitleImage()[at], TitleImage()[at + 1]};
}

bool IsLineDrawing(std::uint8_t character) {
  // The code page 437 range of single and double lines with their corners and junctions. The
  // shades end just below it at 0xB2, and the solid and half blocks begin just above it at 0xDB.
  return character >= 0xB3 && character <= 0xDA;
}

TEST(TitleImage, FollowsItsRunsCellForCell) {
  for (const ImageRun& run : FixedRuns()) {
    for (int column = run.first; column <= run.last; ++column) {
      const char expected = run.text.size() == 1
                                ? run.text[0]
                                : run.text[static_cast<std::size_t>(column - run.first)];
      EXPECT_EQ(ImageCell(column, run.row),
                (Cell{static_cast<std::uint8_t>(expected), run.attribute}))
          << "column " << column << ", row " << run.row;
    }
  }
}

TEST(TitleImage, TheLogoIsBlueLineDrawingOnLightGrey) {
  // Counted because an empty logo would pass both checks in the loop. The area has 3 * 28 = 84
  // cells, so more than 40 strokes means that about half of it is drawn.
  int strokes = 0;
  for (int row = 2; row <= 4; ++row) {
    for (int column = 23; column <= 50; ++column) {
      const Cell cell = ImageCell(column, row);
      EXPECT_EQ(cell.attribute, 0x71) << column << "," << row;
      EXPECT_TRUE(cell.character == ' ' || IsLineDrawing(cell.character)) << column << "," << row;
      if (cell.character != ' ') ++strokes;
    }
  }
  // Ten letters need more than a stroke or two each.
  EXPECT_GT(strokes, 40);
}

TEST(TitleImage, TheNoticeLineIsPlainTextFromColumn23) {
  std::string notice;
  for (int column = 23; column <= 52; ++column) {
    const Cell cell = ImageCell(column, 7);
    EXPECT_EQ(cell.attribute, 0x0C) << column;
    notice += static_cast<char>(cell.character);
  }
  // Also rules out an all-blank notice, for which `end` would wrap round to 0 and the loop below
  // would check nothing.
  EXPECT_NE(notice[0], ' ');
  const std::size_t end = notice.find_last_not_of(' ') + 1;
  for (std::size_t k = 0; k < end; ++k) {
    // Both bounds are needed for bytes from 0x80 up: they fail the first where char is signed and
    // the second where it is unsigned.
    EXPECT_TRUE(notice[k] >= 0x20 && notice[k] < 0x7F) << k;
  }
  EXPECT_NE(notice.find("the Linecutter project"), std::string::npos) << notice;
}

class TitleScreenTest : public ConsoleTest {
 protected:
  // The scan phase's preparation: the whole screen cleared to light grey on black.
  TitleScreenTest() {
    // The window comes first so that the clear reaches the whole screen. Cells that the title
    // screen does not draw keep this 0x07, which the tests below expect around the panel.
    console.SetWindow(1, 1, 80, 25);
    console.SetForeground(7);
    console.SetBackground(0);
    console.ClearWindow();
    ShowTitleScreen(console);
  }
};

TEST_F(TitleScreenTest, ImageRuleAndBluePanel) {
  for (int row = 1; row <= 8; ++row) {
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(console.At(column, row), ImageCell(column, row)) << column << "," << row;
    }
  }
  for (int row = 9; row <= 20; ++row) {
    EXPECT_EQ(Row(row, 1, 3) + Row(row, 78, 80), "      ") << row;
    EXPECT_TRUE(RowAttribute(row, 1, 3, 0x07) && RowAttribute(row, 78, 80, 0x07)) << row;
    EXPECT_EQ(Row(row, 4, 77), std::string(74, ' ')) << row;
    // Blue on blue: text written in this attribute would be invisible, so the tests below choose a
    // foreground before they write.
    EXPECT_TRUE(RowAttribute(row, 4, 77, 0x11)) << row;
  }
  EXPECT_EQ(Row(21), "  " + Repeat(76, kRule) + "  ");
  EXPECT_TRUE(RowAttribute(21, 3, 78, 0x01));
  EXPECT_TRUE(RowAttribute(21, 1, 2, 0x07) && RowAttribute(21, 79, 80, 0x07));
  for (int row = 22; row <= 25; ++row) {
    EXPECT_EQ(Row(row), std::string(80, ' ')) << row;
    EXPECT_TRUE(RowAttribute(row, 1, 80, 0x07)) << row;
  }
  EXPECT_EQ(console.CurrentWindow(), ProgressPanel);
  EXPECT_EQ(ProgressPanel, (ScreenRect{4, 9, 77, 20}));
  EXPECT_EQ(console.TextAttribute(), 0x11);
  EXPECT_EQ(console.Cursor(), (CursorPosition{4, 9}));
  EXPECT_EQ(terminal.Shown(), console.Cells());
}

TEST_F(TitleScreenTest, TwelveLinesScrollOnlyThePanel) {
  const ScreenCells before = console.Cells();
  console.SetForeground(14);
  // The panel has 12 rows, 9 to 20, so line n lands in row 8 + n and the eleventh line end puts
  // the cursor in the last row without a scroll.
  for (int line = 1; line <= 11; ++line) console.WriteLine("Scanning log " + std::to_string(line));
  // The trailing blank is part of the check: it tells "1" from "11".
  EXPECT_EQ(Row(9, 4, 18), "Scanning log 1 ");
  EXPECT_EQ(Row(19, 4, 19), "Scanning log 11 ");
  EXPECT_EQ(console.Cursor(), (CursorPosition{4, 20}));

  console.WriteLine("Scanning log 12");
  EXPECT_EQ(Row(9, 4, 18), "Scanning log 2 ");
  EXPECT_EQ(Row(19, 4, 19), "Scanning log 12 ");
  EXPECT_EQ(Row(20, 4, 77), std::string(74, ' '));
  // The row scrolled in takes the attribute of that moment, yellow 14 on blue 1, not the panel's
  // first 0x11.
  EXPECT_TRUE(RowAttribute(20, 4, 77, 0x1E));
  EXPECT_EQ(console.Cursor(), (CursorPosition{4, 20}));
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool panel = column >= 4 && column <= 77 && row >= 9 && row <= 20;
      if (!panel) {
        EXPECT_EQ(console.At(column, row), before[CellIndex(column, row)]) << column << "," << row;
      }
    }
  }
}

TEST_F(TitleScreenTest, ALongLineWrapsInsideThePanel) {
  console.SetForeground(15);
  console.WriteText(std::string(80, 'z'));
  EXPECT_EQ(Row(9, 4, 77), std::string(74, 'z'));
  // 80 - 74 = 6 letters are left for columns 4 to 9, so the cursor ends in column 10.
  EXPECT_EQ(Row(10, 4, 10), "zzzzzz ");
  EXPECT_EQ(console.At(78, 9), (Cell{' ', 0x07}));
  EXPECT_EQ(console.Cursor(), (CursorPosition{10, 10}));
}

}  // namespace
}  // namespace lc::test
