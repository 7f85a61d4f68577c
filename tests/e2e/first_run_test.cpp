// The first run from a directory without LCUT.CFG: the dialog on the
// terminal, typed with the line editing keys, the settings file it writes,
// and the run that goes on with the typed values.

#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/scratch_bbs.h"
#include "e2e/screen_checks.h"

namespace lc::test {
namespace {

constexpr std::string_view kDirectoryPrompt =
    "Enter full path to RENEGADE.DAT file [eg. C:\\RBBS\\ ] :";
constexpr std::string_view kBulletinPrompt =
    "Enter name of bulletin without extension [eg. LOGON5 ] :";
bool RowStartsWith(const VtermScreen& screen, int row, std::string_view text) {
  return screen.RowText(row).starts_with(text);
}

class FirstRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ScratchBbs::RootHoldsSettings()) GTEST_SKIP() << "/LCUT.CFG exists";
    bbs_.WithoutSettings();
  }

  ScratchBbs bbs_;
};

TEST_F(FirstRun, ShowsTheDialogAndRunsOnWithTheTypedValues) {
  PtySession run(bbs_.RunOptions());
  ASSERT_TRUE(run.WaitUntil([](const VtermScreen& s) {
    return RowStartsWith(s, 5, kDirectoryPrompt) && s.Cursor() == CursorPosition{1, 6};
  })) << run.ScreenDump();
  const VtermScreen& screen = run.Screen();

  // Rows 1 to 4 on black: the heading, an empty row, the notice, the row of
  // the three beeps.
  EXPECT_TRUE(RowStartsWith(screen, 1,
                            Glyphs("Renegade LINECUTTER v0.05 \xE1"
                                   "eta ")))
      << run.ScreenDump();
  ExpectColours(screen, 1, 1, 8, 10, 0);
  ExpectColours(screen, 1, 9, 31, 14, 0);
  int noticeCells = 0;  // the maker's notice follows in light green
  for (int column = 32; column <= 80; ++column) {
    if (screen.At(column, 1).glyph == " ") continue;
    ++noticeCells;
    EXPECT_EQ(screen.At(column, 1).foreground, 10) << "column " << column;
  }
  EXPECT_GT(noticeCells, 0);
  EXPECT_EQ(Cells(screen, 2, 1, 80), Blanks(80));
  const std::string notice = "Config file not found! Creating one...";
  EXPECT_EQ(Cells(screen, 3, 1, 80), notice + Blanks(80 - static_cast<int>(notice.size())));
  ExpectColours(screen, 3, 1, static_cast<int>(notice.size()), 12, 0);
  EXPECT_EQ(Cells(screen, 4, 1, 80), Blanks(80));
  ExpectBackground(screen, 4, 1, 80, 0);
  // Rows 5 and 6 blue: the prompt in white, the answer's row empty.
  ExpectBackground(screen, 5, 1, 80, 1);
  ExpectBackground(screen, 6, 1, 80, 1);
  ExpectColours(screen, 5, 1, static_cast<int>(kDirectoryPrompt.size()), 15, 1);
  EXPECT_EQ(Cells(screen, 6, 1, 80), Blanks(80));
  for (int row = 7; row <= 25; ++row) {
    EXPECT_EQ(Cells(screen, row, 1, 80), Blanks(80)) << "row " << row;
    ExpectBackground(screen, row, 1, 80, 0);
  }
  EXPECT_NE(run.TerminalBytes().find('\a'), std::string::npos) << "the three beeps";

  // Esc takes back everything typed; a lone Esc needs a pause after it.
  run.Type("JUNK");
  ASSERT_TRUE(run.WaitUntil([](const VtermScreen& s) { return RowStartsWith(s, 6, "JUNK"); }));
  ExpectColours(screen, 6, 1, 4, 12, 1);
  run.Type("\x1b");
  ASSERT_TRUE(run.WaitUntil([](const VtermScreen& s) {
    return s.RowText(6).find_first_not_of(' ') == std::string::npos &&
           s.Cursor() == CursorPosition{1, 6};
  })) << run.ScreenDump();
  // Backspace takes back the last character.
  run.Type("BBX\x7f");
  ASSERT_TRUE(run.WaitUntil([](const VtermScreen& s) {
    return RowStartsWith(s, 6, "BB ") && s.Cursor() == CursorPosition{3, 6};
  })) << run.ScreenDump();
  run.Type("S\\\r");
  ASSERT_TRUE(run.WaitUntil([](const VtermScreen& s) {
    return RowStartsWith(s, 5, kBulletinPrompt) && s.Cursor() == CursorPosition{1, 6};
  })) << run.ScreenDump();
  ExpectColours(screen, 5, 1, static_cast<int>(kBulletinPrompt.size()), 15, 1);
  EXPECT_EQ(Cells(screen, 6, 1, 80), Blanks(80));

  run.Type("LOGOX\bN5\r");
  ASSERT_EQ(run.WaitForExit(), 0) << run.ScreenDump() << run.StandardError();
  EXPECT_EQ(bbs_.Scratch().ReadFile("LCUT.CFG"), "BBS\\\r\nLOGON5\r\n");
  EXPECT_EQ(bbs_.Scratch().ReadFile("LCUT.DAT"), "ALICE \r\n1\r\n");
  EXPECT_TRUE(bbs_.Scratch().Exists("BBS/TEXT/LOGON5.ANS"));
  EXPECT_TRUE(bbs_.Scratch().Exists("BBS/TEXT/LOGON5.MSG"));
  ExpectCompletionLines(screen);
}

