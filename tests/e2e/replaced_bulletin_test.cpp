// The bulletins are replaced whole, as a SysOp's BBS meets it: a directory
// in place of the .MSG, a symbolic link planted at the .ANS, a text directory
// where no new file may be made, and bulletin paths that the 79-character
// cut makes one.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "e2e/scratch_bbs.h"
#include "e2e/screen_checks.h"

namespace lc::test {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kOldAns = "\x1b[2Jthe old bulletin\r\n@9\r\n";
constexpr std::string_view kCannotCreate = "Unable to create Bulletin file. Check PATH in config!";

std::set<std::string> NamesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

class ReplacedBulletin : public ::testing::Test {
 protected:
  void SetUp() override {
    bbs_.Complete(0);
    bbs_.WriteLog("SYSOP.LOG", "");
  }

  ScratchBbs bbs_;
};

TEST_F(ReplacedBulletin, ADirectoryInPlaceOfTheMsgStopsAndLeavesTheOldAns) {
  bbs_.Scratch().WriteFile("BBS/TEXT/LOGON5.ANS", kOldAns);
  bbs_.Scratch().MakeDirectory("BBS/TEXT/LOGON5.MSG");
  PtySession run(bbs_.RunOptions());
  ASSERT_EQ(run.WaitForExit(), 1) << run.ScreenDump() << run.StandardError();
  EXPECT_TRUE(run.WaitForText(kCannotCreate)) << run.ScreenDump();
  EXPECT_EQ(bbs_.Scratch().ReadFile("BBS/TEXT/LOGON5.ANS"), kOldAns);
  EXPECT_TRUE(fs::is_directory(bbs_.Scratch().PathOf("BBS/TEXT/LOGON5.MSG")));
  EXPECT_EQ(NamesIn(bbs_.Scratch().PathOf("BBS/TEXT")),
            (std::set<std::string>{"LOGON5.ANS", "LOGON5.MSG"}));
}

// A link at the bulletin that leads to a file of the BBS is a bulletin that
// cannot be created: the run stops, and neither the link nor its target is
// touched.
TEST_F(ReplacedBulletin, ASymbolicLinkAtTheBulletinToRenegadeDatStopsAndTouchesNothing) {
  const std::string record = bbs_.Scratch().ReadFile("BBS/RENEGADE.DAT");
  fs::create_symlink("../RENEGADE.DAT", bbs_.Scratch().PathOf("BBS/TEXT/LOGON5.ANS"));
  PtySession run(bbs_.RunOptions());
  ASSERT_EQ(run.WaitForExit(), 1) << run.ScreenDump() << run.StandardError();
  EXPECT_TRUE(run.WaitForText(kCannotCreate)) << run.ScreenDump();
  EXPECT_EQ(bbs_.Scratch().ReadFile("BBS/RENEGADE.DAT"), record);
  const fs::path ans = bbs_.Scratch().PathOf("BBS/TEXT/LOGON5.ANS");
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(ans))) << "the link is kept";
  EXPECT_EQ(NamesIn(bbs_.Scratch().PathOf("BBS/TEXT")), (std::set<std::string>{"LOGON5.ANS"}));
}

// A link to a file that is none of the BBS's is replaced, never written
// through.
TEST_F(ReplacedBulletin, ASymbolicLinkAtTheBulletinToAnotherFileIsReplaced) {
  bbs_.Scratch().WriteFile("ELSEWHERE.TXT", "someone else's file");
  fs::create_symlink("../../ELSEWHERE.TXT", bbs_.Scratch().PathOf("BBS/TEXT/LOGON5.ANS"));
  PtySession run(bbs_.RunOptions());
  ASSERT_EQ(run.WaitForExit(), 0) << run.ScreenDump() << run.StandardError();
  EXPECT_EQ(bbs_.Scratch().ReadFile("ELSEWHERE.TXT"), "someone else's file");
  const fs::path ans = bbs_.Scratch().PathOf("BBS/TEXT/LOGON5.ANS");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(ans))) << "still a link";
  EXPECT_TRUE(bbs_.Scratch().ReadFile("BBS/TEXT/LOGON5.ANS").starts_with("@!\x1b[2J"));
}

// A text directory in which the SysOp's user may make no file, but whose
// bulletins that user may write: they are written in place.
TEST_F(ReplacedBulletin, WithoutRightsToTheTextDirectoryTheOldFilesAreWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  if (std::system("setpriv --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv";
  bbs_.Scratch().WriteFile("BBS/TEXT/LOGON5.ANS", kOldAns);
  bbs_.Scratch().WriteFile("BBS/TEXT/LOGON5.MSG", "the old bulletin\r\n");
  const std::string own = "chown -R nobody:nogroup '" + bbs_.Root() + "' && chown root:root '" +
                          bbs_.Scratch().PathOf("BBS/TEXT") + "'";
  ASSERT_EQ(std::system(own.c_str()), 0);
  fs::permissions(bbs_.Root(), fs::perms(0755));
  fs::permissions(bbs_.Scratch().PathOf("BBS/TEXT"), fs::perms(0755));
  const std::string script = bbs_.Scratch().PathOf("as-nobody");
  std::ofstream(script) << "#!/bin/sh\nexec setpriv --reuid=nobody --regid=nogroup --clear-groups '"
                        << LINECUTTER_BINARY << "'\n";
  fs::permissions(script, fs::perms(0755));
  PtySession::Options options = bbs_.RunOptions();
  options.program = script;
  PtySession run(options);
  ASSERT_EQ(run.WaitForExit(), 0) << run.ScreenDump() << run.StandardError();
  EXPECT_TRUE(bbs_.Scratch().ReadFile("BBS/TEXT/LOGON5.ANS").starts_with("@!\x1b[2J"));
  EXPECT_TRUE(bbs_.Scratch().ReadFile("BBS/TEXT/LOGON5.MSG").starts_with("@!\r\n"));
  EXPECT_EQ(NamesIn(bbs_.Scratch().PathOf("BBS/TEXT")),
            (std::set<std::string>{"LOGON5.ANS", "LOGON5.MSG"}));
}

TEST_F(ReplacedBulletin, NamesCutToOnePathStopBeforeAnythingIsWritten) {
  // "BBS\TEXT\" and a base name of 69 characters: 78 in all, so that ".ANS"
  // and ".MSG" both lose everything after the dot to the 79-character cut.
  const std::string name(69, 'B');
  bbs_.Scratch().WriteFile("LCUT.CFG",
                           std::string(ScratchBbs::kBbsDirectory) + "\r\n" + name + "\r\n");
  PtySession run(bbs_.RunOptions());
  ASSERT_EQ(run.WaitForExit(), 1) << run.ScreenDump() << run.StandardError();
  EXPECT_TRUE(run.WaitForText(kCannotCreate)) << run.ScreenDump();
  EXPECT_TRUE(fs::is_empty(bbs_.Scratch().PathOf("BBS/TEXT")));
}

}  // namespace
}  // namespace lc::test
