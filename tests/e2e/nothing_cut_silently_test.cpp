// A complete run says what the bulletin could not hold: callers past the
// 25th name, and names cut at 20 characters. Headless, as a nightly job.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "e2e/bulletin_lines.h"
#include "e2e/scratch_bbs.h"
#include "support/expected_bulletin.h"

namespace lc::test {
namespace {

// One call of `name` that ends with a hang-up.
std::string HangupCall(const std::string& name) {
  // The name ends at the second "^2", but the blank after it is counted as part of the name, so
  // ALICE is stored in LCUT.DAT as "ALICE ".
  return "^1Logon node 1^1 [9:12 PM  Thu Mar 14, 2024]^2 (Telnet/115200)^0\r\n"
         "^1101^2 -- ^1" +
         name + "^2 -- ^1Today 1^0\r\n^8-= Hung Up =-^0\r\n";
}

// The longest of these names has 10 characters with its blank, well below the cut at 20, so only
// the limit of 25 names comes into play.
std::string Caller(int number) {
  return "CALLER " + std::to_string(number);
}

class NothingCutSilently : public ::testing::Test {
 protected:
  // Returns the exit code and keeps the session in run_, so that a test can still read both output
  // streams after the program has ended.
  int RunHeadless() {
    PtySession::Options options = bbs_.RunOptions();
    options.controllingTerminal = false;
    run_ = std::make_unique<PtySession>(options);
    return run_->WaitForExit();
  }

  ScratchBbs bbs_;
  std::unique_ptr<PtySession> run_;
};

TEST_F(NothingCutSilently, ThirtyCallersLeaveTwentyFiveEntriesAndANote) {
  bbs_.Complete(0);
  std::string log;
  // The order in the log decides who is kept: callers 1 to 25 fill the list, and 26 to 30 come too
  // late.
  for (int caller = 1; caller <= 30; ++caller) log += HangupCall(Caller(caller));
  // A dropped caller who hangs up again, and a counted one.
  log += HangupCall(Caller(27)) + HangupCall(Caller(1));
  bbs_.WriteLog("SYSOP.LOG", log);

  ASSERT_EQ(RunHeadless(), 0) << run_->StandardError();
  EXPECT_EQ(run_->StandardOutput(), "");
  // Six hang-ups but five names, since CALLER 27 calls twice; a dropped name is listed once.
  EXPECT_EQ(run_->StandardError(),
            "linecutter: the bulletin lists at most 25 names, so 6 hang-ups under 5 further names "
            "were left out: \"CALLER 26 \", \"CALLER 27 \", \"CALLER 28 \", \"CALLER 29 \", "
            "\"CALLER 30 \"\n");
  // The second call of CALLER 1 comes when the list is already full and still raises that count to
  // 2.
  std::string tally = "CALLER 1 \r\n2\r\n";
  for (int caller = 2; caller <= 25; ++caller) tally += Caller(caller) + " \r\n1\r\n";
  EXPECT_EQ(bbs_.Scratch().ReadFile("LCUT.DAT"), tally);
  const std::vector<std::string> plain = SplitLines(bbs_.Bulletin(".MSG"));
  // In the .MSG 14 lines stand before the entries and 5 after them, so the 25 entries have the
  // indexes 14 to 38.
  ASSERT_EQ(plain.size(), 14u + 25 + 5);
  EXPECT_EQ(plain[14], expected::MsgEntry({"CALLER 1 ", "2"}));
  EXPECT_EQ(plain[38], expected::MsgEntry({"CALLER 25 ", "1"}));
}

TEST_F(NothingCutSilently, ALongNameIsCutWithANoteAndKeepsItsBlankInTheBulletin) {
  bbs_.Complete(0);
  const std::string name = "A VERY LONG HANDLE THAT GOES ON FOR";
  const std::string counted = "A VERY LONG HANDLE T";
  ASSERT_EQ(name.size() + 1, 36u) << "36 characters with the blank before \" --\"";
  bbs_.WriteLog("SYSOP.LOG", HangupCall(name) + HangupCall("ALICE"));

  ASSERT_EQ(RunHeadless(), 0) << run_->StandardError();
  EXPECT_EQ(run_->StandardError(),
            "linecutter: a name longer than 20 characters was cut to 20 and counted so: \"" +
                counted + "\"\n");
  // The cut takes the blank too: the long name is stored as exactly 20 characters, while ALICE
  // keeps its blank.
  EXPECT_EQ(bbs_.Scratch().ReadFile("LCUT.DAT"), counted + "\r\n1\r\nALICE \r\n1\r\n");

  const std::vector<std::string> plain = SplitLines(bbs_.Bulletin(".MSG"));
  ASSERT_EQ(plain.size(), 14u + 2 + 5);
  EXPECT_EQ(plain[14], expected::T("  █ │      █ ") + counted + " hung up on BBS 1 time.  " +
                           std::string(9, ' ') + expected::T(" █      │ █"));
  EXPECT_EQ(plain[14].size(), plain[13].size()) << "the frame in its column";
  const std::vector<std::string> ansi = SplitLines(bbs_.Bulletin(".ANS"));
  // The .ANS has 25 lines before the entries and 8 after them.
  ASSERT_EQ(ansi.size(), 25u + 2 + 8);
  EXPECT_EQ(ansi[25], expected::T(R"(  \e[37;47m█ │      \e[30;40m█ \e[0;35m )") + counted +
                          expected::T(R"( hung up on BBS \e[0;1m1\e[0;35m time.  )") +
                          std::string(9, ' ') +
                          expected::T(R"(\e[1;37m█\e[47m      \e[30m│ █\e[40m)"));
}

TEST_F(NothingCutSilently, ASettingsFileWrittenWithLineFeedsRunsToTheEnd) {
  // Complete() would write LCUT.CFG with CR LF, so the record and the settings are written one by
  // one here.
  bbs_.WriteRenegadeDat(0);
  bbs_.WriteLog("SYSOP.LOG", HangupCall("ALICE"));
  bbs_.Scratch().WriteFile("LCUT.CFG", "BBS\\\nLOGON5\n");

  ASSERT_EQ(RunHeadless(), 0) << run_->StandardError();
  EXPECT_EQ(run_->StandardError(), "");
  EXPECT_EQ(bbs_.Bulletin(".MSG").substr(0, 4), "@!\r\n");
  EXPECT_TRUE(bbs_.Bulletin(".ANS").starts_with("@!\x1b[2J"));
}

}  // namespace
}  // namespace lc::test
