// Ctrl-Break on a real terminal: the interrupt key and the signals that end
// a run, each leaving the terminal's modes as the program found them.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "e2e/scratch_bbs.h"
#include "e2e/screen_checks.h"

namespace lc::test {
namespace {

constexpr std::string_view kDirectoryPrompt = "Enter full path to RENEGADE.DAT file";

// True when the last cursor hide, if any, was followed by a show.
bool CursorShownAtEnd(const std::string& bytes) {
  const std::size_t hidden = bytes.rfind("\x1b[?25l");
  if (hidden == std::string::npos) return true;
  const std::size_t shown = bytes.rfind("\x1b[?25h");
  return shown != std::string::npos && shown > hidden;
}

class Break : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ScratchBbs::RootHoldsSettings()) GTEST_SKIP() << "/LCUT.CFG exists";
  }

  // Starts a first run and waits at its first prompt with "abc" typed.
  void StartAtPrompt() {
    bbs_.WriteRenegadeDat(0);
    run_ = std::make_unique<PtySession>(bbs_.RunOptions());
    ASSERT_TRUE(run_->WaitForText(kDirectoryPrompt)) << run_->ScreenDump();
    run_->Type("abc");
    ASSERT_TRUE(run_->WaitUntil([](const VtermScreen& s) {
      return s.RowText(6).starts_with("abc");
    })) << run_->ScreenDump();
    // While it reads a line the program has the terminal in its own modes.
    const termios during = run_->CurrentModes();
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_FALSE(SameModes(during, run_->ModesAtStart()));
  }

  void ExpectBreakEnding(int exitCode, std::string_view echoed) {
    EXPECT_EQ(exitCode, 255) << run_->ScreenDump() << run_->StandardError();
    EXPECT_TRUE(run_->WaitForText(echoed, std::chrono::milliseconds(0))) << run_->ScreenDump();
    EXPECT_EQ(run_->StandardOutput(), "") << "no report";
    EXPECT_TRUE(SameModes(run_->CurrentModes(), run_->ModesAtStart()));
    EXPECT_TRUE(CursorShownAtEnd(run_->TerminalBytes()));
  }

  ScratchBbs bbs_;
  std::unique_ptr<PtySession> run_;
};

TEST_F(Break, TheInterruptKeyEchoesCaretCAndEndsWith255) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  run_->Type("\x03");
  ExpectBreakEnding(run_->WaitForExit(), "abc^C");
  EXPECT_FALSE(bbs_.Scratch().Exists("LCUT.CFG"));
}

TEST_F(Break, AnInterruptSignalEndsTheSameWay) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  run_->SendSignal(SIGINT);
  ExpectBreakEnding(run_->WaitForExit(), "abc^C");
  EXPECT_FALSE(bbs_.Scratch().Exists("LCUT.CFG"));
}

TEST_F(Break, AnInterruptDuringTheSirenShowsAtTheNextWrite) {
  // Without RENEGADE.DAT the screen turns red and the siren sounds for about
  // two and a half seconds before the message is written.
  bbs_.WriteSettings();
  bbs_.Scratch().WriteFile("LCUT.DAT", "OLD\r\n1\r\n");
  run_ = std::make_unique<PtySession>(bbs_.RunOptions());
  ASSERT_TRUE(run_->WaitUntil([](const VtermScreen& s) {
    return s.At(1, 1).background == 4 && s.At(80, 25).background == 4;
  })) << run_->ScreenDump();
  run_->SendSignal(SIGINT);
  ExpectBreakEnding(run_->WaitForExit(), "Check PATH in config file!");
  EXPECT_EQ(Cells(run_->Screen(), 12, 1, 2), "^C") << run_->ScreenDump();
  EXPECT_EQ(bbs_.Scratch().ReadFile("LCUT.DAT"), "OLD\r\n1\r\n");
}

TEST_F(Break, TerminationAndHangupSignalsRestoreTheTerminal) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGHUP");
    ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
    run_->SendSignal(signal);
    const int exitCode = run_->WaitForExit();
    EXPECT_NE(exitCode, -1) << "the program ended";
    EXPECT_NE(exitCode, 0);
    EXPECT_TRUE(SameModes(run_->CurrentModes(), run_->ModesAtStart()));
    EXPECT_TRUE(CursorShownAtEnd(run_->TerminalBytes()));
    run_.reset();
  }
}

TEST_F(Break, ATerminalClosedUnderTheProgramEndsTheRun) {
  ASSERT_NO_FATAL_FAILURE(StartAtPrompt());
  run_->HangUp();
  const int exitCode = run_->WaitForExit();
  EXPECT_NE(exitCode, -1) << "the program ended";
  EXPECT_NE(exitCode, 0);
  EXPECT_FALSE(bbs_.Scratch().Exists("LCUT.CFG"));
}

}  // namespace
}  // namespace lc::test
