/*
 * Runs the whole program over scripted services and real files in a scratch directory, and checks
 * what each way out leaves behind: exit code, standard output, screen, files and restored
 * terminal. A test seals the program and writes a BBS before it calls RunProgram; leaving out one
 * of these, or adding a fault or a break, chooses where the run ends. Tests that need another
 * terminal or file system build a second program state over their own services. The closing lines
 * are also tested alone, on a console set up to look as if a scan had just ended.
 */
#include "run/run_sequence.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/title_screen.h"
#include "io/fault_places.h"
#include "platform/dos_error.h"
#include "run/run_fixture.h"
#include "shared/alerts.h"
#include "support/faulty_file_system.h"
#include "support/forwarding_terminal.h"
#include "support/native_file_system.h"
#include "support/screen_text.h"

namespace lc::test {
namespace {

// Only the two ends of the completion line are fixed here; the tests require something between
// them without saying what.
constexpr std::string_view kCompletionStart = "             Linecutter v1.00 ";
constexpr std::string_view kCompletionEnd = " completed successfully.";

// The first record of RENEGADE.DAT: the text directory at offset 41, the log
// directory at 123 (each a length byte and its characters) and the number of
// older logs at 1009.
std::string RenegadeRecord(std::string_view textDirectory, std::string_view logDirectory,
                           std::uint8_t olderLogCount) {
  // At 7031 bytes the record has the older layout. A directory's length goes in the byte before
  // its text, so a 9-character text directory puts 9 at offset 41 and its characters at 42 to 50.
  std::string record(7031, '\0');
  record[41] = static_cast<char>(textDirectory.size());
  record.replace(42, textDirectory.size(), textDirectory);
  record[123] = static_cast<char>(logDirectory.size());
  record.replace(124, logDirectory.size(), logDirectory);
  record[1009] = static_cast<char>(olderLogCount);
  return record;
}

class RunProgramTest : public RunTest {
 protected:
  // A BBS under the current directory with its settings file and one log.
  void WriteBbs() {
    scratch.WriteFile("run/LCUT.CFG", "BBS\\\r\nLOGON5\r\n");
    scratch.WriteFile("run/BBS/RENEGADE.DAT", RenegadeRecord("BBS\\TEXT\\", "BBS\\LOGS\\", 0));
    // One empty line holds no call, so the log can be opened and scanned but adds no hang-up.
    scratch.WriteFile("run/BBS/LOGS/SYSOP.LOG", "\r\n");
    scratch.MakeDirectory("run/BBS/TEXT");
  }

