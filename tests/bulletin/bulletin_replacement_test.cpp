// The bulletins are replaced whole and together: a failure at any step after
// the openings, the second rename's included, or a break before the renames,
// leaves the old bulletins as they were and no new file behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "bulletin_fixture.h"
#include "platform/dos_error.h"
#include "support/expected_bulletin.h"
#include "support/system_codes.h"

namespace lc::test {
namespace {

constexpr std::string_view kOldAns = "the old .ANS bulletin\r\n";
constexpr std::string_view kOldMsg = "the old .MSG bulletin\r\n";
constexpr std::string_view kTally = "Ann\r\n2\r\n";

struct ReplacementFailure {
  const char* name;
  Fault fault;
  std::string report;
};

void PrintTo(const ReplacementFailure& failure, std::ostream* out) {
  *out << failure.name;
}

class BulletinReplacementTest : public BulletinFixture,
                                public ::testing::WithParamInterface<ReplacementFailure> {
 protected:
  void SetUp() override {
    scratch.WriteFile(kAnsFile, kOldAns);
    scratch.WriteFile(kMsgFile, kOldMsg);
    WriteTally(kTally);
  }
};

TEST_P(BulletinReplacementTest, TheOldBulletinsStayAndNoNewFileIsLeft) {
  const ReplacementFailure& failure = GetParam();
  files.Add(failure.fault);

  const std::optional<ProcessExit> exit = RunWriter();

  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, failure.fault.errorNumber);
  EXPECT_EQ(exit->standardOutputLine, failure.report);
  EXPECT_EQ(files.Injected(), 1);
  EXPECT_EQ(Ans(), kOldAns);
  EXPECT_EQ(Msg(), kOldMsg);
  EXPECT_EQ(TextDirectoryNames(), (std::set<std::string>{"HANGUPS.ANS", "HANGUPS.MSG"}));
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, BulletinReplacementTest,
    ::testing::Values(
        ReplacementFailure{"WritingTheAns",
                           {FaultOperation::Write, "HANGUPS.ANS", 1, dos_error::kDiskFull},
                           "Runtime error 101 at 0C02:0C5E.\r\n"},
        ReplacementFailure{"SyncingTheMsg",
                           {FaultOperation::Sync, "HANGUPS.MSG", 1, dos_error::kDiskFull},
                           "Runtime error 101 at 0C02:0C4B.\r\n"},
        ReplacementFailure{"SyncingTheAns",
                           {FaultOperation::Sync, "HANGUPS.ANS", 1, dos_error::kGeneralFailure},
                           "Runtime error 162 at 0C02:0C5E.\r\n"},
        ReplacementFailure{"ClosingTheMsg",
                           {FaultOperation::Close, "HANGUPS.MSG", 1, dos_error::kGeneralFailure},
                           "Runtime error 162 at 0C02:0C4B.\r\n"},
        ReplacementFailure{"SettingAsideTheAns",
                           {FaultOperation::SetAside, "HANGUPS.ANS", 1, dos_error::kAccessDenied},
                           "Runtime error 005 at 0C02:0C71.\r\n"},
        ReplacementFailure{"SettingAsideTheMsg",
                           {FaultOperation::SetAside, "HANGUPS.MSG", 1, dos_error::kAccessDenied},
                           "Runtime error 005 at 0C02:0C84.\r\n"},
        ReplacementFailure{"RenamingTheAns",
                           {FaultOperation::Rename, "HANGUPS.ANS", 1, dos_error::kAccessDenied},
                           "Runtime error 005 at 0C02:0C71.\r\n"}),
    [](const ::testing::TestParamInfo<ReplacementFailure>& info) { return info.param.name; });

// The .ANS is in place when the .MSG's rename fails: it gets its old file back.
TEST_F(BulletinReplacementTest, AFailedSecondRenamePutsTheOldAnsBack) {
  files.Add({FaultOperation::Rename, "HANGUPS.MSG", 1, dos_error::kGeneralFailure});

  const std::optional<ProcessExit> exit = RunWriter();

  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, dos_error::kGeneralFailure);
  EXPECT_EQ(exit->standardOutputLine, "Runtime error 162 at 0C02:0C84.\r\n");
  EXPECT_EQ(Ans(), kOldAns);
  EXPECT_EQ(Msg(), kOldMsg);
  EXPECT_EQ(TextDirectoryNames(), (std::set<std::string>{"HANGUPS.ANS", "HANGUPS.MSG"}));
}

