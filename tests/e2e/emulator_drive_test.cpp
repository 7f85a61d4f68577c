// Whole runs over a BBS laid out as a DOS emulator keeps it: drive C: is the
// directory c/ of the scratch root, and RENEGADE.DAT (of the newer layout, as
// release 1.25 writes it) names its directories on that drive. LCUT.CFG
// points at the BBS directory as a SysOp would, by its absolute path. Each
// run goes once with --drive and once without, on a terminal and headless.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "e2e/bulletin_lines.h"
#include "e2e/newer_release_log.h"
#include "e2e/screen_checks.h"
#include "support/expected_bulletin.h"
#include "support/pty_session.h"
#include "support/scratch_directory.h"

namespace lc::test {
namespace {

// The record of release 1.25's first builds: 11392 bytes, the text
// directory at 316, the log directory at 357, the older-log count at 1611.
std::string Record(std::string_view textDirectory = "C:\\RENEGADE\\MISC\\") {
  std::string record(11392, '\0');
  const auto put = [&](std::size_t at, std::string_view text) {
    record[at] = static_cast<char>(text.size());
    record.replace(at + 1, text.size(), text);
  };
  put(316, textDirectory);
  put(357, "C:\\RENEGADE\\LOGS\\");
  record[1611] = 1;
  return record;
}

constexpr std::string_view kTodaysLog = kNewerReleaseTodaysLog;
constexpr std::string_view kYesterdaysLog =
    "^1Logon node 1^1 [9:10 PM  Sun Dec 20, 2026]^2 (Telnet/115200)^0\r\n"
    "^1118^2 -- ^1JOHN SMITH^2 -- ^1Today 1^0\r\n"
    "^8-= Hung Up =-^0\r\n";

struct Way {
  bool withDrive;
  bool onTerminal;
};

std::string PrintWay(const ::testing::TestParamInfo<Way>& info) {
  return std::string(info.param.withDrive ? "WithDrive" : "Inferred") +
         (info.param.onTerminal ? "OnATerminal" : "Headless");
}

class EmulatorDrive : public ::testing::TestWithParam<Way> {
 protected:
  void SetUp() override {
    scratch_.WriteFile("c/RENEGADE/RENEGADE.DAT", Record());
    scratch_.WriteFile("c/RENEGADE/LOGS/SYSOP.LOG", kTodaysLog);
    scratch_.WriteFile("c/RENEGADE/LOGS/SYSOP1.LOG", kYesterdaysLog);
    scratch_.MakeDirectory("c/RENEGADE/MISC");
    scratch_.MakeDirectory("run");
    scratch_.WriteFile("run/LCUT.CFG", scratch_.PathOf("c/RENEGADE") + "/\r\nLOGON5\r\n");
  }