  // Every way out puts the terminal and the signal handlers back, once.
  void ExpectRestored() const {
    // Exactly one of each is asked for, so a handler left installed fails the test and so does a
    // second restore on the same way out.
    EXPECT_EQ(platform.process.installs, 1);
    EXPECT_EQ(platform.process.restores, 1);
    EXPECT_EQ(platform.terminal.Restores(), 1);
  }
};

TEST_F(RunProgramTest, ACompleteRunEndsWithTheClosingLinesAndExitCode0) {
  SealProgram();
  WriteBbs();
  EXPECT_EQ(RunProgram(state), 0);
  ExpectRestored();
  EXPECT_EQ(platform.process.standardOutput, "");
  EXPECT_TRUE(scratch.Exists("run/LCUT.DAT"));
  // The bulletins take their name from the second line of LCUT.CFG and their directory from the
  // record, so these files show that both were read.
  EXPECT_TRUE(scratch.Exists("run/BBS/TEXT/LOGON5.ANS"));
  EXPECT_TRUE(scratch.Exists("run/BBS/TEXT/LOGON5.MSG"));

  EXPECT_EQ(Row(23).substr(0, kCompletionStart.size()), kCompletionStart);
  EXPECT_NE(Row(23).find(kCompletionEnd), std::string::npos);
  EXPECT_EQ(Row(24).substr(0, 3), "   ");
  EXPECT_EQ(Row(25), std::string(80, ' '));
  EXPECT_EQ(state.console.Cursor(), (CursorPosition{1, 25}));
  EXPECT_EQ(state.console.TextAttribute(), 0x0F);
  EXPECT_EQ(state.console.CurrentWindow(), (ScreenRect{1, 23, 80, 25}));
  // The scan phase's display stays above the closing lines.
  for (int column = 1; column <= 80; ++column) {
    // The title image holds two bytes a cell, the character and then its attribute, hence the
    // doubled index.
    const std::size_t at = 2 * static_cast<std::size_t>(CellIndex(column, 1));
    EXPECT_EQ(state.console.At(column, 1), (Cell{TitleImage()[at], TitleImage()[at + 1]}));
  }
  // The console's cells must also have reached the terminal; a last change that was never
  // presented would show up here.
  EXPECT_EQ(platform.terminal.Shown(), state.console.Cells());
  EXPECT_EQ(platform.terminal.ShownCursor(), (CursorPosition{1, 25}));
}

TEST_F(RunProgramTest, AFailedCheckStopsBeforeAnythingElseRuns) {
  // With the BBS complete, the CRC check is the only thing that can stop this run.
  WriteBbs();  // but no program file to check
  EXPECT_EQ(RunProgram(state), 1);
  ExpectRestored();
  EXPECT_EQ(platform.process.standardOutput, "");
  EXPECT_TRUE(ScreenHolds("Program file has been changed! Linecutter v1.00 ."));
  EXPECT_FALSE(scratch.Exists("run/LCUT.DAT"));
  EXPECT_EQ(state.console.Cursor(), (CursorPosition{1, 1}));
}

TEST_F(RunProgramTest, ABreakEndsWith255AndNoReport) {
  SealProgram();
  WriteBbs();
  platform.terminal.BreakAtPresent(1);  // during the first clear of the screen
  EXPECT_EQ(RunProgram(state), 255);
  ExpectRestored();
  EXPECT_EQ(platform.process.standardOutput, "");
  // A clear is not a write: the break waits for the first write, the check
  // window's top edge in columns 20 to 59 of row 8, and "^C" follows it,
  // wrapping in the window (columns 20 to 60).
  EXPECT_EQ(Row(1), std::string(80, ' '));
  EXPECT_EQ(Row(8, 20, 20), "\xC9");
  EXPECT_EQ(Row(8, 60, 60), "^");
  EXPECT_EQ(Row(9, 20, 21), "C ");
  EXPECT_FALSE(scratch.Exists("run/LCUT.DAT"));
}

TEST_F(RunProgramTest, AFirstRunWithoutAKeyboardEndsWithTheReportOf103) {
  SealProgram();
  // No LCUT.CFG exists, so the run needs the settings dialog, and its key read fails without a
  // keyboard.
  platform.terminal.SetHeadless();
  EXPECT_EQ(RunProgram(state), dos_error::kFileNotOpen);
  ExpectRestored();
  // The expected line comes from the same stop routine with the same fault place, so the test need
  // not spell out the report's address.
  const auto expected = ExitOf([] { RunErrorStop(103, FaultPlace::SettingsDialogReadDirectory); });
  EXPECT_EQ(platform.process.standardOutput, expected->standardOutputLine);
  EXPECT_FALSE(ScreenHolds("Runtime error"));
}

TEST_F(RunProgramTest, AWriteProtectedTallyFileEndsWithTheReportOf150) {
  SealProgram();
  WriteBbs();
  // This opens the same two directories as the fixture, so the files from WriteBbs are there for
  // the second platform too.
  test::NativeFileSystem disk(scratch.PathOf("run"), scratch.PathOf("root"));
  FaultyFileSystem files(disk);
  files.Add({FaultOperation::Create, "LCUT.DAT", 1, dos_error::kWriteProtected});
  TestPlatform faulty(scratch.PathOf("run"), scratch.PathOf("root"), &files);
  // The second platform has a process of its own, which SealProgram on the fixture does not reach;
  // without this line the run would end with 1 at the check.
  faulty.process.imageCrc = ThisImagesSeal().crc;
  ProgramState run(faulty.services);
  EXPECT_EQ(RunProgram(run), 150);
  EXPECT_EQ(faulty.process.restores, 1);
  EXPECT_EQ(faulty.terminal.Restores(), 1);
  const auto expected = ExitOf([] { RunErrorStop(150, FaultPlace::TallyCreate); });
  EXPECT_EQ(faulty.process.standardOutput, expected->standardOutputLine);
  EXPECT_EQ(faulty.process.standardOutput.substr(0, 18), "Runtime error 150 ");
  // ScreenHolds reads the fixture's console, not the one of this run, so the rows are searched
  // here directly.
  for (int row = 1; row <= kScreenRows; ++row) {
    EXPECT_EQ(RowText(run.console.Cells(), row).find("Runtime error"), std::string::npos) << row;
  }
  EXPECT_FALSE(scratch.Exists("run/BBS/TEXT/LOGON5.ANS"));
}

TEST_F(RunProgramTest, AMissingSysopLogStopsWith1AndLeavesTheTallyFileUntouched) {
  SealProgram();
  WriteBbs();
  // The settings and the record stay valid, so the run gets as far as the logs and must stop there
  // before it creates LCUT.DAT.
  std::filesystem::remove(scratch.PathOf("run/BBS/LOGS/SYSOP.LOG"));
  EXPECT_EQ(RunProgram(state), 1);
  ExpectRestored();
  EXPECT_FALSE(scratch.Exists("run/LCUT.DAT"));
  EXPECT_EQ(platform.process.standardOutput, "");
}

// A terminal that keeps every screen it was shown.
class RecordingTerminal final : public ForwardingTerminal {
 public:
  using ForwardingTerminal::ForwardingTerminal;
  void Present(const ScreenCells& cells, std::span<const ScreenRect> scrolls,
               std::uint32_t dirtyRows, bool wholeScreenCleared, CursorPosition cursor) override {
    // The cells are stored by value, since the caller goes on changing its screen after the call.
    shown.push_back({cells, wholeScreenCleared});
    Inner().Present(cells, scrolls, dirtyRows, wholeScreenCleared, cursor);
  }

