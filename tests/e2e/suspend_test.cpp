// The suspend key (Ctrl-Z) typed at the terminal during the first-run
// dialog: where no job control can stop the program, and under a shell that
// stops and resumes it. Either way the run goes on in its own modes with its
// screen as it was.

#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/scratch_bbs.h"
#include "e2e/screen_checks.h"

namespace lc::test {
namespace {

constexpr std::string_view kDirectoryPrompt = "Enter full path to RENEGADE.DAT file";
constexpr std::string_view kBulletinPrompt = "Enter name of bulletin without extension";

bool InProgramModes(const termios& modes) {
  return (modes.c_lflag & (ICANON | ECHO)) == 0 && (modes.c_lflag & ISIG) != 0;
}

class Suspend : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ScratchBbs::RootHoldsSettings()) GTEST_SKIP() << "/LCUT.CFG exists";
    bbs_.WithoutSettings();
  }

  // Waits for the answer's row of the directory prompt to begin with `typed`.
  static bool AnswerShows(PtySession& run, std::string_view typed) {
    return run.WaitUntil([typed](const VtermScreen& s) {
      return s.RowText(6).starts_with(typed) &&
             s.Cursor() == CursorPosition{static_cast<std::uint8_t>(typed.size() + 1), 6};
    });
  }

  // The rest of the dialog, then the run to its end.
  void FinishDialog(PtySession& run) {
    run.Type("S\\\r");
    ASSERT_TRUE(run.WaitForText(kBulletinPrompt)) << run.ScreenDump();
    run.Type(std::string(ScratchBbs::kBulletinName) + "\r");
  }

  ScratchBbs bbs_;
};

TEST_F(Suspend, WithoutJobControlTheRunGoesOnInItsOwnModes) {
  // The harness makes the program lead its own session, its process group
  // orphaned: the kernel discards the stop.
  PtySession run(bbs_.RunOptions());
  ASSERT_TRUE(run.WaitForText(kDirectoryPrompt)) << run.ScreenDump();
  run.Type("BB");
  ASSERT_TRUE(AnswerShows(run, "BB")) << run.ScreenDump();
  const std::vector<std::string> before = ScreenImage(run.Screen());

  const std::size_t sent = run.TerminalBytes().size();
  run.Type("\x1a");
  // The stop that did not happen ends with the screen drawn afresh.
  ASSERT_TRUE(run.WaitUntil([&run, sent](const VtermScreen&) {
    return run.TerminalBytes().find("\x1b[2J", sent) != std::string::npos;
  })) << "no redraw after the suspend key";
  ASSERT_TRUE(run.WaitUntil([&before](const VtermScreen& s) { return ScreenImage(s) == before; }))
      << run.ScreenDump();
  // A key typed now reaches the dialog at once, in the dialog's colours;
  // the terminal's own modes would hold it until Enter and echo it.
  run.Type("S");
  ASSERT_TRUE(AnswerShows(run, "BBS")) << run.ScreenDump();
  EXPECT_TRUE(InProgramModes(run.CurrentModes()));
  std::vector<std::string> expected = before;
  expected[5] = RowImage(run.Screen(), 6);
  EXPECT_EQ(ScreenImage(run.Screen()), expected);
  EXPECT_EQ(Cells(run.Screen(), 6, 1, 4), "BBS ");
  ExpectColours(run.Screen(), 6, 1, 3, 12, 1);

  run.Type("\\\r");
  ASSERT_TRUE(run.WaitForText(kBulletinPrompt)) << run.ScreenDump();
  run.Type(std::string(ScratchBbs::kBulletinName) + "\r");
  EXPECT_EQ(run.WaitForExit(), 0) << run.ScreenDump();
  EXPECT_EQ(bbs_.Scratch().ReadFile("LCUT.CFG"), "BBS\\\r\nLOGON5\r\n");
  EXPECT_TRUE(SameModes(run.CurrentModes(), run.ModesAtStart()));
}

TEST_F(Suspend, UnderAJobControlShellItStopsAndRedrawsWhenBroughtBack) {
  if (!std::filesystem::exists("/bin/bash")) GTEST_SKIP() << "no bash";
  PtySession::Options options = bbs_.RunOptions();
  options.program = "/bin/bash";
  options.arguments = {"--norc", "--noprofile", "-i"};
  PtySession shell(options);
  shell.Type(std::string(LINECUTTER_BINARY) + "\r");
  ASSERT_TRUE(shell.WaitForText(kDirectoryPrompt)) << shell.ScreenDump() << shell.StandardError();
  shell.Type("BB");
  ASSERT_TRUE(AnswerShows(shell, "BB")) << shell.ScreenDump();
  const std::vector<std::string> before = ScreenImage(shell.Screen());

  shell.Type("\x1a");
  ASSERT_TRUE(shell.WaitUntil([&shell](const VtermScreen&) {
    return shell.StandardError().find("Stopped") != std::string::npos;
  })) << shell.StandardError();
  // Something else draws on the terminal meanwhile; coming back, the
  // program draws its whole screen again.
  shell.Type("printf '\\033[2J\\033[Hmeanwhile' >/dev/tty\r");
  ASSERT_TRUE(shell.WaitUntil([](const VtermScreen& s) {
    return s.RowText(1).starts_with("meanwhile");
  })) << shell.ScreenDump();
  shell.Type("fg\r");
  // The cursor may follow the cells in a later send: wait for both.
  ASSERT_TRUE(shell.WaitUntil([&before](const VtermScreen& s) {
    return ScreenImage(s) == before && s.Cursor() == CursorPosition{3, 6};
  })) << shell.ScreenDump();
  EXPECT_TRUE(InProgramModes(shell.CurrentModes()));

  ASSERT_NO_FATAL_FAILURE(FinishDialog(shell));
  ASSERT_TRUE(shell.WaitUntil(
      [this](const VtermScreen&) { return bbs_.Scratch().Exists("BBS/TEXT/LOGON5.MSG"); }));
  shell.Type("exit\r");
  EXPECT_EQ(shell.WaitForExit(), 0) << shell.ScreenDump() << shell.StandardError();
  EXPECT_EQ(bbs_.Scratch().ReadFile("LCUT.CFG"), "BBS\\\r\nLOGON5\r\n");
}

}  // namespace
}  // namespace lc::test