  ScratchDirectory scratch_;
};

TEST_P(EmulatorDrive, RunsToTheBulletinInTheBbsTextDirectory) {
  PtySession::Options options;
  options.program = LINECUTTER_BINARY;
  options.workingDirectory = scratch_.PathOf("run");
  options.controllingTerminal = GetParam().onTerminal;
  if (GetParam().withDrive) options.arguments = {"--drive", "C:=" + scratch_.PathOf("c")};
  PtySession run(options);
  ASSERT_EQ(run.WaitForExit(), 0) << run.ScreenDump() << run.StandardError();
  EXPECT_EQ(run.StandardOutput(), "");
  EXPECT_EQ(run.StandardError(), "");

  EXPECT_EQ(scratch_.ReadFile("run/LCUT.DAT"), "DJ -- ECHO \r\n1\r\nJOHN SMITH \r\n2\r\n");
  const std::vector<std::string> plain =
      SplitLines(scratch_.ReadFile("c/RENEGADE/MISC/LOGON5.MSG"));
  ASSERT_EQ(plain.size(), 14u + 2 + 5);
  EXPECT_EQ(plain[14], expected::MsgEntry({"DJ -- ECHO ", "1"}));
  EXPECT_EQ(plain[15], expected::MsgEntry({"JOHN SMITH ", "2"}));
  const std::vector<std::string> ansi = SplitLines(scratch_.ReadFile("c/RENEGADE/MISC/LOGON5.ANS"));
  ASSERT_EQ(ansi.size(), 25u + 2 + 8);
  EXPECT_EQ(ansi[25], expected::AnsEntry({"DJ -- ECHO ", "1"}));
  EXPECT_EQ(ansi[26], expected::AnsEntry({"JOHN SMITH ", "2"}));

  // The BBS's own files are as they were.
  EXPECT_EQ(scratch_.ReadFile("c/RENEGADE/RENEGADE.DAT"), Record());
  EXPECT_EQ(scratch_.ReadFile("c/RENEGADE/LOGS/SYSOP.LOG"), kTodaysLog);
  EXPECT_EQ(scratch_.ReadFile("c/RENEGADE/LOGS/SYSOP1.LOG"), kYesterdaysLog);

  if (GetParam().onTerminal) {
    ExpectCompletionLines(run.Screen());
    EXPECT_TRUE(run.WaitForText("=[> JOHN SMITH hung up on the system!")) << run.ScreenDump();
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, EmulatorDrive,
                         ::testing::Values(Way{true, true}, Way{false, true}, Way{true, false},
                                           Way{false, false}),
                         PrintWay);

TEST_F(EmulatorDrive, ABbsDirectoryThatIsTheDrivesRootStopsAndNamesTheOption) {
  // The BBS directory is the drive's root: nothing to infer from.
  scratch_.WriteFile("c/RENEGADE.DAT", Record());
  scratch_.WriteFile("run/LCUT.CFG", scratch_.PathOf("c") + "/\r\nLOGON5\r\n");
  PtySession::Options options;
  options.program = LINECUTTER_BINARY;
  options.workingDirectory = scratch_.PathOf("run");
  PtySession run(options);
  ASSERT_EQ(run.WaitForExit(), 1) << run.ScreenDump();
  EXPECT_TRUE(run.WaitForText("[ SYSOP.LOG ] NOT found in path!")) << run.ScreenDump();
  // Why the run stopped, then the note that names the option.
  const std::string current = scratch_.PathOf("run");
  EXPECT_EQ(run.StandardError(),
            "linecutter: SYSOP.LOG not found: SYSOP.LOG (tried as " + current +
                "/SYSOP.LOG), C:\\RENEGADE\\LOGS\\SYSOP.LOG (tried as " + current +
                "/./C:/RENEGADE/LOGS/SYSOP.LOG): no such file; check the log directory in the "
                "BBS's configuration\n"
                "linecutter: C:\\RENEGADE\\LOGS\\ is on drive C:, which is not mapped; run with "
                "--drive C:=DIR\n");
  EXPECT_FALSE(scratch_.Exists("run/LCUT.DAT"));
}

// DOS resolves "..", and never above the drive's root: C:\..\ESC\ is
// C:\ESC\, the drive's directory ESC, not a directory beside the drive's.
TEST_F(EmulatorDrive, AParentStepAtTheDrivesRootStaysOnTheDrive) {
  const std::string record = Record("C:\\..\\ESC\\");
  scratch_.WriteFile("c/RENEGADE/RENEGADE.DAT", record);
  scratch_.MakeDirectory("c/ESC");
  scratch_.MakeDirectory("ESC");
  PtySession::Options options;
  options.program = LINECUTTER_BINARY;
  options.workingDirectory = scratch_.PathOf("run");
  options.controllingTerminal = false;
  options.arguments = {"--drive", "C:=" + scratch_.PathOf("c")};
  PtySession run(options);
  ASSERT_EQ(run.WaitForExit(), 0) << run.StandardError();
  EXPECT_TRUE(scratch_.ReadFile("c/ESC/LOGON5.MSG").starts_with("@!\r\n"));
  EXPECT_TRUE(scratch_.ReadFile("c/ESC/LOGON5.ANS").starts_with("@!\x1b[2J"));
  EXPECT_FALSE(scratch_.Exists("ESC/LOGON5.MSG"));
  EXPECT_FALSE(scratch_.Exists("ESC/LOGON5.ANS"));
}

}  // namespace
}  // namespace lc::test
