/*
 * Checks what FramedWindow leaves on an 80 by 25 console: a shadow, a filled box over it, a
 * double-line frame with a title in its top edge, and the window, colours and cursor that later
 * text inherits. Tests draw on the fixture's console and read cells back by 1-based column and
 * row. The first compares the whole screen with a picture built by hand; the others vary shadow
 * style, title, height, blinking colour or position. Tests that draw several boxes return to the
 * full window each time, because a call leaves the window set to its box.
 */
#include "console/framed_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_fixture.h"

namespace lc::test {
namespace {

using namespace glyph;

class FramedWindowTest : public ConsoleTest {
 protected:
  // The screen before the box: cleared in 0x07, as at program start.
  FramedWindowTest() { console.ClearWindow(); }

  // Both corners are inclusive and 1-based. A later call overwrites an earlier one, so a picture
  // has to be painted from back to front.
  static void Fill(ScreenCells& cells, int left, int top, int right, int bottom, Cell cell) {
    for (int row = top; row <= bottom; ++row) {
      for (int column = left; column <= right; ++column) cells[CellIndex(column, row)] = cell;
    }
  }
  static void Put(ScreenCells& cells, int column, int row, std::string_view text,
                  std::uint8_t attribute) {
    // Nothing wraps here, so the text must end by column 80 of its row. The cast keeps a byte
    // above 0x7F, such as the corner 0xC9, at its value where char is signed.
    for (char c : text) {
      cells[CellIndex(column++, row)] = Cell{static_cast<std::uint8_t>(c), attribute};
    }
  }
};

TEST_F(FramedWindowTest, TheStartUpCheckBoxCellForCell) {
  FramedWindow(console, 1, {20, 8, 60, 12}, {kWhite, kRed}, "VIRUS CHECK");

  // The shadow is the box's rectangle moved two columns left and one row down: 20..60 by 8..12
  // becomes 18..58 by 9..13. The box, painted after it, leaves only the left and bottom strips in
  // view.
  ScreenCells expected;
  expected.fill(Cell{' ', 0x07});
  Fill(expected, 18, 9, 58, 13, Cell{0xB2, 0x08});
  Fill(expected, 20, 8, 60, 12, Cell{' ', 0x4F});
  // The frame is w = 60 - 20 = 40 columns wide: corner 1, rule 11, title with its spaces 3 + 11 +
  // 2, rule 11, corner 1.
  Put(expected, 20, 8,
      kTopLeft + Repeat(11, kHorizontal) + "   VIRUS CHECK  " + Repeat(11, kHorizontal) + kTopRight,
      0x4F);
  // The right side stands in column 59, one short of the box's edge, so column 60 keeps the blank
  // of the fill.
  for (int row = 9; row <= 11; ++row) {
    Put(expected, 20, row, std::string(1, kVertical), 0x4F);
    Put(expected, 59, row, std::string(1, kVertical), 0x4F);
  }
  Put(expected, 20, 12, kBottomLeft + Repeat(38, kHorizontal) + kBottomRight, 0x4F);

  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(console.At(column, row), expected[CellIndex(column, row)])
          << "column " << column << ", row " << row;
    }
  }
  // The state handed to the caller: the window is the box, and the cursor is at (20 + 1, 8 + 1),
  // the first cell inside the frame.
  EXPECT_EQ(console.CurrentWindow(), (ScreenRect{20, 8, 60, 12}));
  EXPECT_EQ(console.TextAttribute(), 0x4F);
  EXPECT_EQ(console.Cursor(), (CursorPosition{21, 9}));
  EXPECT_EQ(terminal.Shown(), console.Cells());
}

