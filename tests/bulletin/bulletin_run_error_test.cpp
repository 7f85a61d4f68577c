#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <ostream>
#include <string>

#include "bulletin_fixture.h"
#include "platform/dos_error.h"
#include "platform/system_error.h"
#include "support/as_tried.h"
#include "support/expected_bulletin.h"

namespace lc::test {
namespace {

// More entries than one output buffer holds, so that the bulletins are
// stored while the entries are still being written, not only when closed.
std::string LargeTally() {
  std::string tally;
  for (int i = 0; i < 1000; ++i) tally += "User " + std::to_string(i) + "\r\n" + "3\r\n";
  return tally;
}

// A failure after the openings, the report line it must end the run with,
// and what the line on standard error says after the operation and the
// report's number and place: the file as named (and as tried).
struct LateFailure {
  const char* name;
  std::string tally;
  Fault fault;
  std::string report;
  std::string operation;
  std::string file;
};

constexpr const char* kAnsFileNamed = "\\BBS\\TEXT\\HANGUPS.ANS";
constexpr const char* kMsgFileNamed = "\\BBS\\TEXT\\HANGUPS.MSG";

void PrintTo(const LateFailure& failure, std::ostream* out) {
  *out << failure.name;
}

class BulletinRunErrorTest : public BulletinFixture,
                             public ::testing::WithParamInterface<LateFailure> {};

TEST_P(BulletinRunErrorTest, EndsWithTheRunTimeErrorReport) {
  const LateFailure& failure = GetParam();
  WriteTally(failure.tally);
  files.Add(failure.fault);
  const ScreenCells before = state.console.Cells();

  const std::optional<ProcessExit> exit = RunWriter();

  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, failure.fault.errorNumber);
  EXPECT_EQ(exit->standardOutputLine, failure.report);
  const std::string file = AsTried(state.platform.files, failure.file);
  const std::string_view report =
      std::string_view(failure.report).substr(0, failure.report.size() - 3);
  EXPECT_EQ(exit->diagnosis.Line(), "linecutter: " + failure.operation + " failed (" +
                                        std::string(report) + "): " + file + ": " +
                                        SystemErrorText(failure.fault.systemError) + "\n");
  EXPECT_EQ(state.console.Cells(), before);
  EXPECT_TRUE(platform.sounds.empty());
  EXPECT_EQ(files.Injected(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    AfterTheOpenings, BulletinRunErrorTest,
    ::testing::Values(
        LateFailure{"TallyUnreadable",
                    "Ann\r\n2\r\n",
                    {FaultOperation::Read, "LCUT.DAT", 1, dos_error::kGeneralFailure, false, EIO},
                    "Runtime error 162 at 0C02:08E7.\r\n",
                    "read",
                    "LCUT.DAT"},
        // A small bulletin is stored when it is closed, the .MSG first.
        LateFailure{"DiskFullStoringTheMsg",
                    "Ann\r\n2\r\n",
                    {FaultOperation::Write, "HANGUPS.MSG", 1, dos_error::kDiskFull, true, ENOSPC},
                    "Runtime error 101 at 0C02:0C4B.\r\n",
                    "write",
                    kMsgFileNamed},
        LateFailure{
            "AnsCannotBeClosed",
            "Ann\r\n2\r\n",
            {FaultOperation::Close, "HANGUPS.ANS", 1, dos_error::kGeneralFailure, false, EIO},
            "Runtime error 162 at 0C02:0C5E.\r\n",
            "close",
            kAnsFileNamed},
        LateFailure{"DiskFullWritingTheAns",
                    LargeTally(),
                    {FaultOperation::Write, "HANGUPS.ANS", 1, dos_error::kDiskFull, true, ENOSPC},
                    "Runtime error 101 at 0C02:0386.\r\n",
                    "write",
                    kAnsFileNamed},
        LateFailure{"DiskFullWritingTheMsg",
                    LargeTally(),
                    {FaultOperation::Write, "HANGUPS.MSG", 1, dos_error::kDiskFull, true, ENOSPC},
                    "Runtime error 101 at 0C02:05D1.\r\n",
                    "write",
                    kMsgFileNamed}),
    [](const ::testing::TestParamInfo<LateFailure>& info) { return info.param.name; });

// The complete new .MSG is not put in place alone: the two are replaced together.
TEST_F(BulletinRunErrorTest, TheOldMsgStaysWhenOnlyTheAnsFailsToClose) {
  scratch.WriteFile(kMsgFile, "the old .MSG\r\n");
  WriteTally("Ann\r\n2\r\n");
  files.Add({FaultOperation::Close, "HANGUPS.ANS", 1, dos_error::kGeneralFailure});

  const std::optional<ProcessExit> exit = RunWriter();

  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(Msg(), "the old .MSG\r\n");
  EXPECT_FALSE(scratch.Exists(kAnsFile));
}

TEST_F(BulletinRunErrorTest, ADiskFullWhileWritingLeavesTheOldBulletins) {
  scratch.WriteFile(kAnsFile, "the old .ANS\r\n");
  scratch.WriteFile(kMsgFile, "the old .MSG\r\n");
  WriteTally(LargeTally());
  files.Add({FaultOperation::Write, "HANGUPS.ANS", 1, dos_error::kDiskFull, true});

  ASSERT_TRUE(RunWriter().has_value());

  EXPECT_EQ(Ans(), "the old .ANS\r\n");
  EXPECT_EQ(Msg(), "the old .MSG\r\n");
}

}  // namespace
}  // namespace lc::test
