// On a terminal of 80 x 25, with standard error on the terminal too (as a
// SysOp runs the program by hand): after a stop or a break the line that
// says why prints below the picture, never inside it.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "e2e/scratch_bbs.h"
#include "e2e/screen_checks.h"

namespace lc::test {
namespace {

class StopLineOnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ScratchBbs::RootHoldsSettings()) GTEST_SKIP() << "/LCUT.CFG exists";
  }

  // The program through a shell that sends its standard error to the terminal.
  std::unique_ptr<PtySession> Start() const {
    PtySession::Options options = bbs_.RunOptions();
    options.program = "/bin/sh";
    options.arguments = {"-c", std::string("exec '") + LINECUTTER_BINARY + "' 2>/dev/tty"};
    return std::make_unique<PtySession>(options);
  }

  // The row where the line begins ("linecutter: " at column 1), 0 for none.
  static int LineRow(const VtermScreen& screen) {
    for (int row = 1; row <= 25; ++row) {
      if (screen.RowText(row).starts_with("linecutter: ")) return row;
    }
    return 0;
  }

  // The line stands on black from its row to the bottom, below `picture`
  // (a text of the picture's), which stands above it.
  static void ExpectLineBelow(const PtySession& run, std::string_view picture) {
    const VtermScreen& screen = run.Screen();
    const int line = LineRow(screen);
    ASSERT_NE(line, 0) << run.ScreenDump();
    for (int row = line; row <= 25; ++row) ExpectBackground(screen, row, 1, 80, 0);
    bool above = false;
    for (int row = 1; row < line; ++row)
      above = above || screen.RowText(row).find(picture) != std::string::npos;
    EXPECT_TRUE(above) << run.ScreenDump();
    EXPECT_EQ(screen.Cursor(), (CursorPosition{1, 25})) << "the prompt's place";
  }

  ScratchBbs bbs_;
};

TEST_F(StopLineOnTerminal, ARedScreenIsLeftOnANewLine) {
  bbs_.WriteSettings();
  const std::unique_ptr<PtySession> run = Start();
  ASSERT_EQ(run->WaitForExit(), 1) << run->ScreenDump();
  ExpectLineBelow(*run, "Cannot locate RENEGADE.DAT file. Check PATH in config file!");
  // The red screen's last row stands right above the line.
  const int line = LineRow(run->Screen());
  ExpectBackground(run->Screen(), line - 1, 1, 80, 4);
  EXPECT_TRUE(run->Screen().RowText(line).starts_with(
      "linecutter: cannot read the BBS's configuration: BBS\\RENEGADE.DAT"))
      << run->ScreenDump();
}

TEST_F(StopLineOnTerminal, BelowTheTitleScreenTheLineTakesItsBlankLastRow) {
  bbs_.Complete(1);
  bbs_.WriteLog("SYSOP.LOG", ScratchBbs::kOneHangupLog);
  const std::unique_ptr<PtySession> run = Start();
  ASSERT_EQ(run->WaitForExit(), 1) << run->ScreenDump();
  ExpectLineBelow(*run, "is missing!");
  EXPECT_TRUE(run->Screen()
                  .RowText(LineRow(run->Screen()))
                  .starts_with("linecutter: SysOp log 1 is missing: BBS\\LOGS\\SYSOP1.LOG"));
}

TEST_F(StopLineOnTerminal, ABreakAtTheDialogIsToldBelowIt) {
  bbs_.WriteRenegadeDat(0);
  const std::unique_ptr<PtySession> run = Start();
  ASSERT_TRUE(run->WaitForText("Enter full path to RENEGADE.DAT file")) << run->ScreenDump();
  run->Type("\x03");
  ASSERT_EQ(run->WaitForExit(), 255) << run->ScreenDump();
  ExpectLineBelow(*run, "Config file not found! Creating one...");
  EXPECT_EQ(run->Screen().RowText(LineRow(run->Screen())),
            "linecutter: interrupted at the keyboard" + Blanks(41));
}

// A terminating signal ends the run from its handler, which leaves the
// cursor below the picture as well: here the red screen of a stop whose
// siren is still sounding, on a terminal with a row to spare.
TEST_F(StopLineOnTerminal, ASignalLeavesTheCursorOnANewLineBelowARedScreen) {
  bbs_.WriteSettings();
  PtySession::Options options = bbs_.RunOptions();
  options.rows = 26;
  PtySession run(options);
  ASSERT_TRUE(run.WaitUntil([](const VtermScreen& s) {
    return s.At(1, 1).background == 4 && s.At(80, 25).background == 4;
  })) << run.ScreenDump();
  run.SendSignal(SIGTERM);
  EXPECT_EQ(run.WaitForExit(), 128 + SIGTERM);
  ExpectBackground(run.Screen(), 25, 1, 80, 4);
  EXPECT_EQ(run.Screen().Cursor(), (CursorPosition{1, 26})) << run.ScreenDump();
}

}  // namespace
}  // namespace lc::test
