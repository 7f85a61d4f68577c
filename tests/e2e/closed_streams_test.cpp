// Runs whose standard streams are unusable: standard output a pipe nobody
// reads any more, or descriptors 0, 1 and 2 closed at the start. The run still
// ends with its own exit code, and nothing it opens takes a standard number.

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "e2e/scratch_bbs.h"

namespace lc::test {
namespace {

constexpr std::string_view kDirectoryPrompt = "Enter full path to RENEGADE.DAT file";
constexpr std::string_view kBulletinPrompt = "Enter name of bulletin without extension";

// Where descriptor `fd` of process `pid` leads ("" when it is not open).
std::string DescriptorTarget(pid_t pid, int fd) {
  char target[PATH_MAX];
  const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), target, sizeof target);
  return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

class ClosedStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ScratchBbs::RootHoldsSettings()) GTEST_SKIP() << "/LCUT.CFG exists";
    bbs_.WithoutSettings();
  }

  ScratchBbs bbs_;
};

TEST_F(ClosedStreams, AReportToAPipeWhoseReaderHasGoneStillEndsWithTheErrorNumber) {
  // Headless, the first-run dialog cannot read a key: run-time error 103.
  PtySession::Options options = bbs_.RunOptions();
  options.controllingTerminal = false;
  options.standardOutputReaderGone = true;
  PtySession run(options);
  EXPECT_EQ(run.WaitForExit(), 103) << run.StandardError();
}

TEST_F(ClosedStreams, AHeadlessStartWithEveryStandardDescriptorClosedEndsWithItsOwnCode) {
  PtySession::Options options = bbs_.RunOptions();
  options.controllingTerminal = false;
  options.closedDescriptors = {0, 1, 2};
  PtySession run(options);
  EXPECT_EQ(run.WaitForExit(), 103);
}

TEST_F(ClosedStreams, ClosedStandardDescriptorsAreTakenByTheNullDeviceAndTheRunWorks) {
  PtySession::Options options = bbs_.RunOptions();
  options.closedDescriptors = {0, 1, 2};
  PtySession run(options);
  ASSERT_TRUE(run.WaitForText(kDirectoryPrompt)) << run.ScreenDump();
  // Waiting for a key, the program has opened its terminal and the signal
  // pipe; neither took a standard number.
  for (const int fd : {0, 1, 2}) {
    EXPECT_EQ(DescriptorTarget(run.Pid(), fd), "/dev/null") << "descriptor " << fd;
  }
  run.Type(std::string(ScratchBbs::kBbsDirectory) + "\r");
  ASSERT_TRUE(run.WaitForText(kBulletinPrompt)) << run.ScreenDump();
  run.Type(std::string(ScratchBbs::kBulletinName) + "\r");
  EXPECT_EQ(run.WaitForExit(), 0) << run.ScreenDump();
  EXPECT_TRUE(bbs_.Scratch().Exists("LCUT.CFG"));
  EXPECT_FALSE(bbs_.Bulletin(".ANS").empty());
}

}  // namespace
}  // namespace lc::test
