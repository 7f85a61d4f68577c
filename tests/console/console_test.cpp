/*
 * Checks the console's screen model: window and cursor, text output with its control codes,
 * wrapping and scrolling, colours, direct cell access and sound. The tests call the console and
 * compare its cells, cursor and attribute, often also what the scripted terminal shows and which
 * sounds were logged. Two coordinate systems meet here: MoveCursor counts from the window's top
 * left, whereas Cursor, At and Row use screen positions, both starting at 1. Window, attribute and
 * cursor persist between calls, so tests that loop over cases set them anew in each round.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "console/console_fixture.h"
#include "platform/dos_error.h"

namespace lc::test {
namespace {

using WindowsAndCursor = ConsoleTest;

TEST_F(WindowsAndCursor, StartConsoleTakesTheWholeScreenAndTheAttributeFound) {
  EXPECT_EQ(console.CurrentWindow(), (ScreenRect{1, 1, 80, 25}));
  EXPECT_EQ(console.StartAttribute(), 0x07);
  EXPECT_EQ(console.TextAttribute(), 0x07);
}

// The break has to be pending before StartConsole runs, hence a terminal and a console of the
// test's own. A write is what would act on the break, so one that returns normally shows it was
// dropped.
TEST_F(WindowsAndCursor, StartConsoleDropsABreakThatCameBefore) {
  ScriptedTerminal early;
  early.PressBreak();
  early.ReadKey();  // the break is now pending in the terminal
  Console fresh(early, speaker, clock, io);
  fresh.StartConsole();
  EXPECT_FALSE(ExitOf([&] { fresh.WriteText("x"); }).has_value());
}

// The refused rectangles have an edge of 0, an edge beyond column 80 or row 25, or edges in the
// wrong order.
TEST_F(WindowsAndCursor, InvalidRectanglesChangeNeitherWindowNorCursor) {
  const std::vector<ScreenRect> refused{
      {0, 1, 80, 25}, {10, 5, 9, 6},  {1, 1, 81, 25},   {1, 0, 80, 25},
      {1, 7, 80, 6},  {1, 1, 80, 26}, {255, 1, 80, 25}, {1, 255, 80, 25},
  };
  for (const ScreenRect& rect : refused) {
    console.SetWindow(4, 9, 77, 20);
    // Accepting a rectangle moves the cursor to its top left, so it is first put elsewhere: column
    // 4 + 3 - 1 = 6, row 9 + 2 - 1 = 10. A refusal that still moved the cursor would be noticed.
    console.MoveCursor(3, 2);
    console.SetWindow(rect.left, rect.top, rect.right, rect.bottom);
    EXPECT_EQ(console.CurrentWindow(), (ScreenRect{4, 9, 77, 20}))
        << int(rect.left) << "," << int(rect.top) << "," << int(rect.right) << ","
        << int(rect.bottom);
    EXPECT_EQ(console.Cursor(), (CursorPosition{6, 10}));
  }
}

// A window may be as small as one cell, even the one in the bottom right corner.
TEST_F(WindowsAndCursor, ValidRectangleBecomesTheWindowWithTheCursorTopLeft) {
  const std::vector<ScreenRect> accepted{
      {4, 9, 77, 20}, {80, 25, 80, 25}, {1, 1, 80, 25}, {1, 23, 80, 25}};
  for (const ScreenRect& rect : accepted) {
    console.SetWindow(rect.left, rect.top, rect.right, rect.bottom);
    EXPECT_EQ(console.CurrentWindow(), rect);
    EXPECT_EQ(console.Cursor(), (CursorPosition{rect.left, rect.top}));
  }
}

// The window is 74 columns by 12 rows, so (74, 12) is the last target accepted and lands on (77,
// 20). One column or row more, or a 0, leaves the cursor where it was.
TEST_F(WindowsAndCursor, MoveCursorCountsFromTheWindowAndIgnoresTargetsOutside) {
  struct Case {
    std::uint8_t column, row;
    CursorPosition expected;
  };
  const CursorPosition before{6, 10};
  const std::vector<Case> cases{
      {1, 1, {4, 9}}, {74, 12, {77, 20}}, {75, 1, before},    {1, 13, before},
      {0, 1, before}, {1, 0, before},     {255, 255, before},
  };
  console.SetWindow(4, 9, 77, 20);
  for (const Case& c : cases) {
    console.MoveCursor(3, 2);
    console.MoveCursor(c.column, c.row);
    // The casts make the message show numbers; a std::uint8_t would be streamed as a character.
    EXPECT_EQ(console.Cursor(), c.expected) << int(c.column) << "," << int(c.row);
  }
}

TEST_F(WindowsAndCursor, ClearWindowBlanksOnlyTheWindowInTheCurrentAttribute) {
  // Filled while the window is still the whole screen, so every cell that ClearWindow must not
  // touch can be recognised by its '#'.
  console.FillWindow('#', 0x07);
  console.SetWindow(4, 9, 77, 20);
  console.SetBackground(1);
  console.SetForeground(14);
  console.MoveCursor(5, 5);
  console.ClearWindow();
  EXPECT_EQ(console.Cursor(), (CursorPosition{4, 9}));
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool inside = column >= 4 && column <= 77 && row >= 9 && row <= 20;
      EXPECT_EQ(console.At(column, row), (inside ? Cell{' ', 0x1E} : Cell{'#', 0x07}))
          << column << "," << row;
    }
  }
}

using Writing = ConsoleTest;

TEST_F(Writing, EveryWriteIsShownWhenItReturns) {
  console.SetForeground(12);
  console.WriteText("Hello");
  EXPECT_EQ(terminal.Shown(), console.Cells());
  EXPECT_EQ(terminal.ShownCursor(), (CursorPosition{6, 1}));
  console.WriteLine("!");
  EXPECT_EQ(terminal.Shown(), console.Cells());
  EXPECT_EQ(terminal.ShownCursor(), (CursorPosition{1, 2}));
}

// A bell takes up no cell and does not move the cursor; its only effect is the logged beep.
TEST_F(Writing, BellBeepsWithoutTouchingCellsOrCursor) {
  console.MoveCursor(10, 5);
  const ScreenCells before = console.Cells();
  console.WriteText('\a');
  EXPECT_EQ(console.Cells(), before);
  EXPECT_EQ(console.Cursor(), (CursorPosition{10, 5}));
  EXPECT_EQ(sounds, (SoundLog{{SoundEvent::Kind::Beep, 0}}));
}

// After "ab" the cursor is in column 6 and one backspace takes it to 5. Of the next three only the
// first moves it, to the window's left column 4, and both letters stay on the screen.
TEST_F(Writing, BackspaceMovesLeftWithoutErasingButNotPastTheLeftColumn) {
  console.SetWindow(4, 9, 77, 20);
  console.WriteText("ab\b");
  EXPECT_EQ(console.Cursor(), (CursorPosition{5, 9}));
  EXPECT_EQ(Row(9, 4, 5), "ab");
  console.WriteText("\b\b\b");
  EXPECT_EQ(console.Cursor(), (CursorPosition{4, 9}));
  EXPECT_EQ(Row(9, 4, 5), "ab");
}

TEST_F(Writing, LineFeedGoesDownInTheSameColumnAndScrollsInTheBottomRow) {
  console.SetWindow(4, 9, 77, 20);
  console.WriteText("top\n");
  EXPECT_EQ(console.Cursor(), (CursorPosition{7, 10}));
  // Column 6 of the window's bottom row: the line feed cannot go down from here, so the rows move
  // up by one and the cursor stays.
  console.MoveCursor(3, 12);
  console.WriteText("\n");
  EXPECT_EQ(console.Cursor(), (CursorPosition{6, 20}));
  EXPECT_EQ(Row(9, 4, 6), "   ");  // "top" scrolled out of the window
}

// The left column is the window's, so the cursor goes from column 33 to column 4, not to column 1.
TEST_F(Writing, CarriageReturnGoesToTheLeftColumnOfTheSameRow) {
  console.SetWindow(4, 9, 77, 20);
  console.MoveCursor(30, 4);
  console.WriteText("\r");
  EXPECT_EQ(console.Cursor(), (CursorPosition{4, 12}));
}

TEST_F(Writing, OtherControlCodesAreDrawnAsGlyphs) {
  // Built from a list of characters because a string made from a plain literal would end at the
  // first zero byte. Tab, form feed and Esc have no effect of their own when written; they are
  // drawn like letters.
  const std::string codes{'\x00', '\x01', '\x09', '\x0C', '\x1A', '\x1B', '\x7F', '\xFF'};
  console.WriteText(codes);
  EXPECT_EQ(Row(1, 1, 8), codes);
  EXPECT_EQ(console.Cursor(), (CursorPosition{9, 1}));
}

// Long plain stretches are passed several bytes at a time: a control byte
// acts, and every byte that is none is drawn, wherever in the text it stands.
TEST_F(Writing, EveryPlaceInALongTextIsTestedForAControlByte) {
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWX";
  for (std::size_t at = 0; at < letters.size(); ++at) {
    console.ClearWindow();
    // A carriage return at `at`: what follows it is drawn from column 1 on.
    console.WriteText(letters.substr(0, at) + '\r' + "xy");
    // What the carriage return leaves: "xy" over the start of the letters. For `at` = 5 that is
    // "xyCDE"; for `at` = 1 the text is first widened to two columns, or the y would have no
    // place.
    std::string expected = letters.substr(0, at);
    expected.resize(std::max<std::size_t>(at, 2), ' ');
    expected.replace(0, 2, "xy");
    EXPECT_EQ(Row(1, 1, static_cast<int>(expected.size())), expected) << at;
    EXPECT_EQ(console.Cursor(), (CursorPosition{3, 1})) << at;
  }
  // The bytes around the control bytes' range are drawn in every place.
  for (const char drawn : {'\x00', '\x0E', '\x80', '\x8D', '\xFF'}) {
    for (std::size_t at = 0; at < letters.size(); ++at) {
      console.ClearWindow();
      // '\x8D' is a carriage return with the top bit set; it has to be drawn, so the test for
      // control bytes must look at all eight bits.
      std::string text = letters;
      text[at] = drawn;
      console.WriteText(text);
      EXPECT_EQ(Row(1, 1, static_cast<int>(text.size())), text) << at;
      EXPECT_EQ(console.Cursor(), (CursorPosition{25, 1})) << at;
    }
  }
}

// Plain text is stored several cells at a time up to the column before the
// window's right one; the cell in the right column wraps the cursor. Every
// length around that edge, in the progress panel with its rows rotated by
// scrolls and on the whole screen, puts each cell in its place with the
// attribute, the cells beside the text left as they were.
TEST_F(Writing, PlainTextLandsCellByCellUpToAndAcrossTheRightColumn) {
  // The row lies far enough from the window's edges that a wrapped text does not scroll and the
  // rows around it can be checked too.
  struct Place {
    ScreenRect window;
    std::uint8_t background;
    std::uint8_t row;  // of the screen, above the window's bottom row
  };
  for (const Place place : {Place{{4, 9, 77, 20}, 1, 12}, Place{{1, 1, 80, 25}, 0, 7}}) {
    const ScreenRect window = place.window;
    for (int length = 1; length <= 20; ++length) {
      for (int end = window.right - 10; end <= window.right + 3; ++end) {
        // With length 5 and end 80 in the panel the text starts at column 76: two cells fill
        // columns 76 and 77 and three go on in columns 4-6 of the next row.
        const int start = end - length + 1;  // where the text would end without wrapping
        // A start beyond the right column, as with length 1 and end 78 in the panel, would be a
        // target MoveCursor ignores, and the text would land elsewhere.
        if (start < window.left || start > window.right) continue;
        console.SetWindow(window.left, window.top, window.right, window.bottom);
        console.SetBackground(place.background);
        console.ClearWindow();
        for (int scroll = 0; scroll < 5; ++scroll) console.WriteLine();
        // Stays between 9 and 15: different from the 7 of the blank cells, so a wrongly coloured
        // cell shows, and below 16, so that nothing blinks.
        const std::uint8_t foreground = static_cast<std::uint8_t>(9 + length % 7);
        console.SetForeground(foreground);
        console.MoveCursor(static_cast<std::uint8_t>(start - window.left + 1),
                           static_cast<std::uint8_t>(place.row - window.top + 1));
        std::string text;
        // 0xB0 and, in longer texts, 0xFF put bytes with the top bit set among the letters; they
        // must be stored unchanged and not mistaken for control bytes.
        for (int k = 0; k < length; ++k) text += static_cast<char>(k == 3 ? 0xB0 : 'A' + k);
        if (length > 11) text[11] = '\xFF';
        console.WriteText(text);
        // For length 5 in the panel the foreground is 9 + 5 = 14, which with background 1 gives
        // 0x1E.
        const std::uint8_t attribute =
            static_cast<std::uint8_t>(place.background << 4 | foreground);
        const std::string where = std::to_string(length) + " from " + std::to_string(start);
        int column = start;
        int row = place.row;
        for (const char character : text) {
          ASSERT_EQ(console.At(column, row),
                    (Cell{static_cast<std::uint8_t>(character), attribute}))
              << where << " at " << column << "," << row;
          // The expected position wraps as soon as the right column has been filled, not when the
          // next character comes. After the loop it is therefore also the expected cursor.
          if (++column > window.right) {
            column = window.left;
            ++row;
          }
        }
        EXPECT_EQ(console.Cursor(), (CursorPosition{static_cast<std::uint8_t>(column),
                                                    static_cast<std::uint8_t>(row)}))
            << where;
        // Cells cleared in this round carry foreground 7. The four checks look right after the
        // text, right before it, at the end of the row above and two rows below, where a store
        // that is too wide or in the wrong row would show.
        const Cell blank{' ', static_cast<std::uint8_t>(place.background << 4 | 7)};
        EXPECT_EQ(console.At(column, row), blank) << where;
        if (start > window.left) {
          EXPECT_EQ(console.At(start - 1, place.row), blank) << where;
        }
        EXPECT_EQ(console.At(window.right, place.row - 1), blank) << where;
        EXPECT_EQ(console.At(window.left, place.row + 2), blank) << where;
        // The next round's ClearWindow takes the attribute of that moment, and `blank` counts on
        // foreground 7 in it.
        console.SetForeground(7);
      }
    }
  }
}

// Texts of every length up to 20 with a control byte in every place, in
// the progress panel with its rows rotated by scrolls: the control byte
// acts where it stands and the bytes around it are drawn as their own.
TEST_F(Writing, EveryControlByteActsWhereverItStandsInATextOfAnyLength) {
  const ScreenRect panel{4, 9, 77, 20};
  const int row = 12;
  // Six columns lie between the panel's left edge and the text, so a backspace at its very start
  // still has room to move left.
  const int start = 10;
  for (const char control : {'\a', '\b', '\n', '\r'}) {
    for (int length = 1; length <= 20; ++length) {
      for (int at = 0; at < length; ++at) {
        console.SetWindow(panel.left, panel.top, panel.right, panel.bottom);
        console.ClearWindow();
        for (int scroll = 0; scroll < 5; ++scroll) console.WriteLine();
        console.MoveCursor(start - panel.left + 1, row - panel.top + 1);
        // The bell case expects exactly one beep, so those of earlier rounds have to go.
        sounds.clear();
        std::string text;
        for (int k = 0; k < length; ++k) text += static_cast<char>('A' + k);
        // With length 5 and `at` 2 the text is A, B, the control byte, D, E: `before` is "AB" and
        // `after` is "DE". The cases below work out the row from these two.
        const std::string before = text.substr(0, at);
        const std::string after = text.substr(at + 1);
        text[at] = control;
        console.WriteText(text);
        const std::string where = std::to_string(int{control}) + " at " + std::to_string(at) +
                                  " of " + std::to_string(length);
        // The row is read from the panel's left column, so the six blanks before the text belong
        // to it.
        std::string expected = std::string(start - panel.left, ' ') + before;
        std::string next;  // the row below
        // Where the cursor stands when the control byte is reached, column 12 in the example.
        int column = start + at;
        int cursorRow = row;
        switch (control) {
          case '\a':
            expected += after;
            column += static_cast<int>(after.size());
            EXPECT_EQ(sounds, (SoundLog{{SoundEvent::Kind::Beep, 0}})) << where;
            break;
          case '\b':
            // Back one column, the cell kept until the bytes after it land.
            column = std::max(column - 1, int{panel.left});
            // In the example the cursor goes back to column 11 and "DE" overwrites the B, giving
            // "ADE". replace cuts its count at the end of the string, so `after` may be longer
            // than what it covers; when it is empty the character before the backspace stays.
            expected.replace(column - panel.left, after.size(), after);
            column += static_cast<int>(after.size());
            break;
          case '\n':
            // The line feed keeps the column, so in the example the row below has eight blanks and
            // then "DE" in columns 12 and 13.
            next = std::string(column - panel.left, ' ') + after;
            column += static_cast<int>(after.size());
            cursorRow = row + 1;
            break;
          case '\r':
            // In the example "DE" lands in columns 4 and 5, over the blanks, and "AB" stays where
            // it was.
            expected.replace(0, after.size(), after);
            column = panel.left + static_cast<int>(after.size());
            break;
        }
        EXPECT_EQ(Row(row, panel.left, panel.left + static_cast<int>(expected.size()) - 1),
                  expected)
            << where;
        // Only the line feed fills `next`. For the others the range ends one column before it
        // starts, for which Row has to give an empty text.
        EXPECT_EQ(Row(row + 1, panel.left, panel.left + static_cast<int>(next.size()) - 1), next)
            << where;
        EXPECT_EQ(console.Cursor(), (CursorPosition{static_cast<std::uint8_t>(column),
                                                    static_cast<std::uint8_t>(cursorRow)}))
            << where;
      }
    }
  }
}

// A text that reaches past the right column in the bottom row scrolls the
// panel at once and goes on at the left column of the new bottom row.
TEST_F(Writing, AWrapInTheBottomRowOfTheRotatedPanelScrollsAtOnce) {
  console.SetWindow(4, 9, 77, 20);
  console.ClearWindow();
  for (int line = 1; line <= 15; ++line) console.WriteLine("line " + std::to_string(line));
  console.MoveCursor(67, 12);  // column 70 of the bottom row
  console.WriteText("ABCDEFGHIJKL");
  EXPECT_EQ(Row(18, 4, 11), "line 15 ");
  EXPECT_EQ(Row(19, 66, 77), "    ABCDEFGH");
  EXPECT_EQ(Row(20, 4, 9), "IJKL  ");
  EXPECT_EQ(console.Cursor(), (CursorPosition{8, 20}));
  EXPECT_EQ(Row(9, 4, 11), "line 6  ");  // the wrap scrolled "line 5" away
}

// The cursor is on the next row as soon as column 80 is filled; it does not wait for an 81st
// character.
TEST_F(Writing, WritingPastTheRightColumnWrapsAtOnce) {
  console.WriteText(std::string(80, 'x'));
  EXPECT_EQ(console.Cursor(), (CursorPosition{1, 2}));
  EXPECT_EQ(Row(1), std::string(80, 'x'));
}

// Filling the last cell scrolls without a further character, so the full row is found in row 24
// and row 25 is blank.
TEST_F(Writing, TheBottomRightCellScrollsTheWindowAtOnce) {
  console.WriteLine("first row");
  console.MoveCursor(1, 25);
  console.WriteText(std::string(80, 'y'));
  EXPECT_EQ(console.Cursor(), (CursorPosition{1, 25}));
  EXPECT_EQ(Row(24), std::string(80, 'y'));
  EXPECT_EQ(Row(25), std::string(80, ' '));
  EXPECT_EQ(Row(1, 1, 9), "         ");  // the first row scrolled away
}

// The first scroll of the whole screen, and a write into the row that came
// in, on a headless terminal, which asks for the cells only at the end.
TEST_F(Writing, AWriteAfterTheWholeScreenScrolledLandsInTheNewBottomRow) {
  terminal.SetHeadless();
  console.MoveCursor(1, 25);
  console.WriteText(std::string(80, 'y'));
  // Changed after the scroll, so only the z may have the new colour; row 1 still has to show 0x07
  // in every column.
  console.SetForeground(2);
  console.WriteText("z");
  EXPECT_EQ(console.At(1, 25).character, 'z');
  EXPECT_EQ(Row(25, 1, 3), "z  ");
  EXPECT_EQ(Row(24), std::string(80, 'y'));
  EXPECT_TRUE(RowAttribute(1, 1, kScreenColumns, 0x07));
  EXPECT_TRUE(RowAttribute(25, 1, 1, 0x02));
}

TEST_F(Writing, WriteLineScrollsOnlyTheWindowAndTheNewRowTakesTheAttributeOfThatMoment) {
  console.FillWindow('.', 0x07);
  console.SetWindow(4, 9, 77, 20);
  console.SetBackground(1);
  console.SetForeground(15);
  console.ClearWindow();
  for (int line = 1; line <= 12; ++line) console.WriteLine("line " + std::to_string(line));
  console.SetBackground(2);
  console.SetForeground(14);
  console.WriteLine("last");
  EXPECT_EQ(Row(9, 4, 10), "line 3 ");
  EXPECT_EQ(Row(19, 4, 8), "last ");
  // Only the four written cells are looked at here: the rest of this row came in while the
  // attribute was still 0x1F. Row 20 came in after the change and is 0x2E throughout.
  EXPECT_TRUE(RowAttribute(19, 4, 7, 0x2E));
  EXPECT_EQ(Row(20, 4, 77), std::string(74, ' '));
  EXPECT_TRUE(RowAttribute(20, 4, 77, 0x2E));
  EXPECT_EQ(console.Cursor(), (CursorPosition{4, 20}));
  // Columns 1-3 and 78-80 lie beside the panel and have to keep their dots in every row, including
  // the rows that scrolled.
  for (int row = 1; row <= 25; ++row) {
    const bool panelRow = row >= 9 && row <= 20;
    EXPECT_EQ(Row(row, 1, 3), "...") << row;
    EXPECT_EQ(Row(row, 78, 80), "...") << row;
    if (!panelRow) {
      EXPECT_EQ(Row(row), std::string(80, '.')) << row;
    }
  }
}

TEST_F(Writing, WriteNumberIsPlainDecimal) {
  // INT32_MIN is the special case: its positive counterpart does not fit into 32 bits, so it
  // cannot simply be negated and printed.
  const std::vector<std::pair<std::int32_t, std::string>> cases{{0, "0"},
                                                                {7, "7"},
                                                                {42, "42"},
                                                                {-7, "-7"},
                                                                {INT32_MAX, "2147483647"},
                                                                {INT32_MIN, "-2147483648"}};
  for (const auto& [value, text] : cases) {
    console.ClearWindow();
    console.WriteNumber(value);
    // One column more than the number is compared, so a surplus character after it would be found.
    EXPECT_EQ(Row(1, 1, static_cast<int>(text.size()) + 1), text + " ") << value;
  }
}

// Nothing gets through while an error is pending, not even the bell, and the skipped writes leave
// the error in place for whoever handles it.
TEST_F(Writing, APendingErrorSkipsEveryWrite) {
  io.Fail(dos_error::kAccessDenied);
  const ScreenCells before = console.Cells();
  console.WriteText("text");
  console.WriteText('c');
  console.WriteLine("line");
  console.WriteNumber(12);
  console.WriteText("\a");
  EXPECT_EQ(console.Cells(), before);
  EXPECT_EQ(console.Cursor(), (CursorPosition{1, 1}));
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(io.pendingIoError, dos_error::kAccessDenied);
}

using Colours = ConsoleTest;

TEST_F(Colours, ForegroundBackgroundAndBlink) {
  struct Case {
    std::uint8_t start;
    bool foreground;
    std::uint8_t colour;
    std::uint8_t expected;
  };
  // The low four bits hold the foreground, the next three the background and the top bit the
  // blink. A foreground above 15 blinks: 28 gives 12 with 0x80, that is 0x8C. This goes by size
  // and not by the bit worth 16, which 47 does not have although it blinks too.
  const std::vector<Case> cases{
      {0x07, true, 28, 0x8C},  // blinking light red
      {0x8C, true, 12, 0x0C},  // steady again
      {0x17, true, 15, 0x1F},  // background stays
      {0x17, true, 16, 0x90},  // black, blinking
      {0x07, true, 47, 0x8F},  // 47 mod 16 = 15
      {0x07, false, 9, 0x17},  // 9 mod 8 = blue
      {0x8C, false, 4, 0xCC},  // foreground and blink stay
      {0x4F, false, 15, 0x7F}, {0x4F, false, 0, 0x0F},
  };
  for (const Case& c : cases) {
    // Gets to the starting attribute through the setters alone. Shifting the blink bit 0x80 right
    // by three makes it 16, so 0x8C becomes colour 28, which is light red and blinking.
    console.SetForeground(static_cast<std::uint8_t>((c.start & 0x0F) | ((c.start & 0x80) >> 3)));
    console.SetBackground(static_cast<std::uint8_t>((c.start >> 4) & 0x07));
    // Stops the test if the start is not reached, since the expected value is meaningful only from
    // there.
    ASSERT_EQ(console.TextAttribute(), c.start);
    if (c.foreground) {
      console.SetForeground(c.colour);
    } else {
      console.SetBackground(c.colour);
    }
    EXPECT_EQ(console.TextAttribute(), c.expected)
        << std::hex << int(c.start) << (c.foreground ? " fg " : " bg ") << std::dec
        << int(c.colour);
  }
}

TEST_F(Colours, OrderOfAPairDoesNotMatter) {
  console.SetForeground(28);
  console.SetBackground(3);
  const std::uint8_t one = console.TextAttribute();
  // Goes back to 0x07 in between, so that the second order cannot simply inherit the result of the
  // first. Both must give 0x80 for the blink, 3 in the background and 12 in the foreground: 0xBC.
  console.SetForeground(7);
  console.SetBackground(0);
  console.SetBackground(3);
  console.SetForeground(28);
  EXPECT_EQ(console.TextAttribute(), one);
  EXPECT_EQ(one, 0xBC);
}

TEST_F(Colours, WrittenCharactersTakeTheAttribute) {
  console.SetForeground(14);
  console.SetBackground(1);
  console.WriteText("ab");
  EXPECT_EQ(console.At(1, 1), (Cell{'a', 0x1E}));
  EXPECT_EQ(console.At(2, 1), (Cell{'b', 0x1E}));
  // Colours apply to what is written afterwards; the cell beyond the text keeps the attribute it
  // had.
  EXPECT_EQ(console.At(3, 1), (Cell{' ', 0x07}));
}

using Cells = ConsoleTest;

TEST_F(Cells, PutCellsCopiesPairsFromTheTopLeftIgnoringWindowAttributeAndCursor) {
  console.SetWindow(4, 9, 77, 20);
  console.SetForeground(14);
  console.MoveCursor(5, 6);
  std::vector<std::uint8_t> block;
  // 81 pairs are one more than a row holds, so the last one has to go on in column 1 of row 2.
  // Each attribute is the pair's index, which makes a shifted cell visible: the 80th pair is 'B'
  // with 79, the 81st 'C' with 80.
  for (int k = 0; k < 81; ++k) {
    block.push_back(static_cast<std::uint8_t>('A' + k % 26));
    block.push_back(static_cast<std::uint8_t>(k));
  }
  console.PutCells(block.data(), block.size());
  EXPECT_EQ(console.At(1, 1), (Cell{'A', 0}));
  EXPECT_EQ(console.At(80, 1), (Cell{'A' + 79 % 26, 79}));
  EXPECT_EQ(console.At(1, 2), (Cell{'A' + 80 % 26, 80}));
  EXPECT_EQ(console.At(2, 2), (Cell{' ', 0x07}));
  EXPECT_EQ(console.CurrentWindow(), (ScreenRect{4, 9, 77, 20}));
  EXPECT_EQ(console.TextAttribute(), 0x0E);
  // Still where MoveCursor put it: column 4 + 5 - 1 = 8, row 9 + 6 - 1 = 14.
  EXPECT_EQ(console.Cursor(), (CursorPosition{8, 14}));
  EXPECT_EQ(terminal.Shown(), console.Cells());
}

TEST_F(Cells, PutCellsTakesWholePairsOnlyAndStopsAtTheScreensEnd) {
  // The screen takes 80 x 25 cells of two bytes, 4000 in all; the ten bytes more must not be
  // stored anywhere.
  std::vector<std::uint8_t> block(4000 + 10, 0x41);
  console.PutCells(block.data(), 3);  // the half pair at the end is not a cell
  EXPECT_EQ(console.At(1, 1), (Cell{0x41, 0x41}));
  EXPECT_EQ(console.At(2, 1), (Cell{' ', 0x07}));
  console.PutCells(block.data(), block.size());
  EXPECT_EQ(console.At(80, 25), (Cell{0x41, 0x41}));
}

TEST_F(Cells, FillWindowFillsTheWindowOnlyAndLeavesAttributeAndCursor) {
  console.SetWindow(18, 9, 58, 13);
  console.MoveCursor(2, 3);
  // The character and attribute are given with the call: the console's own attribute is neither
  // used nor changed, and the cursor stays at column 18 + 2 - 1 = 19, row 9 + 3 - 1 = 11.
  console.FillWindow('\xB2', 0x08);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool inside = column >= 18 && column <= 58 && row >= 9 && row <= 13;
      EXPECT_EQ(console.At(column, row), (inside ? Cell{0xB2, 0x08} : Cell{' ', 0x07}));
    }
  }
  EXPECT_EQ(console.TextAttribute(), 0x07);
  EXPECT_EQ(console.Cursor(), (CursorPosition{19, 11}));
}

using Sound = ConsoleTest;

// A pause of 0 leaves no entry in the log, and a new tone replaces the one sounding without a
// silence in between. The tone goes on during the pause, which moves the clock by its full length;
// only StopTone ends it.
TEST_F(Sound, TonesAndPauses) {
  console.StartTone(440);
  console.Pause(0);
  console.StartTone(880);
  console.Pause(250);
  console.StopTone();
  EXPECT_EQ(sounds, (SoundLog{{SoundEvent::Kind::Tone, 440},
                              {SoundEvent::Kind::Tone, 880},
                              {SoundEvent::Kind::Pause, 250},
                              {SoundEvent::Kind::Silence, 0}}));
  EXPECT_EQ(clock.Elapsed(), 250u);
  EXPECT_FALSE(speaker.Sounding());
}

}  // namespace
}  // namespace lc::test
