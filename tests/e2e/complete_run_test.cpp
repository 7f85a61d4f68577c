// Whole runs of the sealed program on a pseudo-terminal, over a small
// generated BBS whose outcome is known line by line, and over the sample BBS
// that ships with the project.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "e2e/bulletin_lines.h"
#include "e2e/scratch_bbs.h"
#include "e2e/screen_checks.h"
#include "support/expected_bulletin.h"

namespace lc::test {
namespace {

// Two days of calls. Counted: ALICE twice (the second time her name carries
// colour codes), BOB once, CAROL once in the older log. Not counted: a new
// user's hang-up, and one after a logoff.
constexpr std::string_view kTodaysLog =
    "^1Logon node 1^1 [9:12 PM  Thu Mar 14, 2024]^2 (Telnet/115200)^0\r\n"
    "^1101^2 -- ^1ALICE^2 -- ^1Today 1^0\r\n"
    "^8-= Hung Up =-^0\r\n"
    "^1Logoff node 1^1 [9:20 PM  Thu Mar 14, 2024]^0\r\n"
    "^1Logon node 1^1 [9:40 PM  Thu Mar 14, 2024]^2 (Telnet/115200)^0\r\n"
    "^1102^2 -- ^1BOB^2 -- ^1Today 1^0\r\n"
    "^8-= Hung Up =-^0\r\n"
    "^1Logon node 1^1 [10:02 PM  Thu Mar 14, 2024]^2 (Telnet/115200)^0\r\n"
    "^1103^2 -- ^1NEWBIE^2 -- ^1Today 1^0\r\n"
    "^1 *** NewUser ***^0\r\n"
    "^8-= Hung Up =-^0\r\n"
    "^1Logoff node 1^1 [10:09 PM  Thu Mar 14, 2024]^0\r\n"
    "^1Logon node 1^1 [10:30 PM  Thu Mar 14, 2024]^2 (Telnet/115200)^0\r\n"
    "^1101^2 -- ^1ALICE^2 -- ^1Today 2^0\r\n"
    "^1Logoff node 1^1 [10:45 PM  Thu Mar 14, 2024]^0\r\n"
    "^8-= Hung Up =-^0\r\n"
    "^1Logon node 1^1 [11:00 PM  Thu Mar 14, 2024]^2 (Telnet/115200)^0\r\n"
    "^1101^2 -- ^1A^3LICE^2 -- ^1Today 3^0\r\n"
    "^8-= Hung Up =-^0\r\n";
constexpr std::string_view kYesterdaysLog =
    "^1Logon node 1^1 [8:00 PM  Wed Mar 13, 2024]^2 (Telnet/115200)^0\r\n"
    "^1104^2 -- ^1CAROL^2 -- ^1Today 1^0\r\n"
    "^8-= Hung Up =-^0\r\n";

class CompleteRun : public ::testing::Test {
 protected:
  void SetUp() override {
    bbs_.Complete(1);
    bbs_.WriteLog("SYSOP.LOG", kTodaysLog);
    bbs_.WriteLog("SYSOP1.LOG", kYesterdaysLog);
  }

