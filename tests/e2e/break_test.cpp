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
    EXPECT_EQ(run_->StandardError(), "linecutter: interrupted at the keyboard\n");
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
  PtySession::Options options = bbs_.RunOptions();
  // A row below the red screen for the end's new line, so that the screen
  // stays where it was drawn.
  options.rows = 26;
  run_ = std::make_unique<PtySession>(options);
  ASSERT_TRUE(run_->WaitUntil([](const VtermScreen& s) {
    return s.At(1, 1).background == 4 && s.At(80, 25).background == 4;
  })) << run_->ScreenDump();
  run_->SendSignal(SIGINT);
  ExpectBreakEnding(run_->WaitForExit(), "Check PATH in config file!");
  EXPECT_EQ(Cells(run_->Screen(), 12, 1, 2), "^C") << run_->ScreenDump();
  EXPECT_EQ(run_->Screen().Cursor(), (CursorPosition{1, 26})) << "on a new line below";
  EXPECT_EQ(bbs_.Scratch().ReadFile("LCUT.DAT"), "OLD\r\n1\r\n");
}

TEST_F(Break, AnInterruptDuringTheAlertsBeepIsActedOnAtTheBoxsTopEdge) {
  // A copy of the program with one letter of a text changed fails its
  // start-up check: the screen is cleared, the beep sounds for half a
  // second (on this terminal the bell rings at its start), then the box is
  // drawn on rows 11 to 13.
  bbs_.Complete(0);
  bbs_.WriteLog("SYSOP.LOG", "");
  std::string program = bbs_.Scratch().ReadFile(LINECUTTER_BINARY);
  const std::size_t text = program.find("Thank you for using");
  ASSERT_NE(text, std::string::npos);
  program[text] = 't';
  bbs_.Scratch().WriteFile("CHANGED", program);
  std::filesystem::permissions(bbs_.Scratch().PathOf("CHANGED"), std::filesystem::perms::owner_all);
  PtySession::Options options = bbs_.RunOptions();
  options.program = bbs_.Scratch().PathOf("CHANGED");
  run_ = std::make_unique<PtySession>(options);
  ASSERT_TRUE(run_->WaitUntil([this](const VtermScreen& s) {
    return run_->TerminalBytes().find('\a') != std::string::npos &&
           s.RowText(9).find_first_not_of(' ') == std::string::npos;
  })) << run_->ScreenDump();
  run_->Type("\x03");
  EXPECT_EQ(run_->WaitForExit(), 255) << run_->ScreenDump();

  // The clear after the beep is no write: the first write is the box's top
  // edge, its line end leaves the cursor at the start of row 12, and there
  // the break writes "^C" and its own line end; the rest of the box is never
  // drawn.
  const VtermScreen& screen = run_->Screen();
  EXPECT_EQ(Cells(screen, 11, 15, 65), Glyphs("\xC9" + std::string(49, '\xCD') + "\xBB"))
      << run_->ScreenDump();
  ExpectColours(screen, 11, 15, 65, 15, 4);
  EXPECT_EQ(Cells(screen, 12, 1, 80), "^C" + Blanks(78));
  ExpectColours(screen, 12, 1, 2, 15, 4);
  ExpectBackground(screen, 12, 3, 80, 0);
  for (int row = 1; row <= 25; ++row) {
    if (row == 11 || row == 12) continue;
    EXPECT_EQ(Cells(screen, row, 1, 80), Blanks(80)) << "row " << row;
    ExpectBackground(screen, row, 1, 80, 0);
  }
  ExpectBackground(screen, 11, 1, 14, 0);
  ExpectBackground(screen, 11, 66, 80, 0);
  // The last row is blank on black: the cursor waits at its start.
  EXPECT_EQ(screen.Cursor(), (CursorPosition{1, 25}));
  EXPECT_TRUE(SameModes(run_->CurrentModes(), run_->ModesAtStart()));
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
    // One line on standard error names the signal that ended the run.
    const std::string line = run_->StandardError();
    const std::string name = signal == SIGTERM ? "SIGTERM" : "SIGHUP";
    EXPECT_TRUE(line.starts_with("linecutter: run ended by signal: " + name + ": ")) << line;
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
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