TEST_F(FirstRun, TakesItsAnswersFromTheTerminalNeverFromStandardInput) {
  PtySession::Options options = bbs_.RunOptions();
  options.standardInput = "WRONG\\\r\nWRONG\r\n";
  PtySession run(options);
  ASSERT_TRUE(run.WaitForText(kDirectoryPrompt)) << run.ScreenDump();
  run.Type("BBS\\\r");
  ASSERT_TRUE(run.WaitForText(kBulletinPrompt)) << run.ScreenDump();
  run.Type("LOGON5\r");
  ASSERT_EQ(run.WaitForExit(), 0) << run.ScreenDump();
  EXPECT_EQ(bbs_.Scratch().ReadFile("LCUT.CFG"), "BBS\\\r\nLOGON5\r\n");
}

TEST_F(FirstRun, EnterAtBothPromptsWritesTwoEmptyLinesAndLooksInTheCurrentDirectory) {
  // With an empty BBS directory, RENEGADE.DAT is the one in the current
  // directory; it points at the same logs and text directory.
  bbs_.Scratch().WriteFile(
      "RENEGADE.DAT",
      ScratchBbs::RenegadeRecord(ScratchBbs::kTextDirectory, ScratchBbs::kLogDirectory, 0));
  std::filesystem::remove(bbs_.Scratch().PathOf("BBS/RENEGADE.DAT"));
  PtySession run(bbs_.RunOptions());
  ASSERT_TRUE(run.WaitUntil([](const VtermScreen& s) {
    return RowStartsWith(s, 5, kDirectoryPrompt) && s.Cursor() == CursorPosition{1, 6};
  })) << run.ScreenDump();
  run.Type("\r");
  ASSERT_TRUE(run.WaitUntil([](const VtermScreen& s) {
    return RowStartsWith(s, 5, kBulletinPrompt);
  })) << run.ScreenDump();
  run.Type("\r");
  ASSERT_EQ(run.WaitForExit(), 0) << run.ScreenDump();
  EXPECT_EQ(bbs_.Scratch().ReadFile("LCUT.CFG"), "\r\n\r\n");
  // The bulletin base path is the text directory alone.
  EXPECT_TRUE(bbs_.Scratch().Exists("BBS/TEXT/.ANS"));
  EXPECT_TRUE(bbs_.Scratch().Exists("BBS/TEXT/.MSG"));
}

}  // namespace
}  // namespace lc::test
