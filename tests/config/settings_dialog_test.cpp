/*
 * Checks the dialog that LocateSettings holds when it finds no LCUT.CFG: it asks for the directory
 * and the bulletin name, keeps both in the settings and writes them to a new file in the current
 * directory. The tests script the keys before the run, then compare the settings, the file and the
 * screen as it stood at each key read. The later tests make the keyboard, the file or a pending
 * error fail and expect the run to end with a run error that carries the number.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "config/program_config.h"
#include "config_test_support.h"
#include "shared/program_state.h"
#include "support/faulty_file_system.h"
#include "support/scratch_directory.h"
#include "support/test_platform.h"

namespace lc::test {
namespace {

constexpr std::string_view kFirstPrompt =
    "Enter full path to RENEGADE.DAT file [eg. C:\\RBBS\\ ] :";
constexpr std::string_view kSecondPrompt =
    "Enter name of bulletin without extension [eg. LOGON5 ] :";

// The dialog runs when no LCUT.CFG is in the current directory nor in the root.
class SettingsDialogTest : public ::testing::Test {
 protected:
  SettingsDialogTest() {
    scratch.MakeDirectory("cwd");
    scratch.MakeDirectory("root");
  }

  std::optional<ProcessExit> Run() {
    return ExitOf([&] { LocateSettings(state); });
  }

  ScratchDirectory scratch;
  TestPlatform platform{scratch.PathOf("cwd"), scratch.PathOf("root")};
  // Wraps the scripted terminal and keeps the cells and the cursor at each key read, so a test can
  // look at screens that the dialog clears later.
  SnapshotTerminal terminal{platform.terminal};
  Platform services{platform.disk, terminal, platform.speaker, platform.clock, platform.process};
  ProgramState state{services};
};

// Checks text and colour cell by cell from one starting column; the text must fit in its row.
void ExpectRun(const ScreenCells& screen, int column, int row, std::string_view text,
               std::uint8_t attribute) {
  EXPECT_EQ(TextAt(screen, column, row, text.size()), text) << "row " << row;
  for (std::size_t i = 0; i < text.size(); ++i) {
    EXPECT_EQ(screen[CellIndex(column + static_cast<int>(i), row)].attribute, attribute)
        << "row " << row << " column " << column + static_cast<int>(i);
  }
}

TEST_F(SettingsDialogTest, TakesTheTypedValuesWithTheirEditingAndWritesLcutCfg) {
  // Esc wipes "X"; Backspace takes back the mistyped "Q"; on the second line too.
  platform.terminal.Type(
      "X\x1b"
      "C:\\RBQ\bBS\\\r");
  platform.terminal.Type("LOGOM\bN5\r");

  EXPECT_FALSE(Run());

  EXPECT_EQ(state.settings.bbsDirectory, "C:\\RBBS\\");
  EXPECT_EQ(state.settings.bulletinName, "LOGON5");
  EXPECT_FALSE(state.proceed) << "the run goes on with the typed values, not the file";
  EXPECT_EQ(scratch.ReadFile("cwd/LCUT.CFG"), "C:\\RBBS\\\r\nLOGON5\r\n");
  EXPECT_FALSE(scratch.Exists("root/LCUT.CFG"));
}

TEST_F(SettingsDialogTest, ShowsItsRowsAndColoursBeforeTheFirstAnswer) {
  // Enter alone answers both prompts, so the first snapshot shows the dialog before any echo.
  platform.terminal.Type("\r\r");
  ASSERT_FALSE(Run());
  ASSERT_FALSE(terminal.atKeys.empty());
  const ScreenCells& screen = terminal.atKeys.front();

  ExpectRun(screen, 1, 1, "Renegade", 0x0A);
  // The literal is split because "e" is a hex digit and would be read as part of the \xE1 escape.
  // The 23 characters fill columns 9 to 31, so the notice starts at 32.
  ExpectRun(screen, 9, 1,
            " LINECUTTER v0.05 \xE1"
            "eta ",
            0x0E);
  // The maker's notice follows in light green and ends on row 1.
  int last = 80;
  while (last > 32 && screen[CellIndex(last, 1)].character == ' ') --last;
  for (int column = 32; column <= last; ++column) {
    EXPECT_EQ(screen[CellIndex(column, 1)].attribute, 0x0A) << column;
  }
  EXPECT_TRUE(BlankFrom(screen, last + 1, 1, 0x07));
  // 49 characters reach from column 32 to the right edge at 80.
  EXPECT_NE(TextAt(screen, 32, 1, 49).find("the Linecutter project"), std::string::npos);

  EXPECT_TRUE(BlankFrom(screen, 1, 2, 0x07));
  ExpectRun(screen, 1, 3, "Config file not found! Creating one...", 0x0C);
  EXPECT_TRUE(BlankFrom(screen, 39, 3, 0x07));
  EXPECT_TRUE(BlankFrom(screen, 1, 4, 0x07)) << "the bells show nothing";
  // Rows 5 and 6 form the dialog's blue window; the rows around it keep 0x07.
  ExpectRun(screen, 1, 5, kFirstPrompt, 0x1F);
  EXPECT_TRUE(BlankFrom(screen, static_cast<int>(kFirstPrompt.size()) + 1, 5, 0x1F));
  EXPECT_TRUE(BlankFrom(screen, 1, 6, 0x1F));
  for (int row = 7; row <= 25; ++row) EXPECT_TRUE(BlankFrom(screen, 1, row, 0x07)) << row;
  EXPECT_EQ(terminal.cursorAtKeys.front(), (CursorPosition{1, 6}));

  const SoundLog beeps(3, SoundEvent{SoundEvent::Kind::Beep, 0});
  EXPECT_EQ(platform.sounds, beeps);
}

TEST_F(SettingsDialogTest, EchoesInLightRedOnBlueAndAsksTheSecondQuestionInAFreshWindow) {
  // Snapshots are taken before the key is handled: index 4 shows the line after "ABC" and the
  // Backspace, with Enter still to come, and index 5 is the first one with the second question.
  platform.terminal.Type("ABC\b\r");  // keys 0-4 of the first line
  platform.terminal.Type("N\r");      // keys 5-6 of the second
  ASSERT_FALSE(Run());
  EXPECT_EQ(state.settings.bbsDirectory, "AB");
  ASSERT_EQ(terminal.atKeys.size(), 7u);

  const ScreenCells& beforeEnter = terminal.atKeys[4];
  ExpectRun(beforeEnter, 1, 6, "AB", 0x1C);
  // Backspace writes a space in the echo's colour over the character, then leaves the cursor on
  // that cell.
  EXPECT_EQ(beforeEnter[CellIndex(3, 6)], (Cell{' ', 0x1C})) << "the erased C";
  EXPECT_EQ(terminal.cursorAtKeys[4], (CursorPosition{3, 6}));

  const ScreenCells& secondQuestion = terminal.atKeys[5];
  // The window is cleared while the echo's light red is still current.
  ExpectRun(secondQuestion, 1, 5, kSecondPrompt, 0x1F);
  EXPECT_TRUE(BlankFrom(secondQuestion, static_cast<int>(kSecondPrompt.size()) + 1, 5, 0x1C));
  EXPECT_TRUE(BlankFrom(secondQuestion, 1, 6, 0x1C));
  EXPECT_EQ(terminal.cursorAtKeys[5], (CursorPosition{1, 6}));
  // The heading lies outside the window, so clearing the window for the second question leaves it
  // standing.
  ExpectRun(secondQuestion, 1, 3, "Config file not found! Creating one...", 0x0C);
}

TEST_F(SettingsDialogTest, EndsWithTheWholeScreenBlueAndTheCursorHome) {
  platform.terminal.Type("BBS\\\rLOGON5\r");
  ASSERT_FALSE(Run());

  // ASSERT stops at the first wrong cell; EXPECT could report up to 2000 of them.
  for (const Cell& cell : state.console.Cells()) ASSERT_EQ(cell, (Cell{' ', 0x1C}));
  EXPECT_EQ(state.console.TextAttribute(), 0x1C);
  EXPECT_EQ(state.console.CurrentWindow(), (ScreenRect{1, 1, 80, 25}));
  EXPECT_EQ(state.console.Cursor(), (CursorPosition{1, 1}));
  // The last screen was also sent to the terminal, not just drawn in the console's cells.
  EXPECT_EQ(platform.terminal.Shown(), state.console.Cells());
}

TEST_F(SettingsDialogTest, EnterAtBothPromptsWritesTwoEmptyLines) {
  platform.terminal.Type("\r\r");
  ASSERT_FALSE(Run());

  EXPECT_EQ(state.settings.bbsDirectory, "");
  EXPECT_EQ(state.settings.bulletinName, "");
  EXPECT_FALSE(state.proceed);
  // An empty answer still gets its line end, so the file always has two lines and reads back as
  // two empty values.
  EXPECT_EQ(scratch.ReadFile("cwd/LCUT.CFG"), "\r\n\r\n");
}

// The number is padded to three digits, so error 5 is printed as 005. The address is checked only
// for its form, since its value is of no interest here.
const std::regex kReportLine(R"(Runtime error (\d{3}) at [0-9A-F]{4}:[0-9A-F]{4}\.\r\n)");

// The number must appear twice, as the exit code and in the printed line. A failed ASSERT leaves
// only this helper, so the calling test goes on with its own checks.
void ExpectRunError(const std::optional<ProcessExit>& exit, int errorNumber) {
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, errorNumber);
  std::smatch match;
  ASSERT_TRUE(std::regex_match(exit->standardOutputLine, match, kReportLine))
      << exit->standardOutputLine;
  EXPECT_EQ(std::stoi(match[1].str()), errorNumber);
}

TEST_F(SettingsDialogTest, WithoutAKeyboardEndsWithRunError103) {
  // With no keyboard the first read fails, before there is an answer to write, so no LCUT.CFG
  // appears.
  platform.terminal.SetHeadless();

  ExpectRunError(Run(), 103);
  EXPECT_FALSE(scratch.Exists("cwd/LCUT.CFG"));
}

TEST_F(SettingsDialogTest, ADirectoryNamedLcutCfgMakesTheCreateFailWith5) {
  // A directory does not count as a settings file, so the dialog still runs; the name is taken,
  // though, and creating the file fails.
  scratch.MakeDirectory("cwd/LCUT.CFG");
  platform.terminal.Type("BBS\\\rLOGON5\r");

  ExpectRunError(Run(), 5);
  EXPECT_EQ(state.settings.bbsDirectory, "BBS\\") << "both questions were asked first";
}

TEST_F(SettingsDialogTest, AnErrorPendingBeforeTheDialogEndsItAtItsFirstWrite) {
  platform.terminal.Type("BBS\\\rLOGON5\r");
  state.io.Fail(162);

  ExpectRunError(Run(), 162);
  // Five keys for "BBS\" with its Enter and seven for "LOGON5" with its Enter are all still
  // waiting.
  EXPECT_EQ(platform.terminal.KeysLeft(), 12u) << "no key was read";
  EXPECT_FALSE(scratch.Exists("cwd/LCUT.CFG"));
}

struct FileFaultCase {
  const char* what;
  FaultOperation operation;
  int errorNumber;
};

void PrintTo(const FileFaultCase& c, std::ostream* out) {
  *out << c.what;
}

// Not built on SettingsDialogTest, whose services are bound to the plain disk; here the faulty
// file system has to be in place before the state is made.
class SettingsFileFaultTest : public ::testing::TestWithParam<FileFaultCase> {};

TEST_P(SettingsFileFaultTest, AFailureWritingLcutCfgEndsTheRunWithItsNumber) {
  const FileFaultCase& c = GetParam();
  ScratchDirectory scratch;
  scratch.MakeDirectory("cwd");
  scratch.MakeDirectory("root");
  TestPlatform platform{scratch.PathOf("cwd"), scratch.PathOf("root")};
  FaultyFileSystem files(platform.disk);
  files.Add({c.operation, "LCUT.CFG", 1, c.errorNumber});
  Platform services{files, platform.terminal, platform.speaker, platform.clock, platform.process};
  ProgramState state{services};
  platform.terminal.Type("BBS\\\rLOGON5\r");

  ExpectRunError(ExitOf([&] { LocateSettings(state); }), c.errorNumber);
  // Exactly one fault fired, so the reported number comes from it and not from some other failure.
  EXPECT_EQ(files.Injected(), 1);
  // Neither LCUT.CFG nor its new file is left, so the next run asks again.
  EXPECT_TRUE(std::filesystem::is_empty(scratch.PathOf("cwd")));
}

// The faults hit each stage of replacing the file, from creating the new one to renaming it.
// Whichever stage fails, the directory must end up empty: a leftover LCUT.CFG would be found by
// the next run, which would then skip the questions.
INSTANTIATE_TEST_SUITE_P(
    Faults, SettingsFileFaultTest,
    ::testing::Values(FileFaultCase{"write-protected create", FaultOperation::CreateBeside, 150},
                      FileFaultCase{"access denied create", FaultOperation::CreateBeside, 5},
                      FileFaultCase{"full disk write", FaultOperation::Write, 101},
                      FileFaultCase{"failing close", FaultOperation::Close, 162},
                      FileFaultCase{"failing sync", FaultOperation::Sync, 101},
                      FileFaultCase{"failing rename", FaultOperation::Rename, 5}));

}  // namespace
}  // namespace lc::test