TEST_F(FramedWindowTest, TheVisibleShadowIsAnLShapeAndTheLastColumnABlankStrip) {
  FramedWindow(console, 1, {20, 8, 60, 12}, {kWhite, kRed}, "VIRUS CHECK");
  for (int row = 9; row <= 12; ++row) {
    EXPECT_EQ(Row(row, 18, 19), Repeat(2, kShade)) << row;
    EXPECT_TRUE(RowAttribute(row, 18, 19, 0x08));
    EXPECT_EQ(console.At(60, row), (Cell{' ', 0x4F})) << row;
  }
  EXPECT_EQ(console.At(60, 8), (Cell{' ', 0x4F}));
  EXPECT_EQ(Row(13, 18, 58), Repeat(41, kShade));
  EXPECT_EQ(Row(13, 17, 17) + Row(13, 59, 60), "   ");
  EXPECT_EQ(Row(8, 18, 19), "  ");  // nothing of the shadow above the box's second row
}

TEST_F(FramedWindowTest, AnyShadowStyleButOneGivesAPlainBlackShadow) {
  for (const std::uint8_t style : {0, 2, 255}) {
    // The previous pass left the window at the box and the attribute at 0x4F. Without this reset
    // the clear would cover only the box, in red.
    console.SetWindow(1, 1, 80, 25);
    console.SetForeground(7);
    console.SetBackground(0);
    console.ClearWindow();
    FramedWindow(console, style, {20, 8, 60, 12}, {kWhite, kRed}, "VIRUS CHECK");
    for (int row = 9; row <= 12; ++row) {
      // On screen a blank in 0x08 looks like the cleared background in 0x07; only the attribute
      // shows that the shadow was drawn.
      EXPECT_EQ(console.At(18, row), (Cell{' ', 0x08})) << int(style);
      EXPECT_EQ(console.At(19, row), (Cell{' ', 0x08})) << int(style);
    }
    EXPECT_EQ(Row(13, 18, 58), std::string(41, ' '));
    EXPECT_TRUE(RowAttribute(13, 18, 58, 0x08));
    for (const Cell& cell : console.Cells()) EXPECT_NE(cell.character, 0xB2);
    EXPECT_EQ(console.TextAttribute(), 0x4F);
  }
}

TEST_F(FramedWindowTest, TopEdgeForTitlesOfEveryKind) {
  struct Case {
    std::uint8_t right;  // the box starts at column 10, so w = right - 10
    std::string title;
    std::string topEdge;
  };
  // With a title of length L, the corners and spaces take 7 columns when w - L is odd and 6 when
  // it is even; the rest is split into two equal rules. For w = 40, "ABC" gives (37 - 7) / 2 = 15
  // and "ABCD" gives (36 - 6) / 2 = 15.
  const std::vector<Case> cases{
      // An empty title: the same pattern as the bottom edge, odd and even w.
      {51, "", kTopLeft + Repeat(39, kHorizontal) + kTopRight},
      {50, "", kTopLeft + Repeat(38, kHorizontal) + kTopRight},
      {16, "", kTopLeft + Repeat(4, kHorizontal) + kTopRight},
      // A title of w - 7: no "═" beside it.
      {50, std::string(33, 'T'),
       std::string(1, kTopLeft) + "   " + std::string(33, 'T') + "  " + kTopRight},
      // Odd w - L.
      {50, "ABC",
       kTopLeft + Repeat(15, kHorizontal) + "   ABC  " + Repeat(15, kHorizontal) + kTopRight},
      // Even w - L: the first space before the title gives way.
      {50, "ABCD",
       kTopLeft + Repeat(15, kHorizontal) + "  ABCD  " + Repeat(15, kHorizontal) + kTopRight},
      {50, std::string(34, 'T'),
       std::string(1, kTopLeft) + "  " + std::string(34, 'T') + "  " + kTopRight},
  };
  for (const Case& c : cases) {
    console.SetWindow(1, 1, 80, 25);
    console.ClearWindow();
    FramedWindow(console, 1, {10, 5, c.right, 9}, {kYellow, kBlue}, c.title);
    const int w = c.right - 10;
    EXPECT_EQ(Row(5, 10, 10 + w - 1), c.topEdge) << "w " << w << " title " << c.title;
    EXPECT_EQ(console.At(c.right, 5), (Cell{' ', 0x1E})) << "w " << w;
    EXPECT_EQ(console.At(c.right - 1, 6).character, 0xBA);
    EXPECT_EQ(console.At(c.right - 1, 9).character, 0xBC);
  }
}

