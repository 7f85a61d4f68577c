// The interrupt key typed while the last log is read, in a long stretch of
// log with no hang-up (so with nothing to write on the screen until the
// bulletins are done): the run still ends with 255 before the bulletins are
// replaced, and the old ones stay byte for byte.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "e2e/scratch_bbs.h"
#include "e2e/screen_checks.h"

namespace lc::test {
namespace {

// Large enough that the scan is still reading it for a while after its
// progress lines appear, also on a fast machine where every scanner reads
// its own chunks.
constexpr std::size_t kQuietLogBytes = 512u << 20;
constexpr std::string_view kFiller = "^3Read mail in area 12, message 4711 of 9000^0\r\n";
const std::string kOldAns = "\x1b[0;1;31mLAST NIGHT'S BULLETIN\x1b[0m\r\n";
const std::string kOldMsg = "LAST NIGHT'S BULLETIN\r\n";

// The bytes the process has read so far (its "rchar"); nothing once it has
// ended.
std::optional<std::uint64_t> BytesRead(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string number, name, state;
  if (!(stat >> number >> name >> state) || state == "Z") return std::nullopt;
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return std::nullopt;
}

class BreakInQuietLog : public ::testing::Test {
 protected:
  void SetUp() override {
    bbs_.Complete(0);
    std::ofstream log(bbs_.Scratch().Root() / "BBS/LOGS/SYSOP.LOG", std::ios::binary);
    std::string piece;
    while (piece.size() < (1u << 20)) piece += kFiller;
    for (std::size_t written = 0; written < kQuietLogBytes; written += piece.size()) {
      log.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }
    ASSERT_TRUE(log.good());
    bbs_.Scratch().WriteFile("BBS/TEXT/LOGON5.ANS", kOldAns);
    bbs_.Scratch().WriteFile("BBS/TEXT/LOGON5.MSG", kOldMsg);
  }

  // Starts a run and stops the process (SIGSTOP) once it has read `part`
  // of the log; false when the log was read whole by then, too late for
  // the key to land in the middle of it.
  bool StopWithin(double part) {
    run_ = std::make_unique<PtySession>(bbs_.RunOptions());
    if (!run_->WaitForText("Reading SysOp Log # 0")) return false;
    const std::uint64_t start = BytesRead(run_->Pid()).value_or(0);
    const auto target = start + static_cast<std::uint64_t>(part * double(kQuietLogBytes));
    std::optional<std::uint64_t> read;
    while ((read = BytesRead(run_->Pid())) && *read < target) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    run_->SendSignal(SIGSTOP);
    read = BytesRead(run_->Pid());
    return read && *read < start + kQuietLogBytes;
  }

  ScratchBbs bbs_;
  std::unique_ptr<PtySession> run_;
};

TEST_F(BreakInQuietLog, EndsTheRunWith255AndLeavesTheOldBulletins) {
  for (const double part : {0.0, 0.3}) {
    SCOPED_TRACE("key after " + std::to_string(part) + " of the log");
    // The key is typed while the process stands still in the middle of the
    // log; the signal the terminal makes of it arrives when it goes on.
    bool inTheMiddle = false;
    for (int attempt = 0; attempt < 3 && !inTheMiddle; ++attempt) {
      inTheMiddle = StopWithin(part);
      if (!inTheMiddle) {
        run_->SendSignal(SIGCONT);
        run_->WaitForExit();
        bbs_.Scratch().WriteFile("BBS/TEXT/LOGON5.ANS", kOldAns);
        bbs_.Scratch().WriteFile("BBS/TEXT/LOGON5.MSG", kOldMsg);
      }
    }
    ASSERT_TRUE(inTheMiddle) << "the log was always read whole before the key could be typed";
    run_->Type("\x03");
    run_->SendSignal(SIGCONT);

    ASSERT_EQ(run_->WaitForExit(), 255) << run_->ScreenDump();
    EXPECT_TRUE(bbs_.Bulletin(".ANS") == kOldAns) << "the .ANS bulletin was replaced";
    EXPECT_TRUE(bbs_.Bulletin(".MSG") == kOldMsg) << "the .MSG bulletin was replaced";
    EXPECT_EQ(bbs_.Scratch().ReadFile("LCUT.DAT"), "");
    EXPECT_TRUE(run_->WaitForText("^C")) << run_->ScreenDump();
    ExpectTitleScreenFrame(run_->Screen());
    EXPECT_TRUE(SameModes(run_->CurrentModes(), run_->ModesAtStart()));
  }
}

}  // namespace
}  // namespace lc::test
