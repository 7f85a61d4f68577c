#include "io/drive_mapped_file_system.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fakes/memory_file_system.h"

namespace lc::test {
namespace {

// Only a drive that is neither mapped nor the system's own wants a map: a
// system with drive letters finds a path on one of its drives itself.
TEST(DriveMappedFileSystemTest, NotesOnlyADriveThatIsNeitherMappedNorNative) {
  MemoryFileSystem disk;
  disk.nativeDrives = "C";
  DriveMap drives;
  ASSERT_TRUE(drives.Map('D', "dos"));
  DriveMappedFileSystem files(disk, drives);

  files.IsExistingFile("c:\\RENEGADE\\RENEGADE.DAT");
  files.IsExistingFile("D:\\RENEGADE\\LOGS\\SYSOP.LOG");
  EXPECT_EQ(files.LastUnmappedPath(), "") << "native, then mapped";
  files.IsExistingFile("X:\\OLD\\SYSOP.LOG");
  EXPECT_EQ(files.LastUnmappedPath(), "X:\\OLD\\SYSOP.LOG");
  files.IsExistingFile("C:\\RENEGADE\\MISC\\");
  EXPECT_EQ(files.LastUnmappedPath(), "X:\\OLD\\SYSOP.LOG") << "a native drive leaves it";
  EXPECT_TRUE(files.IsNativeDrive('c'));
  EXPECT_FALSE(files.IsNativeDrive('X'));
}

// On a system with drive letters a mapped drive may lead to a directory on
// the same letter (C: of an emulator kept in C:\DOSBOX\C\): the new file's
// path, the system's own already, is renamed and removed as it stands.
TEST(DriveMappedFileSystemTest, ANewFileBesideIsNeverMappedTwice) {
  MemoryFileSystem disk;
  DriveMap drives;
  ASSERT_TRUE(drives.Map('C', "C:\\DOSBOX\\C"));
  DriveMappedFileSystem files(disk, drives);
  const std::string target = "C:\\RENEGADE\\MISC\\LOGON5.ANS";
  const std::string onDisk = *drives.Resolve(target);
  const std::string bytes = "new bulletin";
  for (const bool renamed : {true, false}) {
    SCOPED_TRACE(renamed ? "renamed" : "removed");
    std::string temporary;
    std::unique_ptr<FileHandle> file;
    ASSERT_EQ(files.CreateBeside(target, temporary, file), 0);
    EXPECT_TRUE(temporary.starts_with(onDisk)) << temporary;
    ASSERT_EQ(file->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
    ASSERT_EQ(file->Close(), 0);
    EXPECT_EQ(renamed ? files.Rename(temporary, target) : files.Remove(temporary), 0);
    EXPECT_EQ(disk.Find(temporary), nullptr);
  }
  EXPECT_EQ(disk.Names(), std::vector<std::string>{onDisk});
  EXPECT_EQ(*disk.Find(onDisk), bytes);
}

}  // namespace
}  // namespace lc::test
