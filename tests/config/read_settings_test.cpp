/*
 * Checks the two steps that bring in LCUT.CFG: LocateSettings, which looks for the file and sets
 * proceed, and ReadSettings, which opens it and takes its first two lines. The search accepts a
 * file in the root, but the read opens the one in the current directory, so a file found only in
 * the root passes the first step and ends the run in the second. The cases cover line ends,
 * overlong lines and an error left pending before the open.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "config/program_config.h"
#include "config_test_support.h"
#include "platform/system_error.h"
#include "shared/program_state.h"
#include "support/scratch_directory.h"
#include "support/test_platform.h"

namespace lc::test {
namespace {

class ReadSettingsTest : public ::testing::Test {
 protected:
  // Both directories start empty, so a test decides by the path it writes where LCUT.CFG is found.
  ReadSettingsTest() {
    scratch.MakeDirectory("cwd");
    scratch.MakeDirectory("root");
  }

  ScratchDirectory scratch;
  TestPlatform platform{scratch.PathOf("cwd"), scratch.PathOf("root")};
  ProgramState state{platform.services};
};

struct SettingsCase {
  const char* what;
  std::string file;
  std::string bbsDirectory;
  std::string bulletinName;
};

// GoogleTest finds this overload by the argument's namespace and names a failing case by its text.
void PrintTo(const SettingsCase& c, std::ostream* out) {
  *out << c.what;
}

class ReadSettingsLinesTest : public ReadSettingsTest,
                              public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(ReadSettingsLinesTest, ReadsTheFirstTwoLines) {
  const SettingsCase& c = GetParam();
  scratch.WriteFile("cwd/LCUT.CFG", c.file);

  EXPECT_FALSE(ExitOf([&] { ReadSettings(state); })) << c.what;

  EXPECT_EQ(state.settings.bbsDirectory, c.bbsDirectory) << c.what;
  EXPECT_EQ(state.settings.bulletinName, c.bulletinName) << c.what;
  // A short or empty file is no error: missing lines read as empty strings and nothing stays
  // pending for the next input or output.
  EXPECT_EQ(state.io.pendingIoError, 0) << c.what;
  EXPECT_TRUE(state.settingsFile.IsOpen()) << "LCUT.CFG stays open to the end of the run";
}

// CR, LF and CR LF each end one line, even mixed in one file. A line keeps its first 255
// characters and the rest is skipped up to its line end: of 300 "x", 45 are dropped and the second
// line still reads LOGON5. Were they left unread, they would become the bulletin name.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReadSettingsLinesTest,
    ::testing::Values(
        SettingsCase{"two CR LF lines", "C:\\RBBS\\\r\nLOGON5\r\n", "C:\\RBBS\\", "LOGON5"},
        SettingsCase{"empty file", "", "", ""}, SettingsCase{"two empty lines", "\r\n\r\n", "", ""},
        // As editors write it on Unix (LF), on old Macs (CR) and mixed.
        SettingsCase{"line feeds", "C:\\RBBS\\\nLOGON5\n", "C:\\RBBS\\", "LOGON5"},
        SettingsCase{"line feeds, none after the last", "C:\\RBBS\\\nLOGON5", "C:\\RBBS\\",
                     "LOGON5"},
        SettingsCase{"lone carriage returns", "C:\\RBBS\\\rLOGON5\r", "C:\\RBBS\\", "LOGON5"},
        SettingsCase{"lone carriage returns, none after the last", "C:\\RBBS\\\rLOGON5",
                     "C:\\RBBS\\", "LOGON5"},
        SettingsCase{"LF then CR LF", "C:\\RBBS\\\nLOGON5\r\n", "C:\\RBBS\\", "LOGON5"},
        SettingsCase{"CR LF then LF", "C:\\RBBS\\\r\nLOGON5\n", "C:\\RBBS\\", "LOGON5"},
        SettingsCase{"CR then LF", "C:\\RBBS\\\rLOGON5\n", "C:\\RBBS\\", "LOGON5"},
        SettingsCase{"an empty first line ended by LF", "\nLOGON5\n", "", "LOGON5"},
        SettingsCase{"line feeds, longer than 255",
                     std::string(200, 'a') + "\n" + std::string(300, 'b') + "\nC\n",
                     std::string(200, 'a'), std::string(255, 'b')},
        SettingsCase{"long first line: 255 kept, rest skipped",
                     std::string(300, 'x') + "\r\nLOGON5\r\n", std::string(255, 'x'), "LOGON5"},
        SettingsCase{"0x1A ends the file", "C:\\RBBS\\\r\n\x1ALOGON5\r\n", "C:\\RBBS\\", ""},
        SettingsCase{"no line end after the second line", "BBS\\\r\nLOGON5", "BBS\\", "LOGON5"},
        SettingsCase{"spaces and case kept", " c:\\Bbs\\ \r\n logon5 \r\n", " c:\\Bbs\\ ",
                     " logon5 "},
        SettingsCase{"lines after the second ignored", "A\r\nB\r\nC\r\n", "A", "B"}));

TEST_F(ReadSettingsTest, FoundOnlyInTheRootGivesNoDialogButTheNotFoundMessage) {
  scratch.WriteFile("root/LCUT.CFG", "C:\\RBBS\\\r\nLOGON5\r\n");
  // A normal run reaches this point with white on red on a red screen.
  state.console.SetBackground(4);
  state.console.SetForeground(15);
  state.console.ClearWindow();

  EXPECT_FALSE(ExitOf([&] { LocateSettings(state); }));
  EXPECT_TRUE(state.proceed);
  EXPECT_EQ(platform.terminal.KeysLeft(), 0u);
  EXPECT_TRUE(platform.sounds.empty());

  // proceed is set by now, yet the open looks only in the current directory and fails, which ends
  // the run with code 1.
  const std::optional<ProcessExit> exit = ExitOf([&] { ReadSettings(state); });
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 1);
  EXPECT_EQ(exit->standardOutputLine, "");
  // The local path as the file services find it: in the current directory.
  const std::string local = state.platform.files.CanonicalPath("LCUT.CFG");
  // Checked first, because the expected diagnosis below is built from this path and would
  // otherwise agree with a wrong one.
  EXPECT_TRUE(local.starts_with(scratch.PathOf("cwd"))) << local;
  EXPECT_EQ(exit->diagnosis.Line(),
            "linecutter: cannot open the settings file: LCUT.CFG (tried as " + local +
                "): " + SystemErrorText(ENOENT) +
                "; run linecutter in the directory that holds its LCUT.CFG\n");

  const ScreenCells& screen = state.console.Cells();
  const std::string expected = "[ LCUT.CFG ] NOT found in current directory!";
  EXPECT_EQ(TextAt(screen, 1, 1, expected.size()), expected);
  EXPECT_EQ(screen[CellIndex(1, 1)].attribute, 0x4F);
  // " LCUT.CFG " fills columns 2 to 11, one cell fewer than the log's name in the SYSOP.LOG
  // message, so the closing bracket stands at 12.
  for (int column = 2; column <= 11; ++column) {
    EXPECT_EQ(screen[CellIndex(column, 1)].attribute, 0x4C) << column;
  }
  EXPECT_EQ(screen[CellIndex(12, 1)].attribute, 0x4F);
  for (int column = 13; column <= static_cast<int>(expected.size()); ++column) {
    EXPECT_EQ(screen[CellIndex(column, 1)].attribute, 0x49) << column;
  }
  EXPECT_TRUE(BlankFrom(screen, static_cast<int>(expected.size()) + 1, 1, 0x4F));
  EXPECT_TRUE(BlankFrom(screen, 1, 2, 0x4F));
  EXPECT_EQ(state.console.Cursor(), (CursorPosition{1, 2}));
  // Three beeps and nothing else; row 2 above is still blank, so they draw no characters.
  const SoundLog beeps(3, SoundEvent{SoundEvent::Kind::Beep, 0});
  EXPECT_EQ(platform.sounds, beeps);
}

TEST_F(ReadSettingsTest, AnErrorPendingBeforeTheOpenGivesTheNotFoundMessage) {
  scratch.WriteFile("cwd/LCUT.CFG", "BBS\\\r\nLOGON5\r\n");
  // The file is there and readable; the pending error alone makes the open count as failed, and
  // the user sees the same message as for a missing file.
  state.io.Fail(162);

  const std::optional<ProcessExit> exit = ExitOf([&] { ReadSettings(state); });
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 1);
  // Twelve characters reach to the closing bracket, enough to tell this message from others.
  EXPECT_EQ(TextAt(state.console.Cells(), 1, 1, 12), "[ LCUT.CFG ]");
}

TEST_F(ReadSettingsTest, FoundInTheCurrentDirectorySetsProceedAndShowsNothing) {
  scratch.WriteFile("cwd/LCUT.CFG", "BBS\\\r\nLOGON5\r\n");
  const ScreenCells before = state.console.Cells();

  EXPECT_FALSE(ExitOf([&] { LocateSettings(state); }));

  EXPECT_TRUE(state.proceed);
  EXPECT_EQ(state.console.Cells(), before);
  EXPECT_TRUE(platform.sounds.empty());
  // Values appear in the settings only once ReadSettings runs, so a caller must not use them after
  // the search alone.
  EXPECT_EQ(state.settings.bbsDirectory, "") << "the search itself reads nothing";
}

}  // namespace
}  // namespace lc::test