TEST_F(FramedWindowTest, TwoRowsHighHasNoSidesAndAdjacentEdges) {
  FramedWindow(console, 1, {10, 5, 30, 6}, {kWhite, kGreen}, "OK");
  EXPECT_EQ(Row(5, 10, 29),
            kTopLeft + Repeat(6, kHorizontal) + "  OK  " + Repeat(6, kHorizontal) + kTopRight);
  EXPECT_EQ(Row(6, 10, 29), kBottomLeft + Repeat(18, kHorizontal) + kBottomRight);
  EXPECT_EQ(Row(5, 30, 30) + Row(6, 30, 30), "  ");
  EXPECT_EQ(Row(7, 8, 28), Repeat(21, kShade));
  EXPECT_EQ(Row(6, 8, 9), Repeat(2, kShade));
  EXPECT_EQ(Row(7, 29, 30), "  ");
  // The cursor still goes one column right and one row down from the corner. With two rows that is
  // on the bottom edge, not in a free row.
  EXPECT_EQ(console.Cursor(), (CursorPosition{11, 6}));
  EXPECT_EQ(console.TextAttribute(), 0x2F);
}

TEST_F(FramedWindowTest, ABlinkingForegroundCarriesOverToLaterText) {
  FramedWindow(console, 1, {20, 8, 60, 12}, {kBlink + kYellow, kRed}, "VIRUS CHECK");
  // Blink is the top bit of the attribute: 0x80, plus red 4 as background (0x40), plus yellow 14
  // (0x0E), makes 0xCE.
  EXPECT_EQ(console.TextAttribute(), 0xCE);
  EXPECT_EQ(console.At(20, 8), (Cell{0xC9, 0xCE}));
}

TEST_F(FramedWindowTest, ATitleTooLongForTheFrameStaysInsideTheTopEdge) {
  // Dots instead of blanks, so that a stray space outside the box and its shadow shows up as well
  // as a stray letter.
  console.FillWindow('.', 0x07);
  FramedWindow(console, 1, {10, 5, 30, 9}, {kWhite, kBlue}, std::string(300, 'X'));
  // The title is cut to w - 6 = 14 letters, which leaves no room for a rule: 1 + 2 + 14 + 2 + 1 =
  // 20.
  EXPECT_EQ(Row(5, 10, 29), kTopLeft + std::string("  ") + std::string(14, 'X') + "  " + kTopRight);
  EXPECT_EQ(console.At(30, 9), (Cell{' ', 0x1F}));  // the box never scrolled
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool box = column >= 10 && column <= 30 && row >= 5 && row <= 9;
      const bool shadow = column >= 8 && column <= 28 && row >= 6 && row <= 10;
      if (!box && !shadow) {
        EXPECT_EQ(console.At(column, row), (Cell{'.', 0x07}));
      }
    }
  }
}

TEST_F(FramedWindowTest, AShadowOffTheScreenIsRefusedAndLandsInThePreviousWindow) {
  console.SetWindow(70, 20, 80, 25);
  // The shadow would begin in column 2 - 2 = 0. The window therefore stays at 70..80 by 20..25 and
  // the shade fills that, while the box itself fits and is drawn as usual.
  FramedWindow(console, 1, {2, 3, 30, 8}, {kWhite, kRed}, "T");
  EXPECT_EQ(console.At(75, 22).character, 0xB2);
  EXPECT_EQ(console.At(1, 4), (Cell{' ', 0x07}));
  EXPECT_EQ(console.CurrentWindow(), (ScreenRect{2, 3, 30, 8}));
  EXPECT_EQ(console.Cursor(), (CursorPosition{3, 4}));
}

}  // namespace
}  // namespace lc::test
