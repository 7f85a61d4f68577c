/*
 * Checks reading one fixed-size record from the start of a file, with errors left in an IoState
 * for the test to take afterwards. Most tests use real files in a scratch directory; pending
 * errors and failing reads or closes are staged over files in memory. Throughout, the record comes
 * out at the size asked for, with zeros wherever no byte was read.
 */
#include "io/record_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/memory_file_system.h"
#include "platform/dos_error.h"
#include "support/faulty_file_system.h"
#include "support/native_file_system.h"
#include "support/scratch_directory.h"

namespace lc::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kRecordSize = 7031;

// The values run 1, 8, 15 and so on, and repeat only after 256 bytes, so a byte read into the
// wrong place nearly always shows.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 1);
  return bytes;
}

Bytes AsBytes(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// Members are built in the order they are declared: disk needs the scratch directory's root, and
// file is given disk and io.
class RecordFileTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
  test::NativeFileSystem disk{scratch.Root().string(), scratch.Root().string()};
  IoState io;
  RecordFile file{disk, io};
  Bytes record;
};

// The file is 100 bytes longer than the record, so the size must be the whole file's while the
// record stops at kRecordSize. The lower-case DOS path must also find the upper-case file.
TEST_F(RecordFileTest, ReadsTheFirstRecord) {
  const std::string bytes = Pattern(kRecordSize + 100);
  scratch.WriteFile("BBS/RENEGADE.DAT", bytes);
  file.OpenRead("\\bbs\\renegade.dat");
  EXPECT_EQ(file.SizeInBytes(), kRecordSize + 100);
  file.ReadRecord(kRecordSize, record);
  file.Close();
  EXPECT_EQ(io.Take(), 0);
  EXPECT_EQ(record, AsBytes(bytes.substr(0, kRecordSize)));
}

TEST_F(RecordFileTest, RecordSizeMatters) {
  const struct {
    std::size_t fileSize;
    int error;
  } cases[] = {{kRecordSize, 0},
               {kRecordSize - 1, dos_error::kShortRecordRead},
               {0, dos_error::kShortRecordRead}};
  // The full record comes first on purpose. All cases share one buffer, so its last byte, 59 (7030
  // * 7 + 1 modulo 256), would still be there in the next case if it were not set to 0.
  for (const auto& test : cases) {
    const std::string bytes = Pattern(test.fileSize);
    scratch.WriteFile("RENEGADE.DAT", bytes);
    file.OpenRead("RENEGADE.DAT");
    file.ReadRecord(kRecordSize, record);
    file.Close();
    EXPECT_EQ(io.Take(), test.error) << test.fileSize;
    Bytes expected = AsBytes(bytes);
    expected.resize(kRecordSize, 0);
    EXPECT_EQ(record, expected) << "bytes not read are 0";
  }
}

TEST_F(RecordFileTest, MissingFileAndPath) {
  file.OpenRead("RENEGADE.DAT");
  EXPECT_EQ(io.Take(), dos_error::kFileNotFound);
  EXPECT_EQ(file.SizeInBytes(), 0u);
  file.OpenRead("C:\\RG\\RENEGADE.DAT");
  EXPECT_EQ(io.Take(), dos_error::kPathNotFound);
}

TEST_F(RecordFileTest, OperationsOnAFileNotOpen) {
  file.ReadRecord(4, record);
  EXPECT_EQ(io.Take(), dos_error::kFileNotOpen);
  EXPECT_EQ(record, Bytes(4, 0));
  file.Close();
  EXPECT_EQ(io.Take(), dos_error::kFileNotOpen);
}

TEST_F(RecordFileTest, PathIsCutTo79Characters) {
  // 68 characters of directory leave 11 of "RENEGADE.DAT": "RENEGADE.DA".
  const std::string directory = std::string(67, 'D') + "\\";
  // Only the cut name exists on disk, so opening without an error proves the cut.
  scratch.WriteFile(std::string(67, 'D') + "/RENEGADE.DA", Pattern(kRecordSize));
  file.OpenRead(directory + "RENEGADE.DAT");
  file.ReadRecord(kRecordSize, record);
  file.Close();
  EXPECT_EQ(io.Take(), 0);
}

TEST(RecordFilePendingTest, CarriedOutWhateverIsPending) {
  MemoryFileSystem files;
  files.Put("RENEGADE.DAT", Pattern(kRecordSize));
  IoState io;
  RecordFile file(files, io);
  Bytes record;
  // An error from earlier work must not keep the open, the read or the close from being done.
  io.Fail(162);
  file.OpenRead("RENEGADE.DAT");
  file.ReadRecord(kRecordSize, record);
  file.Close();
  EXPECT_EQ(record, AsBytes(Pattern(kRecordSize)));
  EXPECT_EQ(io.Take(), 162) << "success never clears it";

  io.Fail(162);
  file.OpenRead("MISSING.DAT");
  EXPECT_EQ(io.Take(), dos_error::kFileNotFound) << "a failure of its own sets it";
}

TEST(RecordFileFaultTest, ReadAndCloseFailuresAreRecorded) {
  MemoryFileSystem memory(1000);  // short reads: the record takes several
  memory.Put("RENEGADE.DAT", Pattern(kRecordSize));
  FaultyFileSystem files(memory);
  // Reads return at most 1000 bytes and the third one fails, so the first 2000 bytes of the record
  // are kept and the rest are 0.
  files.Add({FaultOperation::Read, "RENEGADE", 3, dos_error::kGeneralFailure});
  files.Add({FaultOperation::Close, "RENEGADE", 1, dos_error::kDriveNotReady});
  IoState io;
  RecordFile file(files, io);
  Bytes record;
  file.OpenRead("RENEGADE.DAT");
  file.ReadRecord(kRecordSize, record);
  EXPECT_EQ(io.Take(), dos_error::kGeneralFailure);
  Bytes expected = AsBytes(Pattern(2000));
  expected.resize(kRecordSize, 0);
  EXPECT_EQ(record, expected);
  // The failed read left the file open: this close reaches the file and reports its own error, not
  // kFileNotOpen.
  file.Close();
  EXPECT_EQ(io.Take(), dos_error::kDriveNotReady);
  file.Close();
  EXPECT_EQ(io.Take(), dos_error::kFileNotOpen) << "the failed close closed it";
}

}  // namespace
}  // namespace lc::test