  struct Shown {
    ScreenCells cells;
    bool wholeScreenCleared;
  };
  std::vector<Shown> shown;
};

TEST_F(RunProgramTest, WithSettingsFoundNothingIsWrittenBetweenTheCheckAndTheScanPhase) {
  SealProgram();
  WriteBbs();
  RecordingTerminal terminal(platform.terminal);
  // Only the terminal is replaced; the process is the fixture's, so the CRC set by SealProgram
  // holds for this run.
  Platform services{platform.disk, terminal, platform.speaker, platform.clock, platform.process};
  ProgramState run(services);
  ASSERT_EQ(RunProgram(run), 0);

  const auto holds = [](const ScreenCells& cells, std::string_view text) {
    std::string all;
    for (const Cell& cell : cells) all += static_cast<char>(cell.character);
    return all.find(text) != std::string::npos;
  };
  // Finds the first screen that shows the check's text. The assertion after the loop fails if
  // there is none, and also if nothing was shown after it, which keeps the index check + 1 in
  // range.
  std::size_t check = 0;
  while (check < terminal.shown.size() &&
         !holds(terminal.shown[check].cells, "Checking for changes in code...")) {
    ++check;
  }
  ASSERT_LT(check + 1, terminal.shown.size());
  // The next thing shown is the scan phase's clear of the whole screen.
  EXPECT_TRUE(terminal.shown[check + 1].wholeScreenCleared);
  // Screen 0 is left out because the start of the run clears the whole screen there. Any later
  // clear before the check would mean that something else had drawn in between.
  for (std::size_t k = 1; k < check; ++k) EXPECT_FALSE(terminal.shown[k].wholeScreenCleared);
}

class ShowCompletionTest : public RunTest {
 protected:
  ShowCompletionTest() {
    state.console.StartConsole();
    // The fill comes before SetWindow, so the dots cover the whole screen. The small window and
    // the colours 14 on 1, the same 0x1E, are leftovers that ShowCompletion has to replace with
    // its own.
    state.console.FillWindow('.', 0x1E);  // the scan phase's display, as far as it matters
    state.console.SetWindow(4, 9, 77, 20);
    state.console.SetForeground(14);
    state.console.SetBackground(1);
    ShowCompletion(state.console);
  }
};

TEST_F(ShowCompletionTest, TheClosingLinesEndOnRows23And24WithRow25BlankForThePrompt) {
  const std::string completion = Row(23);
  ASSERT_EQ(completion.substr(0, kCompletionStart.size()), kCompletionStart);
  const std::size_t end = completion.find(kCompletionEnd);
  ASSERT_NE(end, std::string::npos);
  EXPECT_GT(end, kCompletionStart.size());  // the maker's mark between the two
  // Whatever the length of the middle part, the rest of the row up to column 80 must be blank.
  EXPECT_EQ(completion.substr(end + kCompletionEnd.size()),
            std::string(80 - end - kCompletionEnd.size(), ' '));
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(state.console.At(column, 23).attribute, 0x0D) << column;
  }

  // The closing notice: white, light cyan, white; the rest of the row as
  // the window was cleared.
  const std::string notice = Row(24);
  EXPECT_EQ(notice.substr(0, 3), "   ");
  std::vector<std::uint8_t> colours{state.console.At(1, 24).attribute};
  // Steps back over the blanks that still have the cleared window's 0x0D; counted in, they would
  // add a fourth colour to the list.
  int last = 80;
  while (last > 1 && state.console.At(last, 24) == Cell{' ', 0x0D}) --last;
  for (int column = 2; column <= last; ++column) {
    const std::uint8_t attribute = state.console.At(column, 24).attribute;
    // Only a change of attribute is recorded, so each run of equal cells counts once and the list
    // gives the colours in order from left to right.
    if (attribute != colours.back()) {
      colours.push_back(attribute);
    }
  }
  EXPECT_EQ(colours, (std::vector<std::uint8_t>{0x0F, 0x0B, 0x0F}));
  // The text must go on past the three leading blanks; colours alone could match on a row without
  // words.
  EXPECT_GT(last, 3);

  EXPECT_EQ(Row(25), std::string(80, ' '));
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(state.console.At(column, 25).attribute, 0x0F) << column;
  }
  // The rows above the closing window keep their dots, which shows that neither the clear nor any
  // scrolling reached beyond rows 23 to 25.
  for (int row = 1; row <= 22; ++row) EXPECT_EQ(Row(row), std::string(80, '.')) << row;
  EXPECT_EQ(state.console.Cursor(), (CursorPosition{1, 25}));
  EXPECT_EQ(state.console.CurrentWindow(), (ScreenRect{1, 23, 80, 25}));
  EXPECT_EQ(state.console.TextAttribute(), 0x0F);
}

}  // namespace
}  // namespace lc::test