  ScratchBbs bbs_;
};

TEST_F(CompleteRun, EndsWithTheCompletionLinesAndExitCodeZero) {
  PtySession run(bbs_.RunOptions());
  ASSERT_EQ(run.WaitForExit(), 0) << run.ScreenDump() << run.StandardError();
  const VtermScreen& screen = run.Screen();
  ExpectTitleScreenFrame(screen);
  ExpectCompletionLines(screen);
  EXPECT_EQ(run.StandardOutput(), "");
  EXPECT_TRUE(SameModes(run.CurrentModes(), run.ModesAtStart()));
}

TEST_F(CompleteRun, ReportsEveryLogAndCountedHangupInThePanel) {
  PtySession run(bbs_.RunOptions());
  ASSERT_EQ(run.WaitForExit(), 0) << run.ScreenDump();
  const VtermScreen& screen = run.Screen();
  const auto logLine = [](int log) {
    return "  \xFE [ Reading SysOp Log # " + std::to_string(log) + " ]";
  };
  const auto hangup = [](std::string_view name) {
    return "     =[> " + std::string(name) + "hung up on the system!";
  };
  // Each log's three rows, then its hang-ups; the rest of the panel stays empty.
  const std::vector<std::string> expected = {
      "", logLine(0), "", hangup("ALICE "), hangup("BOB "), hangup("ALICE "),  // SYSOP.LOG
      "", logLine(1), "", hangup("CAROL "),                                    // SYSOP1.LOG
      "", ""};
  for (int row = 9; row <= 20; ++row) {
    const std::string& line = expected[static_cast<std::size_t>(row - 9)];
    EXPECT_EQ(Cells(screen, row, 4, 77), Glyphs(line + Blanks(74 - static_cast<int>(line.size()))))
        << "row " << row << "\n"
        << run.ScreenDump();
  }
  // The log line's colours: the square white, the brackets light red, the
  // words light blue, the number white.
  EXPECT_EQ(screen.At(6, 10).foreground, 15);
  EXPECT_EQ(screen.At(8, 10).foreground, 12);
  EXPECT_EQ(screen.At(10, 10).foreground, 9);
  EXPECT_EQ(screen.At(30, 10).foreground, 15);
  EXPECT_EQ(screen.At(32, 10).foreground, 12);
  // A hang-up report: the arrow light magenta, the name and the rest light cyan.
  ExpectColours(screen, 12, 9, 12, 13, 1);
  ExpectColours(screen, 12, 13, 39, 11, 1);
}

TEST_F(CompleteRun, WritesTheTallyFileAndBothBulletins) {
  bbs_.Scratch().WriteFile("LCUT.DAT", "OLD\r\n9\r\n");
  PtySession run(bbs_.RunOptions());
  ASSERT_EQ(run.WaitForExit(), 0) << run.ScreenDump();
  EXPECT_EQ(run.StandardError(), "") << "a complete run on 80 x 25 says nothing";
  EXPECT_EQ(bbs_.Scratch().ReadFile("LCUT.DAT"), "ALICE \r\n2\r\nBOB \r\n1\r\nCAROL \r\n1\r\n");

  bool complete = false;
  const std::vector<std::string> plain = SplitLines(bbs_.Bulletin(".MSG"), &complete);
  EXPECT_TRUE(complete);
  // From the panel's top (M10 to M14) through the entries to the end.
  const std::vector<std::string> header = expected::MsgHeader();
  std::vector<std::string> rows(header.begin() + 9, header.end());
  for (const TallyPair& pair :
       std::vector<TallyPair>{{"ALICE ", "2"}, {"BOB ", "1"}, {"CAROL ", "1"}}) {
    rows.push_back(expected::MsgEntry(pair));
  }
  for (const std::string& line : expected::MsgFooter()) rows.push_back(line);
  ASSERT_EQ(plain.size(), 9 + rows.size());
  EXPECT_EQ(plain[0], "@!");
  EXPECT_EQ(std::vector<std::string>(plain.begin() + 9, plain.end()), rows);

  const std::vector<std::string> ansi = SplitLines(bbs_.Bulletin(".ANS"), &complete);
  EXPECT_TRUE(complete);
  ASSERT_EQ(ansi.size(), 25u + 3 + 8);
  EXPECT_EQ(ansi[0], "@!\x1b[2J");
  EXPECT_EQ(ansi[25], expected::AnsEntry({"ALICE ", "2"}));
  EXPECT_EQ(ansi[26], expected::AnsEntry({"BOB ", "1"}));
  EXPECT_EQ(ansi[27], expected::AnsEntry({"CAROL ", "1"}));
  EXPECT_EQ(ansi.back(), "@9");
}

TEST_F(CompleteRun, WithStandardOutputRedirectedTheScreenStaysOnTheTerminal) {
  ScratchDirectory outside;
  PtySession::Options options = bbs_.RunOptions();
  options.standardOutputFile = outside.PathOf("stdout.txt");
  PtySession run(options);
  ASSERT_EQ(run.WaitForExit(), 0) << run.ScreenDump();
  ExpectCompletionLines(run.Screen());
  EXPECT_TRUE(outside.Exists("stdout.txt"));
  EXPECT_EQ(outside.ReadFile("stdout.txt"), "");
}

TEST_F(CompleteRun, RunsHeadlessWithoutATerminal) {
  PtySession::Options options = bbs_.RunOptions();
  options.controllingTerminal = false;
  PtySession run(options);
  ASSERT_EQ(run.WaitForExit(), 0) << run.StandardOutput() << run.StandardError();
  EXPECT_EQ(run.StandardOutput(), "");
  EXPECT_EQ(bbs_.Scratch().ReadFile("LCUT.DAT"), "ALICE \r\n2\r\nBOB \r\n1\r\nCAROL \r\n1\r\n");
  EXPECT_TRUE(bbs_.Scratch().Exists("BBS/TEXT/LOGON5.ANS"));
  EXPECT_TRUE(bbs_.Scratch().Exists("BBS/TEXT/LOGON5.MSG"));
}

TEST_F(CompleteRun, OnALargerTerminalKeepsToTheTopLeft) {
  PtySession::Options options = bbs_.RunOptions();
  options.rows = 30;
  options.columns = 100;
  PtySession run(options);
  ASSERT_EQ(run.WaitForExit(), 0) << run.ScreenDump();
  const VtermScreen& screen = run.Screen();
  ExpectTitleScreenFrame(screen);
  ExpectCompletionLines(screen);
  for (int row = 1; row <= 30; ++row) {
    EXPECT_EQ(Cells(screen, row, 81, 100), Blanks(20)) << "row " << row;
  }
  for (int row = 26; row <= 30; ++row) {
    EXPECT_EQ(Cells(screen, row, 1, 100), Blanks(100)) << "row " << row;
  }
  EXPECT_EQ(run.StandardError(), "") << "no note on a larger terminal";
}

TEST_F(CompleteRun, OnASmallerTerminalCompletesWithoutScrolling) {
  PtySession::Options options = bbs_.RunOptions();
  options.rows = 20;
  options.columns = 60;
  PtySession run(options);
  ASSERT_EQ(run.WaitForExit(), 0) << run.ScreenDump();
  // The terminal never scrolled during the run; at its end the cursor went
  // to a new line below the terminal's last row, which shows the title
  // screen, so the rows moved up by one there and row 1 holds the plate's
  // second row.
  EXPECT_EQ(Cells(run.Screen(), 5, 21, 37), "Version 1.00 Std.");
  EXPECT_EQ(Cells(run.Screen(), 20, 1, 60), Blanks(60));
  EXPECT_EQ(run.Screen().Cursor(), (CursorPosition{1, 20}));
  EXPECT_EQ(run.StandardError(),
            "linecutter: the terminal has 60 columns and 20 rows, but the screen needs 80 x 25: "
            "part of it was not shown\n");
  EXPECT_EQ(bbs_.Scratch().ReadFile("LCUT.DAT"), "ALICE \r\n2\r\nBOB \r\n1\r\nCAROL \r\n1\r\n");
}

TEST(SampleBbs, ACompleteRunWritesTheBulletinOfTheSampleLogs) {
  ScratchBbs bbs;
  const int older = bbs.CopySampleLogs();
  bbs.Complete(static_cast<std::uint8_t>(older));
  PtySession run(bbs.RunOptions());
  ASSERT_EQ(run.WaitForExit(), 0) << run.ScreenDump() << run.StandardError();
  ExpectTitleScreenFrame(run.Screen());
  ExpectCompletionLines(run.Screen());
  const std::filesystem::path expected =
      std::filesystem::path(LINECUTTER_SOURCE_DIR) / "sample/expected/LCUT.DAT";
  std::ifstream in(expected, std::ios::binary);
  ASSERT_TRUE(in) << expected;
  const std::string expectedTally{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
  EXPECT_EQ(bbs.Scratch().ReadFile("LCUT.DAT"), expectedTally);
  // One entry row per tally pair, in the tally's order, between the
  // panel's top and bottom.
  const std::vector<std::string> plain = SplitLines(bbs.Bulletin(".MSG"));
  const std::vector<std::string> pairs = SplitLines(expectedTally);
  ASSERT_EQ(plain.size(), 14 + pairs.size() / 2 + 5);
  EXPECT_EQ(plain[0], "@!");
  for (std::size_t entry = 0; entry < pairs.size() / 2; ++entry) {
    EXPECT_EQ(plain[14 + entry], expected::MsgEntry({pairs[2 * entry], pairs[2 * entry + 1]}));
  }
  EXPECT_EQ(plain.back(), "@9");
  const std::string ansi = bbs.Bulletin(".ANS");
  EXPECT_TRUE(ansi.starts_with("@!\x1b[2J\r\n"));
  EXPECT_TRUE(ansi.ends_with("\r\n@9\r\n"));
}

}  // namespace
}  // namespace lc::test
