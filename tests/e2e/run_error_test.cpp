// Runs that end with the run-time error report: the line goes to standard
// output (and follows its redirection), never to the screen, and the error
// number is the exit code.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "e2e/scratch_bbs.h"
#include "e2e/screen_checks.h"
#include "support/tmpfs_mount.h"

namespace lc::test {
namespace {

constexpr std::string_view kBulletinPrompt = "Enter name of bulletin without extension";
// "Runtime error " + the three digits + " at " + XXXX:XXXX in upper-case
// hexadecimal + "." and CR LF, and nothing else.
bool IsReport(const std::string& output, std::string_view number) {
  const std::string head = "Runtime error " + std::string(number) + " at ";
  if (output.size() != head.size() + 12 || !output.starts_with(head)) return false;
  const std::string_view place = std::string_view(output).substr(head.size());
  for (std::size_t at = 0; at < 9; ++at) {
    const char c = place[at];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    if (at == 4 ? c != ':' : !hex) return false;
  }
  return place.substr(9) == ".\r\n";
}

bool ShowsReport(const PtySession& run) {
  return run.TerminalBytes().find("Runtime error") != std::string::npos;
}

// Answers both prompts of the first-run dialog.
void AnswerDialog(PtySession& run, std::string_view directory) {
  ASSERT_TRUE(run.WaitForText("Enter full path to RENEGADE.DAT file")) << run.ScreenDump();
  run.Type(std::string(directory) + "\r");
  ASSERT_TRUE(run.WaitForText(kBulletinPrompt)) << run.ScreenDump();
  run.Type("LOGON5\r");
}

class RunError : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ScratchBbs::RootHoldsSettings()) GTEST_SKIP() << "/LCUT.CFG exists";
    bbs_.WithoutSettings();
  }

  ScratchBbs bbs_;
};

TEST_F(RunError, WithStandardOutputRedirectedTheReportGoesToTheFileOnly) {
  // A directory named LCUT.CFG is no settings file: the dialog runs, and
  // creating the file is refused (5).
  bbs_.Scratch().MakeDirectory("LCUT.CFG");
  ScratchDirectory outside;
  PtySession::Options options = bbs_.RunOptions();
  options.standardOutputFile = outside.PathOf("stdout.txt");
  PtySession run(options);
  AnswerDialog(run, "BBS\\");
  ASSERT_EQ(run.WaitForExit(), 5) << run.ScreenDump() << run.StandardError();
  EXPECT_TRUE(IsReport(outside.ReadFile("stdout.txt"), "005")) << outside.ReadFile("stdout.txt");
  EXPECT_FALSE(ShowsReport(run)) << run.ScreenDump();
  EXPECT_TRUE(SameModes(run.CurrentModes(), run.ModesAtStart()));
}

TEST_F(RunError, AFirstRunWithoutATerminalEndsWith103) {
  PtySession::Options options = bbs_.RunOptions();
  options.controllingTerminal = false;
  PtySession run(options);
  ASSERT_EQ(run.WaitForExit(), 103) << run.StandardOutput() << run.StandardError();
  EXPECT_TRUE(IsReport(run.StandardOutput(), "103")) << run.StandardOutput();
  EXPECT_FALSE(bbs_.Scratch().Exists("LCUT.CFG"));
}

// The names in a directory of the scratch BBS.
std::set<std::string> NamesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST_F(RunError, AFullDiskUnderTheBulletinEndsWith101) {
  bbs_.WriteSettings();
  TmpfsMount disk(bbs_.Scratch().PathOf("BBS/TEXT"), "size=64k");
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  // The bulletins of an earlier run, which the callers go on seeing.
  const std::string oldAns = "\x1b[2Jthe old bulletin\r\n" + std::string(3000, '=');
  const std::string oldMsg = "the old bulletin\r\n" + std::string(2000, '-');
  bbs_.Scratch().WriteFile("BBS/TEXT/LOGON5.ANS", oldAns);
  bbs_.Scratch().WriteFile("BBS/TEXT/LOGON5.MSG", oldMsg);
  ASSERT_TRUE(disk.Fill());
  PtySession run(bbs_.RunOptions());
  ASSERT_EQ(run.WaitForExit(), 101) << run.ScreenDump() << run.StandardError();
  EXPECT_TRUE(IsReport(run.StandardOutput(), "101")) << run.StandardOutput();
  EXPECT_FALSE(ShowsReport(run));
  EXPECT_EQ(bbs_.Scratch().ReadFile("LCUT.DAT"), "ALICE \r\n1\r\n");
  EXPECT_EQ(bbs_.Scratch().ReadFile("BBS/TEXT/LOGON5.ANS"), oldAns);
  EXPECT_EQ(bbs_.Scratch().ReadFile("BBS/TEXT/LOGON5.MSG"), oldMsg);
  EXPECT_EQ(NamesIn(bbs_.Scratch().PathOf("BBS/TEXT")),
            (std::set<std::string>{"FILLER", "LOGON5.ANS", "LOGON5.MSG"}))
      << "a new file left behind";
}

TEST_F(RunError, AFullDiskUnderTheSettingsFileEndsWith101) {
  bbs_.Scratch().MakeDirectory("RUN");
  TmpfsMount disk(bbs_.Scratch().PathOf("RUN"), "size=64k");
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  ASSERT_TRUE(disk.Fill());
  PtySession::Options options = bbs_.RunOptions();
  options.workingDirectory = bbs_.Scratch().PathOf("RUN");
  PtySession run(options);
  AnswerDialog(run, "../BBS/");
  ASSERT_EQ(run.WaitForExit(), 101) << run.ScreenDump() << run.StandardError();
  EXPECT_TRUE(IsReport(run.StandardOutput(), "101")) << run.StandardOutput();
  EXPECT_FALSE(ShowsReport(run));
  // No LCUT.CFG is left behind, nor its new file: the next run asks again.
  EXPECT_EQ(NamesIn(bbs_.Scratch().PathOf("RUN")), (std::set<std::string>{"FILLER"}));
  PtySession next(options);
  AnswerDialog(next, "../BBS/");
  EXPECT_EQ(next.WaitForExit(), 101) << next.ScreenDump();
}

TEST_F(RunError, AWriteProtectedCurrentDirectoryEndsWith150) {
  bbs_.Scratch().MakeDirectory("RUN");
  TmpfsMount disk(bbs_.Scratch().PathOf("RUN"), "size=64k");
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  ASSERT_TRUE(disk.MakeReadOnly());
  PtySession::Options options = bbs_.RunOptions();
  options.workingDirectory = bbs_.Scratch().PathOf("RUN");
  PtySession run(options);
  AnswerDialog(run, "../BBS/");
  ASSERT_EQ(run.WaitForExit(), 150) << run.ScreenDump() << run.StandardError();
  EXPECT_TRUE(IsReport(run.StandardOutput(), "150")) << run.StandardOutput();
  EXPECT_FALSE(ShowsReport(run));
  EXPECT_FALSE(std::filesystem::exists(bbs_.Scratch().PathOf("RUN/LCUT.CFG")));
}

}  // namespace
}  // namespace lc::test
