/*
 * Drives the console's line input and its break handling through a scripted terminal. A test
 * queues keys or arms a break, makes the console call under test and then compares the returned
 * text, the cells, the cursor and the keys left over. Calls that may end the run go through
 * ExitOf, whose result is empty when the call returned normally and otherwise holds the exit code
 * and the line for standard output. The order of set-up matters: a break armed with BreakAtPresent
 * is counted from the sends made so far, so it has to be armed after the preparing writes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/console_fixture.h"
#include "platform/dos_error.h"

namespace lc::test {
namespace {

using LineInput = ConsoleTest;

// The prompt fills columns 1-6 and the nine echoed characters columns 7-15, so column 16 has to be
// blank still. The attribute is background 1 in the high half and foreground 14 in the low half,
// 0x1E.
TEST_F(LineInput, TypedCharactersAreEchoedInTheAttributeAndEnterEndsTheLine) {
  console.SetForeground(14);
  console.SetBackground(1);
  console.WriteText("Name: ");
  terminal.Type("Sysop Bob\r");
  EXPECT_EQ(console.ReadLine(Unguarded), "Sysop Bob");
  EXPECT_EQ(Row(1, 1, 16), "Name: Sysop Bob ");
  EXPECT_TRUE(RowAttribute(1, 7, 15, 0x1E));
  EXPECT_EQ(console.Cursor(), (CursorPosition{1, 2}));
  EXPECT_EQ(terminal.Shown(), console.Cells());
}

// Enter alone still writes a line end: from column 10 of row 3 the cursor goes to column 1 of row
// 4.
TEST_F(LineInput, EnterOnAnEmptyLineGivesAnEmptyTextAndTheNextRow) {
  console.MoveCursor(10, 3);
  terminal.Type("\r");
  EXPECT_EQ(console.ReadLine(Unguarded), "");
  EXPECT_EQ(console.Cursor(), (CursorPosition{1, 4}));
}

TEST_F(LineInput, EditingKeys) {
  struct Case {
    std::string typed;
    std::string result;
    std::string rowAfterPrompt;  // columns 3-10 after the prompt "> "
  };
  // A hex escape in a literal takes in every hex digit that follows it. "\x1bok" works because 'o'
  // is none; a text starting with a to f or a digit after the Esc would need the literal split in
  // two.
  const std::vector<Case> cases{
      {"abX\bc\r", "abc", "abc     "},       // Backspace removes and erases the last
      {"\b\b\bq\r", "q", "q       "},        // Backspace on nothing does nothing
      {"hello\x1bok\r", "ok", "ok      "},   // Esc removes and erases everything
      {"\x1b\r", "", "        "},            // Esc on nothing does nothing
      {"a\x03\x01\tb\r", "ab", "ab      "},  // control characters are ignored, Ctrl-C too
      {"abc\b\b\b\bd\r", "d", "d       "},
  };
  // Clearing first puts the cursor back at the top left and removes the previous case's text.
  // Eight columns are compared, more than the longest typed text needs, so a character that was
  // removed from the result but not erased from the screen shows up.
  for (const Case& c : cases) {
    console.ClearWindow();
    console.WriteText("> ");
    terminal.Type(c.typed);
    EXPECT_EQ(console.ReadLine(Unguarded), c.result);
    EXPECT_EQ(Row(1, 1, 2), "> ");
    EXPECT_EQ(Row(1, 3, 10), c.rowAfterPrompt);
    EXPECT_EQ(console.Cursor(), (CursorPosition{1, 2}));
  }
}

TEST_F(LineInput, KeysWithoutACharacterAreIgnored) {
  terminal.Type("a");
  terminal.PressKey(Key{Key::Kind::Ignored});
  // A key of kind Character can still carry a control code; code 5 is dropped like the control
  // characters in the table above.
  terminal.PressKey(Key{Key::Kind::Character, 5});  // not a character key
  terminal.Type("b\r");
  EXPECT_EQ(console.ReadLine(Unguarded), "ab");
  EXPECT_EQ(Row(1, 1, 3), "ab ");
}

TEST_F(LineInput, The127thCharacterKeyIsIgnored) {
  // The text is full at 126 characters, so b, c and d are neither stored nor echoed, yet Enter
  // still ends the line. The echo fills the 80 columns of row 1 and 46 of row 2, and the line end
  // leads to row 3.
  terminal.Type(std::string(126, 'a') + "bcd\r");
  EXPECT_EQ(console.ReadLine(Unguarded), std::string(126, 'a'));
  EXPECT_EQ(Row(1), std::string(80, 'a'));
  EXPECT_EQ(Row(2, 1, 47), std::string(46, 'a') + " ");
  EXPECT_EQ(console.Cursor(), (CursorPosition{1, 3}));
}

// With a guarded read the missing keyboard ends the run with a runtime error line; the unguarded
// read in the next test returns normally and leaves the same error in io.
TEST_F(LineInput, WithoutAKeyboardAGuardedReadEndsTheRunWithError103) {
  terminal.Type("ab");  // the keyboard goes away after two keys
  const auto exit =
      ExitOf([&] { console.ReadLine(Guarded(FaultPlace::SettingsDialogReadDirectory)); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, 103);
  EXPECT_EQ(exit->standardOutputLine, "Runtime error 103 at 0A21:0157.\r\n");
}

TEST_F(LineInput, WithoutAKeyboardAnUnguardedReadLeaves103Pending) {
  terminal.SetHeadless();
  EXPECT_EQ(console.ReadLine(Unguarded), "");
  EXPECT_EQ(io.pendingIoError, dos_error::kFileNotOpen);
}

// The pending error is looked at before the first key is taken: a, b, c and Enter are all still
// queued, and the cursor shows that no line end was written either.
TEST_F(LineInput, APendingErrorGivesAnEmptyTextAndTakesNoKey) {
  io.Fail(dos_error::kFileNotFound);
  terminal.Type("abc\r");
  EXPECT_EQ(console.ReadLine(Unguarded), "");
  EXPECT_EQ(terminal.KeysLeft(), 4u);
  EXPECT_EQ(console.Cursor(), (CursorPosition{1, 1}));
}

using BreakHandling = ConsoleTest;

TEST_F(BreakHandling, ABreakDuringWritesEchoesCaretCAndEndsWith255) {
  console.SetWindow(4, 9, 77, 20);
  console.WriteText("abc");
  // The next send is the one "def" makes, so the break arrives while that write is under way. The
  // write is completed first, then ^C and a line end follow it.
  terminal.BreakAtPresent(terminal.Presents() + 1);
  const auto exit = ExitOf([&] { console.WriteText("def"); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, 255);
  EXPECT_EQ(exit->standardOutputLine, "");
  EXPECT_EQ(Row(9, 4, 12), "abcdef^C ");
  EXPECT_EQ(console.Cursor(), (CursorPosition{4, 10}));
  EXPECT_EQ(terminal.Shown(), console.Cells());
}

// A hang-up's panel line is three writes; a break that arrives during any
// of them is acted on at the end of that write, in the panel whose rows
// scrolls have rotated.
TEST_F(BreakHandling, ABreakDuringAnyWriteOfAReportIsActedOnAtItsEnd) {
  // Indexed by the write during which the break arrives. The last entry differs because WriteLine
  // has already ended its line, so ^C stands alone in the row below the report.
  const std::vector<std::pair<std::string, std::string>> rows{
      // The bottom row and the one above it, from the panel's left column.
      {"     =[> ^C ", "line 12 "},
      {"     =[> SYSOP ^C ", "line 12 "},
      {"^C ", "     =[> SYSOP hung up on the system! "},
  };
  for (int write = 0; write < 3; ++write) {
    SCOPED_TRACE(write);
    console.SetWindow(4, 9, 77, 20);
    console.ClearWindow();
    for (int line = 1; line <= 12; ++line) console.WriteLine("line " + std::to_string(line));
    // Each of the three writes makes one send, so adding `write` picks the one to interrupt.
    terminal.BreakAtPresent(terminal.Presents() + 1 + write);
    const auto exit = ExitOf([&] {
      console.WriteText("     =[> ");
      console.WriteText("SYSOP ");
      console.WriteLine("hung up on the system!");
    });
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->code, 255);
    const auto& [caretRow, rowAbove] = rows[static_cast<std::size_t>(write)];
    // The line end after ^C scrolls the panel, so the caret row is now row 19, not 20. A text of n
    // characters from column 4 ends at column 3 + n: the 12 of the first case end at column 15.
    EXPECT_EQ(Row(19, 4, 3 + static_cast<int>(caretRow.size())), caretRow);
    EXPECT_EQ(Row(18, 4, 3 + static_cast<int>(rowAbove.size())), rowAbove);
    EXPECT_EQ(Row(20, 4, 77), std::string(74, ' '));
    EXPECT_EQ(console.Cursor(), (CursorPosition{4, 20}));
    EXPECT_EQ(terminal.Shown(), console.Cells());
  }
}

// The break is queued between b and c. What came before it has been echoed; c, d and Enter are
// thrown away, so no key is left.
TEST_F(BreakHandling, ABreakWhileReadingDiscardsTypeaheadAndEndsWith255) {
  terminal.Type("ab");
  terminal.PressBreak();
  terminal.Type("cd\r");
  const auto exit = ExitOf([&] { console.ReadLine(Unguarded); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, 255);
  EXPECT_EQ(Row(1, 1, 5), "ab^C ");
  EXPECT_EQ(console.Cursor(), (CursorPosition{1, 2}));
  EXPECT_EQ(terminal.KeysLeft(), 0u);
}

// The disk error suppresses "skipped", but ^C is drawn in spite of it and the exit code is that of
// the break, not of the error.
TEST_F(BreakHandling, ABreakIsActedOnEvenWhenAnErrorKeepsWritesFromHappening) {
  terminal.PressBreak();
  terminal.ReadKey();  // the break has arrived
  io.Fail(dos_error::kDiskFull);
  const auto exit = ExitOf([&] { console.WriteLine("skipped"); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, 255);
  EXPECT_EQ(Row(1, 1, 3), "^C ");
}

TEST_F(BreakHandling, ABreakInTheBottomRowScrollsLikeAnyLineEnd) {
  console.SetWindow(1, 23, 80, 25);
  // Row 3 of the window is row 25 of the screen, so the line end after ^C has to scroll and "xy^C"
  // ends up in row 24.
  console.MoveCursor(1, 3);
  console.WriteText("x");
  terminal.BreakAtPresent(terminal.Presents() + 1);
  ASSERT_TRUE(ExitOf([&] { console.WriteText("y"); }).has_value());
  EXPECT_EQ(Row(24, 1, 5), "xy^C ");
  EXPECT_EQ(Row(25), std::string(80, ' '));
  EXPECT_EQ(console.Cursor(), (CursorPosition{1, 25}));
}

TEST_F(BreakHandling, ClearingAndCopyingCellsLeaveTheBreakForTheNextWrite) {
  const std::uint8_t block[] = {'P', 0x1E, 'Q', 0x1E};
  const std::vector<std::pair<std::string, std::function<void()>>> operations{
      {"ClearWindow", [&] { console.ClearWindow(); }},
      {"PutCells", [&] { console.PutCells(block, sizeof block); }},
      {"FillWindow", [&] { console.FillWindow('.', 0x17); }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    console.SetWindow(1, 1, 80, 25);
    // The whole screen is cleared before the panel is set, so that no cells of the previous
    // operation remain outside it.
    console.ClearWindow();
    console.SetWindow(4, 9, 77, 20);
    console.MoveCursor(3, 2);
    terminal.BreakAtPresent(terminal.Presents() + 1);
    // The break arrives during the operation's own send, but only a write acts on it, so the
    // operation has to return normally.
    EXPECT_FALSE(ExitOf(operation).has_value());
    EXPECT_EQ(terminal.Shown(), console.Cells()) << "its cells are shown all the same";
    // Read after the operation because ClearWindow moves the cursor to the panel's top left, while
    // the other two leave it at column 6 of row 10.
    const CursorPosition cursor = console.Cursor();
    const auto exit = ExitOf([&] { console.WriteText("w"); });
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->code, 255);
    EXPECT_EQ(Row(cursor.row, cursor.column, cursor.column + 3),
              "w^C" + Row(cursor.row, cursor.column + 3, cursor.column + 3));
    EXPECT_EQ(console.Cursor(), (CursorPosition{4, static_cast<std::uint8_t>(cursor.row + 1)}));
    EXPECT_EQ(terminal.Shown(), console.Cells());
  }
}

}  // namespace
}  // namespace lc::test
