// Runs that stop with the program's own message and exit code 1, and what
// they leave behind.

#include <gtest/gtest.h>

#include "e2e/scratch_bbs.h"
#include "e2e/screen_checks.h"

namespace lc::test {
namespace {

constexpr std::string_view kOldTally = "OLD NAME\r\n9\r\n";
constexpr std::string_view kLog =
    "^1Logon node 1^1 [9:12 PM  Thu Mar 14, 2024]^2 (Telnet/115200)^0\r\n"
    "^1101^2 -- ^1ALICE^2 -- ^1Today 1^0\r\n"
    "^8-= Hung Up =-^0\r\n";

class FatalStop : public ::testing::Test {
 protected:
  void SetUp() override {
    bbs_.WriteSettings();
    bbs_.Scratch().WriteFile("LCUT.DAT", kOldTally);
  }

  ScratchBbs bbs_;
};

TEST_F(FatalStop, WithoutRenegadeDatTheTallyFileIsLeftAlone) {
  PtySession::Options options = bbs_.RunOptions();
  // A row below the red screen for the end's new line, so that the screen
  // stays where it was drawn.
  options.rows = 26;
  PtySession run(options);
  ASSERT_EQ(run.WaitForExit(), 1) << run.ScreenDump() << run.StandardError();
  const VtermScreen& screen = run.Screen();
  // The screen has turned red; the message stands on row 11 from column 10,
  // blinking light red, and the cursor, left at the start of row 23, has
  // gone to a new line below the screen.
  const std::string message = "Cannot locate RENEGADE.DAT file. Check PATH in config file!";
  const int last = 9 + static_cast<int>(message.size());
  EXPECT_EQ(Cells(screen, 11, 10, last), message) << run.ScreenDump();
  for (int column = 10; column <= last; ++column) {
    EXPECT_EQ(screen.At(column, 11).foreground, 12);
    EXPECT_TRUE(screen.At(column, 11).blink);
  }
  for (const int row : {1, 11, 12, 25}) ExpectBackground(screen, row, 1, 80, 4);
  EXPECT_EQ(screen.Cursor(), (CursorPosition{1, 26}));
  ExpectBackground(screen, 26, 1, 80, 0);
  EXPECT_EQ(bbs_.Scratch().ReadFile("LCUT.DAT"), kOldTally);
  EXPECT_FALSE(bbs_.Scratch().Exists("BBS/TEXT/LOGON5.ANS"));
  EXPECT_EQ(run.StandardOutput(), "");
}

TEST_F(FatalStop, WithoutSysopLogTheTallyFileIsLeftAlone) {
  bbs_.WriteRenegadeDat(0);
  PtySession run(bbs_.RunOptions());
  ASSERT_EQ(run.WaitForExit(), 1) << run.ScreenDump();
  const std::string message = "[ SYSOP.LOG ] NOT found in path!";
  EXPECT_EQ(Cells(run.Screen(), 1, 1, static_cast<int>(message.size())), message)
      << run.ScreenDump();
  EXPECT_EQ(bbs_.Scratch().ReadFile("LCUT.DAT"), kOldTally);
}

TEST_F(FatalStop, AMissingOlderLogIsNamedAndLeavesAnEmptyTallyFile) {
  bbs_.WriteRenegadeDat(2);
  bbs_.WriteLog("SYSOP.LOG", kLog);
  bbs_.WriteLog("SYSOP1.LOG", kLog);
  PtySession run(bbs_.RunOptions());
  ASSERT_EQ(run.WaitForExit(), 1) << run.ScreenDump();
  EXPECT_TRUE(
      run.WaitForText("     [ BBS\\LOGS\\SYSOP2.LOG ] is missing!", std::chrono::milliseconds(0)))
      << run.ScreenDump();
  EXPECT_TRUE(run.WaitForText("Reading SysOp Log # 1", std::chrono::milliseconds(0)));
  EXPECT_EQ(bbs_.Scratch().ReadFile("LCUT.DAT"), "");
  EXPECT_FALSE(bbs_.Scratch().Exists("BBS/TEXT/LOGON5.ANS"));
}

}  // namespace
}  // namespace lc::test
