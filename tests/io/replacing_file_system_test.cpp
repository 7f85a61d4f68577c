// Replacing a file whole, over files in memory: the old file stays until
// Commit, a file left uncommitted is removed, and every step's failure
// leaves the old file as it was.

#include "io/replacing_file_system.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes/memory_file_system.h"
#include "io/drive_map.h"
#include "io/drive_mapped_file_system.h"
#include "io/process_exit.h"
#include "io/run_error_stop.h"
#include "io/text_file.h"
#include "platform/dos_error.h"
#include "support/faulty_file_system.h"
#include "support/system_codes.h"

namespace lc::test {
namespace {

class ReplacingFileSystemTest : public ::testing::Test {
 protected:
  ReplacingFileSystemTest() { memory.Put("BULLETIN.ANS", "old"); }

  // Writes `bytes` to a new file for `target` through `files` and closes it: 0 or the first error.
  static int WriteWhole(FileSystem& files, std::string_view target, std::string_view bytes) {
    std::unique_ptr<FileHandle> file;
    if (const int error = files.Create(target, file); error != 0) return error;
    const int written =
        file->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    const int closed = file->Close();
    return written != 0 ? written : closed;
  }

  MemoryFileSystem memory;
  FaultyFileSystem faulty{memory};
};

TEST_F(ReplacingFileSystemTest, TheOldFileStaysUntilCommit) {
  ReplacingFileSystem files(memory);
  ASSERT_EQ(WriteWhole(files, "BULLETIN.ANS", "new"), 0);
  EXPECT_EQ(*memory.Find("BULLETIN.ANS"), "old");
  EXPECT_EQ(memory.Names().size(), 2u) << "the new file beside it";
  ASSERT_EQ(files.Commit("BULLETIN.ANS"), 0);
  EXPECT_EQ(*memory.Find("BULLETIN.ANS"), "new");
  EXPECT_EQ(memory.Names(), (std::vector<std::string>{"BULLETIN.ANS"}));
}

TEST_F(ReplacingFileSystemTest, ANewTargetAppearsOnlyAtCommit) {
  ReplacingFileSystem files(memory);
  ASSERT_EQ(WriteWhole(files, "LCUT.CFG", "settings"), 0);
  EXPECT_EQ(memory.Find("LCUT.CFG"), nullptr);
  ASSERT_EQ(files.Commit("LCUT.CFG"), 0);
  EXPECT_EQ(*memory.Find("LCUT.CFG"), "settings");
}

TEST_F(ReplacingFileSystemTest, AFileNeverCommittedIsRemoved) {
  {
    ReplacingFileSystem files(memory);
    ASSERT_EQ(WriteWhole(files, "BULLETIN.ANS", "new"), 0);
    ASSERT_EQ(WriteWhole(files, "BULLETIN.MSG", "new"), 0);
    ASSERT_EQ(files.Commit("BULLETIN.ANS"), 0);
  }
  EXPECT_EQ(memory.Names(), (std::vector<std::string>{"BULLETIN.ANS"}));
}

TEST_F(ReplacingFileSystemTest, SomethingOtherThanAFileIsRefusedWith5) {
  memory.PutOther("LCUT.CFG");
  ReplacingFileSystem files(memory);
  std::unique_ptr<FileHandle> file;
  EXPECT_EQ(files.Create("LCUT.CFG", file), dos_error::kAccessDenied);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(memory.Names(), (std::vector<std::string>{"BULLETIN.ANS"}));
}

// Where the directory refuses new files for want of permission, an existing
// file is written in place, emptied only when the first bytes are written; a
// missing one is not created at all.
TEST_F(ReplacingFileSystemTest, WithoutANewFileAnExistingTargetIsWrittenInPlace) {
  faulty.Add({FaultOperation::CreateBeside, "", 1, dos_error::kAccessDenied, true,
              kSystemCodes.permissionDenied});
  ReplacingFileSystem files(faulty);
  std::unique_ptr<FileHandle> file;
  ASSERT_EQ(files.Create("BULLETIN.ANS", file), 0);
  EXPECT_EQ(*memory.Find("BULLETIN.ANS"), "old") << "not emptied before the first write";
  const std::string bytes = "new";
  ASSERT_EQ(file->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
  ASSERT_EQ(file->Close(), 0);
  EXPECT_EQ(*memory.Find("BULLETIN.ANS"), "new");
  EXPECT_EQ(files.Commit("BULLETIN.ANS"), 0);
  EXPECT_EQ(WriteWhole(files, "BULLETIN.MSG", "new"), dos_error::kAccessDenied);
  EXPECT_EQ(memory.Names(), (std::vector<std::string>{"BULLETIN.ANS"}));
}

struct RefusedCreate {
  const char* name;
  int errorNumber;
  int systemError;
  bool inPlace;
};

void PrintTo(const RefusedCreate& refused, std::ostream* out) {
  *out << refused.name;
}

class RefusedCreateTest : public ReplacingFileSystemTest,
                          public ::testing::WithParamInterface<RefusedCreate> {};

// Only the system's refusal of permission leads to writing in place; a full
// disk, a disk with no inode left or a write-protected one share its error
// number 5 (or have their own) and leave the old file alone.
TEST_P(RefusedCreateTest, WritesInPlaceOnlyWhenPermissionIsRefused) {
  const RefusedCreate& refused = GetParam();
  faulty.Add({FaultOperation::CreateBeside, "", 1, refused.errorNumber, true, refused.systemError});
  ReplacingFileSystem files(faulty);
  EXPECT_EQ(WriteWhole(files, "BULLETIN.ANS", "new"), refused.inPlace ? 0 : refused.errorNumber);
  EXPECT_EQ(*memory.Find("BULLETIN.ANS"), refused.inPlace ? "new" : "old");
  EXPECT_EQ(memory.Names(), (std::vector<std::string>{"BULLETIN.ANS"}));
}

INSTANTIATE_TEST_SUITE_P(
    EachCause, RefusedCreateTest,
    ::testing::Values(
        RefusedCreate{"PermissionDenied", dos_error::kAccessDenied, kSystemCodes.permissionDenied,
                      true},
        RefusedCreate{"NotPermitted", dos_error::kAccessDenied, kSystemCodes.notPermitted, true},
        RefusedCreate{"NoRoomOrInodes", dos_error::kAccessDenied, kSystemCodes.diskFull, false},
        RefusedCreate{"WriteProtected", dos_error::kWriteProtected, kSystemCodes.writeProtected,
                      false},
        RefusedCreate{"TheProgramsOwnRefusal", dos_error::kAccessDenied, 0, false}),
    [](const ::testing::TestParamInfo<RefusedCreate>& info) { return info.param.name; });

struct StepFailure {
  const char* name;
  Fault fault;
  bool failsAtCommit;  // else at the writing or closing
};

void PrintTo(const StepFailure& failure, std::ostream* out) {
  *out << failure.name;
}

class ReplacingStepTest : public ReplacingFileSystemTest,
                          public ::testing::WithParamInterface<StepFailure> {};

TEST_P(ReplacingStepTest, LeavesTheOldFileAndNoNewOne) {
  const StepFailure& step = GetParam();
  faulty.Add(step.fault);
  {
    ReplacingFileSystem files(faulty);
    const int written = WriteWhole(files, "BULLETIN.ANS", "new");
    const int committed = written == 0 ? files.Commit("BULLETIN.ANS") : 0;
    EXPECT_EQ(step.failsAtCommit ? committed : written, step.fault.errorNumber);
    EXPECT_EQ(*memory.Find("BULLETIN.ANS"), "old");
  }
  EXPECT_EQ(faulty.Injected(), 1);
  EXPECT_EQ(memory.Names(), (std::vector<std::string>{"BULLETIN.ANS"}));
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, ReplacingStepTest,
    ::testing::Values(
        StepFailure{"CreateBeside",
                    {FaultOperation::CreateBeside, "BULLETIN", 1, dos_error::kTooManyOpenFiles},
                    false},
        StepFailure{"Write", {FaultOperation::Write, "BULLETIN", 1, dos_error::kDiskFull}, false},
        StepFailure{
            "Sync", {FaultOperation::Sync, "BULLETIN", 1, dos_error::kGeneralFailure}, false},
        StepFailure{
            "Close", {FaultOperation::Close, "BULLETIN", 1, dos_error::kGeneralFailure}, false},
        StepFailure{
            "Rename", {FaultOperation::Rename, "BULLETIN", 1, dos_error::kAccessDenied}, true}),
    [](const ::testing::TestParamInfo<StepFailure>& info) { return info.param.name; });

// Through the drive map, as the phases reach the files: the new file, its
// rename and the check of the target all land in the drive's directory.
TEST_F(ReplacingFileSystemTest, ReplacesAFileOnAMappedDrive) {
  DriveMap drives;
  ASSERT_TRUE(drives.Map('C', "/srv/c"));
  // Files in memory are named as the map hands the path on.
  const std::string onDisk = drives.Resolve("C:\\TEXT\\LOGON5.ANS").value();
  memory.Put(onDisk, "old");
  DriveMappedFileSystem mapped(memory, drives);
  ReplacingFileSystem files(mapped);
  EXPECT_EQ(mapped.KindOf("C:\\TEXT\\LOGON5.ANS"), PathKind::RegularFile);
  ASSERT_EQ(WriteWhole(files, "C:\\TEXT\\LOGON5.ANS", "new"), 0);
  EXPECT_EQ(*memory.Find(onDisk), "old");
  ASSERT_EQ(files.Commit("C:\\TEXT\\LOGON5.ANS"), 0);
  EXPECT_EQ(*memory.Find(onDisk), "new");
  EXPECT_EQ(memory.Names(), (std::vector<std::string>{onDisk, "BULLETIN.ANS"}));
}

// The form the phases use: a failed rename ends the run as a guarded
// operation does, and the unwinding removes the new file.
TEST_F(ReplacingFileSystemTest, AGuardedCommitEndsTheRunWithTheRenamesError) {
  faulty.Add({FaultOperation::Rename, "BULLETIN.ANS", 1, dos_error::kAccessDenied});
  IoState io;
  std::optional<ProcessExit> exit;
  try {
    ReplacingFileSystem files(faulty);
    TextFile file(files, io);
    file.Create("BULLETIN.ANS", Unguarded);
    file.WriteLine("new", Unguarded);
    file.Close(Unguarded);
    ASSERT_EQ(io.pendingIoError, 0);
    files.Commit("BULLETIN.ANS", io, Guarded(FaultPlace::BulletinReplaceAns));
  } catch (const ProcessExit& stop) {
    exit = stop;
  }
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, dos_error::kAccessDenied);
  EXPECT_EQ(*memory.Find("BULLETIN.ANS"), "old");
  EXPECT_EQ(memory.Names(), (std::vector<std::string>{"BULLETIN.ANS"}));
}

// Files replaced together are one unit: both new, or both as they were.
class CommitTogetherTest : public ReplacingFileSystemTest {
 protected:
  CommitTogetherTest() { memory.Put("BULLETIN.MSG", "old msg"); }

