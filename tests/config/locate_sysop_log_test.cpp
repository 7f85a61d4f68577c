/*
 * Checks LocateSysopLog against scratch directories that stand for the current and the root
 * directory. On a hit the call returns with proceed set and leaves screen, sound and the
 * configured path as they were; on a miss it ends the run with code 1 after a siren and a coloured
 * message. A test adds its files and a logDirectory to the fixture's state, then calls Run, whose
 * empty result means that the search returned normally.
 */
#include <gtest/gtest.h>

#include <string>

#include "config/bbs_config.h"
#include "config_test_support.h"
#include "shared/program_state.h"
#include "support/scratch_directory.h"
#include "support/test_platform.h"

namespace lc::test {
namespace {

class LocateSysopLogTest : public ::testing::Test {
 protected:
  LocateSysopLogTest() {
    scratch.MakeDirectory("cwd/LOGS");
    scratch.MakeDirectory("root");
    // A normal run reaches this point with white on red on a red screen.
    state.console.SetBackground(4);
    state.console.SetForeground(15);
    state.console.ClearWindow();
  }

  std::optional<ProcessExit> Run() {
    return ExitOf([&] { LocateSysopLog(state); });
  }

  // Each member is built from those above it, so this order has to stay: paths, platform, wrapped
  // speaker, services, state.
  ScratchDirectory scratch;
  TestPlatform platform{scratch.PathOf("cwd"), scratch.PathOf("root")};
  ScreenAtFirstTone speaker{platform.speaker, platform.terminal};
  Platform services{platform.disk, platform.terminal, speaker, platform.clock, platform.process};
  ProgramState state{services};
};

struct HitCase {
  const char* what;
  std::string file;
  std::string logDirectory;
};

void PrintTo(const HitCase& c, std::ostream* out) {
  *out << c.what;
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class SysopLogHitTest : public LocateSysopLogTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(SysopLogHitTest, SetsProceedAndShowsNothing) {
  const HitCase& c = GetParam();
  scratch.WriteFile(c.file, "");
  state.bbsPaths.logDirectory = c.logDirectory;
  const ScreenCells before = state.console.Cells();

  EXPECT_FALSE(Run()) << c.what;
  EXPECT_TRUE(state.proceed) << c.what;
  EXPECT_EQ(state.console.Cells(), before) << c.what;
  EXPECT_TRUE(platform.sounds.empty()) << c.what;
  EXPECT_EQ(state.bbsPaths.logDirectory, c.logDirectory) << "the found path is not kept";
}

INSTANTIATE_TEST_SUITE_P(
    Places, SysopLogHitTest,
    ::testing::Values(HitCase{"in the log directory", "cwd/LOGS/SYSOP.LOG", "LOGS\\"},
                      HitCase{"log directory without its separator", "cwd/LOGS/SYSOP.LOG", "LOGS"},
                      HitCase{"only in the current directory", "cwd/SYSOP.LOG", "NOWHERE\\"},
                      HitCase{"in a later entry of the list", "cwd/LOGS/SYSOP.LOG",
                              "OLD\\;LOGS\\"}));

TEST_F(LocateSysopLogTest, MissingLogSoundsTheSirenThenWritesItsMessage) {
  state.bbsPaths.logDirectory = "LOGS\\";
  scratch.WriteFile("cwd/LCUT.DAT", "KEPT\r\n1\r\n");
  const std::optional<ProcessExit> exit = Run();
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 1);
  EXPECT_EQ(exit->standardOutputLine, "");
  EXPECT_FALSE(state.proceed);

  const ScreenCells& screen = state.console.Cells();
  const std::string expected = "[ SYSOP.LOG ] NOT found in path!";
  EXPECT_EQ(TextAt(screen, 1, 1, expected.size()), expected);
  EXPECT_EQ(screen[CellIndex(1, 1)].attribute, 0x4F);
  // Columns 2 to 12 hold " SYSOP.LOG " with both its spaces, 11 cells in light red on red; the
  // brackets at 1 and 13 stay white.
  for (int column = 2; column <= 12; ++column) {
    EXPECT_EQ(screen[CellIndex(column, 1)].attribute, 0x4C) << column;
  }
  EXPECT_EQ(screen[CellIndex(13, 1)].attribute, 0x4F);
  for (int column = 14; column <= static_cast<int>(expected.size()); ++column) {
    EXPECT_EQ(screen[CellIndex(column, 1)].attribute, 0x49) << column;
  }
  EXPECT_TRUE(BlankFrom(screen, static_cast<int>(expected.size()) + 1, 1, 0x4F));
  EXPECT_EQ(state.console.Cursor(), (CursorPosition{1, 2}));

  ASSERT_TRUE(speaker.screen);
  EXPECT_TRUE(BlankFrom(*speaker.screen, 1, 1, 0x4F)) << "the siren comes before the \"[\"";
  // That makes 563 events: 562 that begin with the 320 tone, then the closing silence. An added
  // beep would change the count.
  ASSERT_EQ(platform.sounds.size(), 2u * 281 + 1) << "the siren and no beep";
  EXPECT_EQ(platform.sounds.front(), (SoundEvent{SoundEvent::Kind::Tone, 320}));
  EXPECT_EQ(platform.sounds.back(), (SoundEvent{SoundEvent::Kind::Silence, 0}));

  // A miss leaves an LCUT.DAT from before untouched.
  EXPECT_EQ(scratch.ReadFile("cwd/LCUT.DAT"), "KEPT\r\n1\r\n");
}

}  // namespace
}  // namespace lc::test
