/*
 * Exercises WinFileSystem against real files in a scratch directory: how paths resolve, which DOS
 * error numbers failed calls return, and how a file is replaced through a new file beside it. The
 * fixture builds a small tree and a file system whose current directory is Bbs; tests act through
 * that object and then look at the disk by way of the scratch directory or the Win32 API.
 * Replacement runs in a fixed order: CreateBeside, write, close, Rename. Two tests add a
 * TemporaryFiles, shared with a second file system, whose RemoveAll undoes what was left
 * unfinished.
 */
#include "platform/win_file_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

#include "io/io_state.h"
#include "io/text_file.h"
#include "platform/dos_error.h"
#include "platform/temporary_files.h"
#include "platform/win_file_handle.h"
#include "support/file_handle_checks.h"
#include "support/scratch_directory.h"

namespace lc::test {
namespace {

// Passes on the error number of Write, 0 for success.
int WriteText(FileHandle& file, std::string_view text) {
  return file.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The tree every test starts from: Bbs\Logs\SysOp.log, Bbs\LCUT.CFG\ (a
// directory) and Bbs\readme.
class WinFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch.WriteFile("Bbs/Logs/SysOp.log", "log\r\n");
    scratch.WriteFile("Bbs/readme", "text");
    scratch.MakeDirectory("Bbs/LCUT.CFG");
  }

  std::string Root() const { return scratch.Root().string(); }
  // Gives the wide form of a scratch path for direct Win32 calls, which go round the file system
  // under test.
  std::wstring Wide(std::string_view relative) const {
    return std::filesystem::path(scratch.PathOf(relative)).wstring();
  }

  // Must stay declared before `files`: members are initialised in order of declaration, and the
  // initialiser of `files` calls Root(), which reads `scratch`.
  ScratchDirectory scratch;
  // The first argument is where relative paths start, the second where paths with a leading
  // separator start: "Logs/SysOp.log" lands under Bbs, "/bbs/x" directly under the root.
  WinFileSystem files{Root() + "\\Bbs", Root()};
};

// Resolving changes text only as far as needed: slashes become backslashes, while letter case and
// a trailing separator are kept. A path with a drive or a share gets no prefix.
TEST_F(WinFileSystemTest, ResolvesRelativeAndRootedPathsAndLeavesDrivesAlone) {
  const std::pair<const char*, std::string> cases[] = {
      {"Logs/SysOp.log", Root() + "\\Bbs\\Logs\\SysOp.log"},
      {"LOGS\\SYSOP.LOG", Root() + "\\Bbs\\LOGS\\SYSOP.LOG"},
      {"\\BBS\\LOGS\\", Root() + "\\BBS\\LOGS\\"},
      {"/bbs/x", Root() + "\\bbs\\x"},
      {"D:\\BBS\\LOGS\\", "D:\\BBS\\LOGS\\"},
      {"c:/bbs/logs/", "c:\\bbs\\logs\\"},
      {"\\\\server\\share\\x", "\\\\server\\share\\x"},
  };
  for (const auto& [path, resolved] : cases) {
    EXPECT_EQ(files.Resolve(path), resolved) << path;
  }
}

TEST_F(WinFileSystemTest, OpensThroughAnySpellingAndEitherSeparator) {
  // The first spelling climbs from Bbs to the root and comes down again, so it also covers "..",
  // and the last one is a full path with a drive.
  const std::string spellings[] = {"..\\bbs\\LOGS\\sysop.log", "logs/SYSOP.LOG",
                                   "\\BBS\\Logs\\SysOp.log", Root() + "\\bbs\\logs\\sysop.log"};
  for (const std::string& path : spellings) {
    // A fresh state for each spelling keeps an error of one from showing up in the next.
    IoState io;
    TextFile file(files, io);
    file.OpenRead(path, Unguarded);
    EXPECT_EQ(file.ReadLine(Unguarded), "log") << path;
    file.Close(Unguarded);
    // The calls above report no error themselves; it is collected in `io`, so one Take after the
    // close covers open, read and close.
    EXPECT_EQ(io.Take(), 0) << path;
  }
}

// Directories and the device NUL exist but count as Other, and a missing parent directory or an
// empty path counts as Missing. IsExistingFile must agree with KindOf in each case.
TEST_F(WinFileSystemTest, OnlyDiskFilesAreFiles) {
  const std::pair<const char*, PathKind> cases[] = {
      {"Logs\\SysOp.log", PathKind::RegularFile},
      {"LOGS/SYSOP.LOG", PathKind::RegularFile},
      {"Logs", PathKind::Other},
      {"LCUT.CFG", PathKind::Other},
      {"NUL", PathKind::Other},
      {"MISSING", PathKind::Missing},
      {"NODIR\\MISSING", PathKind::Missing},
      {"", PathKind::Missing},
  };
  for (const auto& [path, kind] : cases) {
    EXPECT_EQ(files.KindOf(path), kind) << path;
    EXPECT_EQ(files.IsExistingFile(path), kind == PathKind::RegularFile) << path;
  }
}

struct OpenCase {
  const char* path;
  Open how;
  int error;
};

TEST_F(WinFileSystemTest, OpenErrors) {
  // Where the path breaks decides the number: a missing last name is kFileNotFound, a missing
  // directory before it kPathNotFound, and so is a file used as a directory. Directories and NUL
  // are there but refused, whichever way they are opened.
  const OpenCase cases[] = {
      {"Logs\\SysOp.log", Open::Read, 0},
      {"logs/sysop.log", Open::ReadWrite, 0},
      {"MISSING.TXT", Open::Read, dos_error::kFileNotFound},
      {"MISSING.TXT", Open::ReadWrite, dos_error::kFileNotFound},
      {"NODIR\\MISSING.TXT", Open::Read, dos_error::kPathNotFound},
      {"NODIR\\NEW.TXT", Open::Create, dos_error::kPathNotFound},
      {"Logs\\SysOp.log\\X", Open::Read, dos_error::kPathNotFound},
      {"Logs", Open::Read, dos_error::kAccessDenied},
      {"Logs", Open::ReadWrite, dos_error::kAccessDenied},
      {"lcut.cfg", Open::Create, dos_error::kAccessDenied},
      {"NUL", Open::Read, dos_error::kAccessDenied},
      {"NUL", Open::Create, dos_error::kAccessDenied},
      {"", Open::Read, dos_error::kFileNotFound},
  };
  for (const OpenCase& test : cases) {
    EXPECT_EQ(OpenWith(files, test.how, test.path), test.error)
        << test.path << " how " << static_cast<int>(test.how);
  }
  // The refused Create on "lcut.cfg" must have left the directory in place.
  EXPECT_TRUE(std::filesystem::is_directory(scratch.PathOf("Bbs/LCUT.CFG")));
}

TEST_F(WinFileSystemTest, AFileHeldWithoutSharingIsAccessDenied) {
  // A share mode of 0 makes Windows refuse each further open with a sharing violation, which
  // callers are to see as access denied.
  const HANDLE held = ::CreateFileW(Wide("Bbs/Logs/SysOp.log").c_str(), GENERIC_READ, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(OpenWith(files, Open::Read, "LOGS\\SYSOP.LOG"), dos_error::kAccessDenied);
  EXPECT_EQ(OpenWith(files, Open::Create, "LOGS\\SYSOP.LOG"), dos_error::kAccessDenied);
  ::CloseHandle(held);
  // The same open works once the handle is closed, so the refusals came from the sharing and not
  // from the path.
  EXPECT_EQ(OpenWith(files, Open::Read, "LOGS\\SYSOP.LOG"), 0);
}

TEST_F(WinFileSystemTest, ALogTheBbsHoldsOpenForWritingIsRead) {
  // The writer lets others read. Windows also checks the other direction: the later open succeeds
  // only if its own share mode allows the writing access already granted here.
  const HANDLE writer =
      ::CreateFileW(Wide("Bbs/Logs/SysOp.log").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(OpenWith(files, Open::Read, "LOGS\\SYSOP.LOG"), 0);
  ::CloseHandle(writer);
}

TEST_F(WinFileSystemTest, CreateEmptiesAnExistingFileHiddenOrNot) {
  // Hidden is the hard case: CreateFileW with CREATE_ALWAYS fails with access denied on a hidden
  // file unless the call names that attribute too.
  ASSERT_TRUE(::SetFileAttributesW(Wide("Bbs/readme").c_str(), FILE_ATTRIBUTE_HIDDEN));
  std::unique_ptr<FileHandle> file;
  ASSERT_EQ(files.Create("README", file), 0);
  EXPECT_EQ(WriteText(*file, "new"), 0);
  EXPECT_EQ(file->Close(), 0);
  EXPECT_EQ(scratch.ReadFile("Bbs/readme"), "new");
}

TEST_F(WinFileSystemTest, AReadOnlyFileIsNotCreatedOver) {
  ASSERT_TRUE(::SetFileAttributesW(Wide("Bbs/readme").c_str(), FILE_ATTRIBUTE_READONLY));
  // This probe asks for write access directly. If it is granted, the attribute has no force here
  // and the test is skipped, after the handle is closed and the attribute cleared.
  const HANDLE probe = ::CreateFileW(Wide("Bbs/readme").c_str(), GENERIC_WRITE, 0, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    ::CloseHandle(probe);
    ::SetFileAttributesW(Wide("Bbs/readme").c_str(), FILE_ATTRIBUTE_NORMAL);
    // wine keeps the attribute in the file's permissions, which root may ignore.
    GTEST_SKIP() << "the read-only attribute is not enforced here";
  }
  std::unique_ptr<FileHandle> file;
  EXPECT_EQ(files.Create("README", file), dos_error::kAccessDenied);
  // The old text shows that the refused Create did not empty the file first.
  EXPECT_EQ(scratch.ReadFile("Bbs/readme"), "text");
  ::SetFileAttributesW(Wide("Bbs/readme").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WinFileSystemTest, HandleReadsWritesAndSizes) {
  CheckHandleRoundTrip(files, dos_error::kAccessDenied);
}

TEST_F(WinFileSystemTest, HandleReadsAtOffsetsFromSeveralThreads) {
  CheckReadAt(files);
}

TEST_F(WinFileSystemTest, ANewFileBesideTheTargetReplacesItWhole) {
  ASSERT_TRUE(::SetFileAttributesW(Wide("Bbs/readme").c_str(), FILE_ATTRIBUTE_HIDDEN));
  std::string temporary;
  std::unique_ptr<FileHandle> file;
  ASSERT_EQ(files.CreateBeside("README", temporary, file), 0);
  // Sharing the target's directory puts both names on one volume, so the later rename need not
  // copy any data.
  EXPECT_EQ(std::filesystem::path(temporary).parent_path(),
            std::filesystem::path(scratch.PathOf("Bbs")));
  EXPECT_EQ(scratch.ReadFile("Bbs/readme"), "text") << "the target is not touched";
  EXPECT_EQ(WriteText(*file, "whole"), 0);
  // Sync is reached through the concrete type; the cast relies on CreateBeside of this file system
  // handing out a WinFileHandle.
  EXPECT_EQ(static_cast<WinFileHandle&>(*file).Sync(), 0);
  EXPECT_EQ(file->Close(), 0);
  // The target's hidden attribute is already on the new file before the rename, so the replacement
  // does not turn a hidden file into a visible one.
  EXPECT_EQ(::GetFileAttributesW(std::filesystem::path(temporary).wstring().c_str()) &
                FILE_ATTRIBUTE_HIDDEN,
            static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));

  // The target exists at this point, so Rename has to replace it rather than fail.
  EXPECT_EQ(files.Rename(temporary, "README"), 0);
  EXPECT_EQ(scratch.ReadFile("Bbs/readme"), "whole");
  EXPECT_FALSE(std::filesystem::exists(temporary));
  // The first rename used up the source name, so a repeat finds no file.
  EXPECT_EQ(files.Rename(temporary, "README"), dos_error::kFileNotFound);
}

TEST_F(WinFileSystemTest, NewFilesBesideEachOtherHaveNamesOfTheirOwn) {
  std::string first;
  std::string second;
  std::unique_ptr<FileHandle> firstFile;
  std::unique_ptr<FileHandle> secondFile;
  // Both calls name the same target while neither file has been renamed, so the second must avoid
  // the name that the first has taken. The target itself is never created.
  ASSERT_EQ(files.CreateBeside("NEW.TXT", first, firstFile), 0);
  ASSERT_EQ(files.CreateBeside("NEW.TXT", second, secondFile), 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(firstFile->Close(), 0);
  EXPECT_EQ(secondFile->Close(), 0);
  EXPECT_EQ(files.Remove(first), 0);
  EXPECT_EQ(files.Remove(second), 0);
  EXPECT_EQ(files.Remove(second), dos_error::kFileNotFound);
  EXPECT_FALSE(scratch.Exists("Bbs/NEW.TXT"));
  std::string none;
  EXPECT_EQ(files.CreateBeside("NODIR\\NEW.TXT", none, firstFile), dos_error::kPathNotFound);
  // The pointer still held the closed first file before the call, so null here shows that a failed
  // CreateBeside clears it.
  EXPECT_EQ(firstFile, nullptr);
}

TEST_F(WinFileSystemTest, CanonicalPathsTellWhetherTwoPathsNameOneFile) {
  const std::string log = files.CanonicalPath("Logs\\SysOp.log");
  EXPECT_EQ(files.CanonicalPath("LOGS/SYSOP.LOG"), log);
  EXPECT_EQ(files.CanonicalPath("..\\BBS\\logs\\sysop.log"), log);
  EXPECT_NE(files.CanonicalPath("README"), log);
  // The input was spelled this way too, but the equal results above came from other spellings, so
  // the case stored on disk wins.
  EXPECT_TRUE(log.ends_with("\\Bbs\\Logs\\SysOp.log")) << log;
  const std::string fresh = files.CanonicalPath("logs\\New.Txt");
  // "SysOp.log" has 9 characters; cutting them off leaves the directory with its last separator.
  // "logs\New.Txt" thus ends in "Logs\New.Txt": the existing directory takes its case from the
  // disk, the missing name keeps its own.
  EXPECT_EQ(fresh, log.substr(0, log.size() - 9) + "New.Txt") << "kept as given";
}

// The console's close, logoff and shutdown and a crash end the run without
// unwinding it; their handlers remove the new files noted, also one the
// program still holds open.
TEST_F(WinFileSystemTest, TheNotedNewFilesAreRemovedAlsoWhileOpen) {
  // Declared before the file system that is given its address, so it is destroyed after it.
  TemporaryFiles temporaries;
  WinFileSystem noting(Root() + "\\Bbs", Root(), &temporaries);
  std::string placed;
  std::string open;
  std::unique_ptr<FileHandle> placedFile;
  std::unique_ptr<FileHandle> openFile;
  // The two files part ways here: `placed` is finished and renamed over README, `open` is still
  // being written when RemoveAll runs.
  ASSERT_EQ(noting.CreateBeside("README", placed, placedFile), 0);
  ASSERT_EQ(noting.CreateBeside("NEW.TXT", open, openFile), 0);
  EXPECT_EQ(WriteText(*placedFile, "placed"), 0);
  EXPECT_EQ(placedFile->Close(), 0);
  ASSERT_EQ(noting.Rename(placed, "README"), 0);
  EXPECT_EQ(WriteText(*openFile, "half"), 0);

  temporaries.RemoveAll();
  // Removing the file under an open handle must not make the handle's own close fail.
  EXPECT_EQ(openFile->Close(), 0);
  EXPECT_FALSE(std::filesystem::exists(open));
  EXPECT_EQ(scratch.ReadFile("Bbs/readme"), "placed") << "a file renamed into place stays";
}

TEST_F(WinFileSystemTest, IdentityOfTellsOneFileFromAnother) {
  const std::optional<FileIdentity> log = files.IdentityOf("Logs\\SysOp.log");
  ASSERT_TRUE(log.has_value());
  // Both sides are optionals, so this also requires the second spelling to have an identity.
  EXPECT_EQ(files.IdentityOf("..\\BBS\\logs\\sysop.log"), log);
  EXPECT_NE(files.IdentityOf("README"), log);
  EXPECT_EQ(files.IdentityOf("NONE.TXT"), std::nullopt);
}

TEST_F(WinFileSystemTest, OpenInPlaceEmptiesOnlyAtTheFirstWrite) {
  std::unique_ptr<FileHandle> file;
  ASSERT_EQ(files.OpenInPlace("README", file), 0);
  // Opening alone leaves the old text, so a run that ends before its first write loses nothing.
  EXPECT_EQ(scratch.ReadFile("Bbs/readme"), "text");
  EXPECT_EQ(WriteText(*file, "new"), 0);
  EXPECT_EQ(file->Close(), 0);
  // "new" is one byte shorter than "text"; without the emptying the file would read "newt".
  EXPECT_EQ(scratch.ReadFile("Bbs/readme"), "new");
  EXPECT_EQ(files.OpenInPlace("NONE.TXT", file), dos_error::kFileNotFound);
  EXPECT_EQ(files.OpenInPlace("LCUT.CFG", file), dos_error::kAccessDenied);
}

// An old file set aside is put back by a rename, or, noted, by the handlers
// of an end that does not unwind.
TEST_F(WinFileSystemTest, AFileSetAsideIsPutBack) {
  TemporaryFiles temporaries;
  WinFileSystem noting(Root() + "\\Bbs", Root(), &temporaries);
  std::string aside;
  ASSERT_EQ(noting.SetAside("README", aside), 0);
  // After SetAside the old text can still be read under the file's own name; `aside` is a further
  // name, which is gone by the end of the test.
  EXPECT_EQ(scratch.ReadFile("Bbs/readme"), "text");
  std::string placed;
  std::unique_ptr<FileHandle> placedFile;
  ASSERT_EQ(noting.CreateBeside("README", placed, placedFile), 0);
  EXPECT_EQ(WriteText(*placedFile, "placed"), 0);
  EXPECT_EQ(placedFile->Close(), 0);
  ASSERT_EQ(noting.Rename(placed, "README"), 0);
  // Starts out filled, so that the empty string below proves SetAside cleared it. A target that
  // does not exist is no error: there is nothing to set aside.
  std::string none = "stale";
  ASSERT_EQ(noting.SetAside("NEW.TXT", none), 0);
  EXPECT_EQ(none, "");

  // README holds "placed" at this point. RemoveAll has to bring back the old text over it, which
  // leaves neither the set-aside name nor the new file's name behind.
  temporaries.RemoveAll();
  EXPECT_EQ(scratch.ReadFile("Bbs/readme"), "text");
  EXPECT_FALSE(std::filesystem::exists(aside));
  EXPECT_FALSE(std::filesystem::exists(placed));
}

TEST_F(WinFileSystemTest, TheDrivesThatAreThereAreNative) {
  const char own = Root()[0];
  EXPECT_TRUE(files.IsNativeDrive(own)) << "the scratch directory's drive";
  // Setting bit 0x20 turns an ASCII capital into its small letter, as 'C' (0x43) into 'c' (0x63),
  // and leaves a small letter as it is.
  EXPECT_TRUE(files.IsNativeDrive(static_cast<char>(own | 0x20))) << "either case";
  EXPECT_FALSE(files.IsNativeDrive('1'));
  // Looks for the first letter without a drive and checks that one alone; if all 26 are in use,
  // nothing is expected.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    // GetDriveTypeW takes a root path with its trailing backslash, such as "Q:\", not a bare
    // letter.
    const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
    if (::GetDriveTypeW(root) == DRIVE_NO_ROOT_DIR) {
      EXPECT_FALSE(files.IsNativeDrive(letter)) << letter << ": is not there";
      break;
    }
  }
}

}  // namespace
}  // namespace lc::test