  static void WriteBoth(ReplacingFileSystem& files) {
    EXPECT_EQ(WriteWhole(files, "BULLETIN.ANS", "new ans"), 0);
    EXPECT_EQ(WriteWhole(files, "BULLETIN.MSG", "new msg"), 0);
  }
  static int WriteBothAndCommit(ReplacingFileSystem& files, std::size_t& failedAt) {
    WriteBoth(files);
    ReplacingFileSystem::CommitFailure failure;
    const int error = files.CommitTogether({"BULLETIN.ANS", "BULLETIN.MSG"}, failure);
    failedAt = failure.index;
    return error;
  }
};

TEST_F(CommitTogetherTest, PutsBothInPlaceAndKeepsNothingElse) {
  ReplacingFileSystem files(faulty);
  std::size_t failedAt = 9;
  ASSERT_EQ(WriteBothAndCommit(files, failedAt), 0);
  EXPECT_EQ(*memory.Find("BULLETIN.ANS"), "new ans");
  EXPECT_EQ(*memory.Find("BULLETIN.MSG"), "new msg");
  EXPECT_EQ(memory.Names(), (std::vector<std::string>{"BULLETIN.ANS", "BULLETIN.MSG"}));
}

struct UnitFailure {
  const char* name;
  Fault fault;
  std::size_t failedAt;
};

void PrintTo(const UnitFailure& failure, std::ostream* out) {
  *out << failure.name;
}

class UnitFailureTest : public CommitTogetherTest,
                        public ::testing::WithParamInterface<UnitFailure> {};

TEST_P(UnitFailureTest, LeavesBothOldFilesAndNoOtherFile) {
  const UnitFailure& failure = GetParam();
  faulty.Add(failure.fault);
  {
    ReplacingFileSystem files(faulty);
    std::size_t failedAt = 9;
    EXPECT_EQ(WriteBothAndCommit(files, failedAt), failure.fault.errorNumber);
    EXPECT_EQ(failedAt, failure.failedAt);
    EXPECT_EQ(*memory.Find("BULLETIN.ANS"), "old");
    EXPECT_EQ(*memory.Find("BULLETIN.MSG"), "old msg");
  }
  EXPECT_EQ(faulty.Injected(), 1);
  EXPECT_EQ(memory.Names(), (std::vector<std::string>{"BULLETIN.ANS", "BULLETIN.MSG"}));
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, UnitFailureTest,
    ::testing::Values(
        UnitFailure{"SettingAsideTheFirst",
                    {FaultOperation::SetAside, "BULLETIN.ANS", 1, dos_error::kAccessDenied},
                    0},
        UnitFailure{"SettingAsideTheSecond",
                    {FaultOperation::SetAside, "BULLETIN.MSG", 1, dos_error::kAccessDenied},
                    1},
        UnitFailure{"RenamingTheFirst",
                    {FaultOperation::Rename, "BULLETIN.ANS", 1, dos_error::kGeneralFailure},
                    0},
        // The first is in place already: it gets its old file back.
        UnitFailure{"RenamingTheSecond",
                    {FaultOperation::Rename, "BULLETIN.MSG", 1, dos_error::kAccessDenied},
                    1}),
    [](const ::testing::TestParamInfo<UnitFailure>& info) { return info.param.name; });

// A first run has no old file: the one put in place before the second
// rename failed is taken away again.
TEST_F(CommitTogetherTest, AFailedSecondRenameTakesAwayAFirstFileThatWasNotThere) {
  ASSERT_EQ(memory.Remove("BULLETIN.ANS"), 0);
  faulty.Add({FaultOperation::Rename, "BULLETIN.MSG", 1, dos_error::kAccessDenied});
  {
    ReplacingFileSystem files(faulty);
    std::size_t failedAt = 9;
    EXPECT_EQ(WriteBothAndCommit(files, failedAt), dos_error::kAccessDenied);
    EXPECT_EQ(failedAt, 1u);
  }
  EXPECT_EQ(memory.Names(), (std::vector<std::string>{"BULLETIN.MSG"}));
  EXPECT_EQ(*memory.Find("BULLETIN.MSG"), "old msg");
}

// When the first old file cannot be put back after the second rename failed,
// it is kept under the name it was set aside under, never removed.
TEST_F(CommitTogetherTest, AnOldFileThatCannotBePutBackIsKeptAside) {
  faulty.Add({FaultOperation::Rename, "BULLETIN.MSG", 1, dos_error::kAccessDenied});
  faulty.Add({FaultOperation::Rename, "BULLETIN.ANS", 2, dos_error::kGeneralFailure});
  {
    ReplacingFileSystem files(faulty);
    std::size_t failedAt = 9;
    EXPECT_EQ(WriteBothAndCommit(files, failedAt), dos_error::kAccessDenied);
  }
  ASSERT_EQ(faulty.Injected(), 2);
  EXPECT_EQ(*memory.Find("BULLETIN.ANS"), "new ans");
  EXPECT_EQ(*memory.Find("BULLETIN.MSG"), "old msg");
  int oldCopies = 0;
  for (const std::string& name : memory.Names()) oldCopies += *memory.Find(name) == "old";
  EXPECT_EQ(oldCopies, 1) << "the old BULLETIN.ANS is gone";
}

// The form the phases use: the failing step's check ends the run.
TEST_F(CommitTogetherTest, AGuardedFailureEndsTheRunAtTheFailingStepsPlace) {
  faulty.Add({FaultOperation::Rename, "BULLETIN.MSG", 1, dos_error::kGeneralFailure});
  IoState io;
  std::optional<ProcessExit> exit;
  try {
    ReplacingFileSystem files(faulty);
    WriteBoth(files);
    files.CommitTogether({{"BULLETIN.ANS", Guarded(FaultPlace::BulletinReplaceAns)},
                          {"BULLETIN.MSG", Guarded(FaultPlace::BulletinReplaceMsg)}},
                         io);
  } catch (const ProcessExit& stop) {
    exit = stop;
  }
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, dos_error::kGeneralFailure);
  EXPECT_EQ(exit->standardOutputLine,
            RunErrorLine(dos_error::kGeneralFailure, FaultPlace::BulletinReplaceMsg));
  EXPECT_EQ(*memory.Find("BULLETIN.ANS"), "old");
  EXPECT_EQ(*memory.Find("BULLETIN.MSG"), "old msg");
}

}  // namespace
}  // namespace lc::test