// Ctrl-C while the bulletins are being written: the run ends with 255 before
// they replace the old ones.
TEST_F(BulletinReplacementTest, ABreakBeforeTheRenamesLeavesTheOldBulletins) {
  files.OnEvery(FaultOperation::Close, [this] { platform.terminal.BreakNow(); });

  const std::optional<ProcessExit> exit = RunWriter();

  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, 255);
  EXPECT_EQ(exit->standardOutputLine, "");
  EXPECT_EQ(Ans(), kOldAns);
  EXPECT_EQ(Msg(), kOldMsg);
  EXPECT_EQ(TextDirectoryNames(), (std::set<std::string>{"HANGUPS.ANS", "HANGUPS.MSG"}));
}

TEST_F(BulletinReplacementTest, ASuccessLeavesOnlyTheNewBulletinsWithTheOldModes) {
  std::filesystem::permissions(scratch.PathOf(kAnsFile), std::filesystem::perms(0640));
  std::filesystem::permissions(scratch.PathOf(kMsgFile), std::filesystem::perms(0604));
  if (std::filesystem::status(scratch.PathOf(kAnsFile)).permissions() !=
      std::filesystem::perms(0640)) {
    // Windows keeps a read-only flag, not modes; the attributes a new file
    // takes over there are the Windows file services' own test.
    GTEST_SKIP() << "the file system keeps no POSIX modes";
  }

  EXPECT_FALSE(RunWriter().has_value());

  EXPECT_EQ(Ans(), ExpectedAns({{"Ann", "2"}}));
  EXPECT_EQ(Msg(), ExpectedMsg({{"Ann", "2"}}));
  EXPECT_EQ(std::filesystem::status(scratch.PathOf(kAnsFile)).permissions(),
            std::filesystem::perms(0640));
  EXPECT_EQ(std::filesystem::status(scratch.PathOf(kMsgFile)).permissions(),
            std::filesystem::perms(0604));
  EXPECT_EQ(TextDirectoryNames(), (std::set<std::string>{"HANGUPS.ANS", "HANGUPS.MSG"}));
}

// A directory that refuses new files for want of permission but whose old
// bulletins may be written: they are written in place.
TEST_F(BulletinReplacementTest, WithoutANewFileTheOldFilesAreWrittenInPlace) {
  files.Add({FaultOperation::CreateBeside, "HANGUPS", 1, dos_error::kAccessDenied, true,
             kSystemCodes.permissionDenied});

  EXPECT_FALSE(RunWriter().has_value());

  EXPECT_EQ(Ans(), ExpectedAns({{"Ann", "2"}}));
  EXPECT_EQ(Msg(), ExpectedMsg({{"Ann", "2"}}));
  EXPECT_EQ(TextDirectoryNames(), (std::set<std::string>{"HANGUPS.ANS", "HANGUPS.MSG"}));
}

// In place, both bulletins are opened before either is emptied: a .MSG that
// cannot be opened leaves the .ANS as it was.
TEST_F(BulletinReplacementTest, InPlaceAMsgThatCannotBeOpenedLeavesTheAnsAsItWas) {
  files.Add({FaultOperation::CreateBeside, "HANGUPS", 1, dos_error::kAccessDenied, true,
             kSystemCodes.permissionDenied});
  files.Add({FaultOperation::OpenInPlace, "HANGUPS.MSG", 1, dos_error::kAccessDenied, false,
             kSystemCodes.permissionDenied});

  const std::optional<ProcessExit> exit = RunWriter();

  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, 1);
  EXPECT_EQ(Ans(), kOldAns);
  EXPECT_EQ(Msg(), kOldMsg);
}

// A full disk, or one with no inode left, gives the same error number as a
// refused permission when the new file is made, but is never written in place.
TEST_F(BulletinReplacementTest, NoRoomForANewFileLeavesTheOldBulletins) {
  files.Add({FaultOperation::CreateBeside, "HANGUPS", 1, dos_error::kAccessDenied, true,
             kSystemCodes.diskFull});

  const std::optional<ProcessExit> exit = RunWriter();

  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, 1);
  EXPECT_EQ(Ans(), kOldAns);
  EXPECT_EQ(Msg(), kOldMsg);
  EXPECT_EQ(TextDirectoryNames(), (std::set<std::string>{"HANGUPS.ANS", "HANGUPS.MSG"}));
}

}  // namespace
}  // namespace lc::test
