/*
 * Runs PosixFileSystem against a real tree on disk: DOS spellings turned into the names found
 * there, files told from directories and devices, opens and the error numbers they give, and the
 * system code kept with a failure. Each test gets a fresh tree and a file system object whose
 * current directory is Bbs and whose root is the scratch directory, so \BBS and ..\BBS both lead
 * back to Bbs. Tests through TextFile and RecordFile read their outcome from an IoState, by Take.
 * Those that need another user or a mount skip themselves where they cannot have it.
 */
#include "platform/posix_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "io/io_state.h"
#include "io/record_file.h"
#include "io/text_file.h"
#include "platform/dos_error.h"
#include "platform/system_error.h"
#include "support/file_handle_checks.h"
#include "support/scratch_directory.h"
#include "support/tmpfs_mount.h"

namespace lc::test {
namespace {

namespace fs = std::filesystem;

// The tree every test starts from:
//   Bbs/Logs/SysOp.log, Bbs/readme, Bbs/README, Bbs/ReadMe, Bbs/LCUT.CFG/ (a
//   directory), Bbs/fifo (a FIFO), Bbs/null (a link to /dev/null),
//   Bbs/config (a link to Bbs/Logs/SysOp.log), Bbs/logdir (a link to
//   Bbs/Logs), Bbs/dangling (a link to nothing).
class PosixFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch.WriteFile("Bbs/Logs/SysOp.log", "log\r\n");
    scratch.WriteFile("Bbs/readme", "lower");
    // These three names differ only in case, so the tree needs a disk that tells case apart; on
    // another they would be one file.
    scratch.WriteFile("Bbs/README", "upper");
    scratch.WriteFile("Bbs/ReadMe", "mixed");
    scratch.MakeDirectory("Bbs/LCUT.CFG");
    ASSERT_EQ(::mkfifo(scratch.PathOf("Bbs/fifo").c_str(), 0644), 0);
    fs::create_symlink("/dev/null", scratch.PathOf("Bbs/null"));
    // A relative link target counts from the directory that holds the link, here Bbs, not from the
    // process's current directory.
    fs::create_symlink("Logs/SysOp.log", scratch.PathOf("Bbs/config"));
    fs::create_symlink("Logs", scratch.PathOf("Bbs/logdir"));
    fs::create_symlink("nothing", scratch.PathOf("Bbs/dangling"));
  }

  std::string Root() const { return scratch.Root().string(); }

  ScratchDirectory scratch;
  // Must stay declared after scratch: members are initialised in order of declaration, and Root()
  // reads scratch.
  PosixFileSystem files{Root() + "/Bbs", Root()};
};

struct ResolveCase {
  const char* path;
  const char* resolved;  // below the scratch root
};

TEST_F(PosixFileSystemTest, ResolvesSeparatorsAndCase) {
  // Resolve settles separators and case but does not tidy the path: ".." and a closing separator
  // stay, while doubled separators become one. A part that matches nothing is kept as typed, so
  // NODIR\X.TXT gives /Bbs/NODIR/X.TXT.
  const ResolveCase cases[] = {
      {"Logs/SysOp.log", "/Bbs/Logs/SysOp.log"},
      {"LOGS\\SYSOP.LOG", "/Bbs/Logs/SysOp.log"},
      {"logs/sysop.LOG", "/Bbs/Logs/SysOp.log"},
      {"Logs\\\\SYSOP.LOG", "/Bbs/Logs/SysOp.log"},
      {"\\BBS\\LOGS\\SYSOP.LOG", "/Bbs/Logs/SysOp.log"},
      {"/bbs/logs/sysop.log", "/Bbs/Logs/SysOp.log"},
      {"..\\BBS\\LOGS\\", "/Bbs/../Bbs/Logs/"},
      {"LOGS\\NEW.TXT", "/Bbs/Logs/NEW.TXT"},
      {"NODIR\\X.TXT", "/Bbs/NODIR/X.TXT"},
      {"README", "/Bbs/README"},
      {"ReadMe", "/Bbs/ReadMe"},
      {"readMe", "/Bbs/README"},  // three match; the first in byte order
      {"LOGDIR\\SYSOP.LOG", "/Bbs/logdir/SysOp.log"},
  };
  for (const ResolveCase& test : cases) {
    EXPECT_EQ(files.Resolve(test.path), Root() + test.resolved) << test.path;
  }
}

// All upper case and all lower case are tried before the listing, which is
// read once and kept: a name made by another since it was read is found in
// those two spellings only, one the program creates in any.
TEST_F(PosixFileSystemTest, TriesUpperAndLowerCaseBeforeTheListingItKeeps) {
  // SysOp.log is neither all upper nor all lower case, so only the listing can find it. The three
  // files written next come too late for that listing.
  ASSERT_EQ(files.Resolve("logs/SYSOP.LOG"), Root() + "/Bbs/Logs/SysOp.log");  // lists Logs
  scratch.WriteFile("Bbs/Logs/sysop1.log", "");
  scratch.WriteFile("Bbs/Logs/SYSOP2.LOG", "");
  scratch.WriteFile("Bbs/Logs/SysOp3.Log", "");
  EXPECT_EQ(files.Resolve("LOGS/SYSOP1.LOG"), Root() + "/Bbs/Logs/sysop1.log");
  EXPECT_EQ(files.Resolve("Logs/SysOp2.log"), Root() + "/Bbs/Logs/SYSOP2.LOG");
  // SysOp3.Log is on disk, but the kept listing lacks it and neither tried spelling fits, so the
  // path comes back as typed, as for a file not there yet.
  EXPECT_EQ(files.Resolve("LOGS/SYSOP3.LOG"), Root() + "/Bbs/Logs/SYSOP3.LOG");
  EXPECT_EQ(PosixFileSystem(Root() + "/Bbs", Root()).Resolve("LOGS/SYSOP3.LOG"),
            Root() + "/Bbs/Logs/SysOp3.Log")
      << "a new file system object lists afresh";

  EXPECT_EQ(OpenWith(files, Open::Create, "Logs/LcutBull.Ans"), 0);
  EXPECT_EQ(files.Resolve("LOGS/LCUTBULL.ANS"), Root() + "/Bbs/Logs/LcutBull.Ans");
  EXPECT_EQ(OpenWith(files, Open::Read, "logs/lcutbull.ANS"), 0);
}

TEST_F(PosixFileSystemTest, OpensThroughAnySpelling) {
  IoState io;
  TextFile file(files, io);
  // The path leaves Bbs by ".." and comes back under another case. The line read is "log" without
  // its CR LF, and a Take of 0 at the end shows that none of the three calls left an error.
  file.OpenRead("..\\bbs\\LOGS\\sysop.log", Unguarded);
  EXPECT_EQ(file.ReadLine(Unguarded), "log");
  file.Close(Unguarded);
  EXPECT_EQ(io.Take(), 0);
}

TEST_F(PosixFileSystemTest, ExistingFileIsARegularFile) {
  // Links are judged by what they lead to: config reaches a log and counts, null reaches a device
  // and does not. The empty path is no file, though it is a directory in the test below.
  const std::pair<const char*, bool> cases[] = {
      {"Logs\\SysOp.log", true}, {"LOGS\\SYSOP.LOG", true}, {"config", true},
      {"Logs", false},           {"LCUT.CFG", false},       {"fifo", false},
      {"null", false},           {"logdir", false},         {"dangling", false},
      {"MISSING", false},        {"NODIR\\MISSING", false}, {"", false},
  };
  for (const auto& [path, existing] : cases) {
    EXPECT_EQ(files.IsExistingFile(path), existing) << path;
  }
}

TEST_F(PosixFileSystemTest, ExistingDirectoryIsADirectory) {
  // The empty path stands for the current directory, and a closing separator changes nothing.
  const std::pair<const char*, bool> cases[] = {
      {"Logs", true},      {"LOGS\\", true},   {"logdir", true},           {"LCUT.CFG", true},
      {"", true},          {"\\BBS", true},    {"config", false},          {"fifo", false},
      {"dangling", false}, {"MISSING", false}, {"Logs\\SysOp.log", false},
  };
  for (const auto& [path, existing] : cases) {
    EXPECT_EQ(files.IsExistingDirectory(path), existing) << path;
  }
}

TEST_F(PosixFileSystemTest, CanonicalPathIsAbsoluteWithTheSpellingOnDisk) {
  // The scratch directory may itself be reached through a link, which CanonicalPath follows, so
  // the expected paths start from its canonical form. The path with a missing directory further
  // down is only made absolute, and so is compared with Root() as it stands.
  const std::string real = fs::canonical(scratch.Root()).string();
  const ResolveCase cases[] = {
      {"LOGS\\SYSOP.LOG", "/Bbs/Logs/SysOp.log"},
      {"logs\\", "/Bbs/Logs"},
      {"", "/Bbs"},
      {"..\\BBS\\.\\LOGS", "/Bbs/Logs"},
      {"LOGDIR\\SYSOP.LOG", "/Bbs/Logs/SysOp.log"},  // the link followed
      {"LOGS\\NEW.TXT", "/Bbs/Logs/NEW.TXT"},        // not there yet: kept as given
      {"\\bbs\\rEADME", "/Bbs/README"},
  };
  for (const ResolveCase& test : cases) {
    EXPECT_EQ(files.CanonicalPath(test.path), real + test.resolved) << test.path;
  }
  // A path whose directory is missing too comes back made absolute.
  EXPECT_EQ(files.CanonicalPath("NODIR\\X.TXT"), Root() + "/Bbs/NODIR/X.TXT");
  // A relative current directory is taken from the process's own.
  PosixFileSystem relative(".", "/");
  EXPECT_EQ(relative.CanonicalPath(""), fs::current_path().string());
}

struct OpenCase {
  const char* path;
  Open how;
  int error;
};

// A FIFO without a writer would block an ordinary open: this test would hang.
TEST_F(PosixFileSystemTest, OpenErrors) {
  // 300 bytes are more than the 255 a name may have on the usual Linux file systems. The string is
  // a variable of its own because the table keeps only a pointer into it.
  const std::string longName(300, 'N');
  // A missing name in a directory that exists is "file not found"; a missing directory, or a file
  // used as one, is "path not found". Anything that is there but is no regular file, reached by a
  // link or not, is "access denied", even for reading.
  const OpenCase cases[] = {
      {"Logs\\SysOp.log", Open::Read, 0},
      {"config", Open::ReadWrite, 0},
      {"MISSING.TXT", Open::Read, dos_error::kFileNotFound},
      {"MISSING.TXT", Open::ReadWrite, dos_error::kFileNotFound},
      {"dangling", Open::Read, dos_error::kFileNotFound},
      {"NODIR\\MISSING.TXT", Open::Read, dos_error::kPathNotFound},
      {"NODIR\\NEW.TXT", Open::Create, dos_error::kPathNotFound},
      {"Logs\\SysOp.log\\X", Open::Read, dos_error::kPathNotFound},
      {longName.c_str(), Open::Read, dos_error::kPathNotFound},
      {"Logs", Open::Read, dos_error::kAccessDenied},
      {"Logs", Open::ReadWrite, dos_error::kAccessDenied},
      {"Logs", Open::Create, dos_error::kAccessDenied},
      {"lcut.cfg", Open::Create, dos_error::kAccessDenied},
      {"logdir", Open::Read, dos_error::kAccessDenied},
      {"fifo", Open::Read, dos_error::kAccessDenied},
      {"fifo", Open::ReadWrite, dos_error::kAccessDenied},
      {"FIFO", Open::Create, dos_error::kAccessDenied},
      {"null", Open::Read, dos_error::kAccessDenied},
      {"null", Open::Create, dos_error::kAccessDenied},
      {"", Open::Read, dos_error::kFileNotFound},
  };
  for (const OpenCase& test : cases) {
    EXPECT_EQ(OpenWith(files, test.how, test.path), test.error)
        << test.path << " how " << static_cast<int>(test.how);
  }
  // The refused create of lcut.cfg reached this directory under its other case and must have left
  // it in place.
  EXPECT_TRUE(fs::is_directory(scratch.PathOf("Bbs/LCUT.CFG")));
}

TEST_F(PosixFileSystemTest, SocketIsRefused) {
  const std::string path = scratch.PathOf("Bbs/socket");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path is a short fixed array, and the copy needs one byte more than the path's size for the
  // closing NUL, hence less-than and not less-or-equal.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  // Binding is what puts the socket's name in the directory; nothing has to listen or connect for
  // the checks below.
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_FALSE(files.IsExistingFile("SOCKET"));
  EXPECT_EQ(OpenWith(files, Open::Read, "SOCKET"), dos_error::kAccessDenied);
  EXPECT_EQ(OpenWith(files, Open::Create, "SOCKET"), dos_error::kAccessDenied);
  ::close(listener);
}

TEST_F(PosixFileSystemTest, CreateReplacesTheFileOfAnotherCase) {
  scratch.WriteFile("Bbs/lcut.dat", "old contents");
  std::unique_ptr<FileHandle> file;
  // Create finds lcut.dat under the name LCUT.DAT and empties it: the twelve old bytes give way to
  // three, and no second file appears.
  ASSERT_EQ(files.Create("LCUT.DAT", file), 0);
  const std::string text = "new";
  EXPECT_EQ(file->Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 0);
  EXPECT_EQ(file->Close(), 0);
  EXPECT_EQ(scratch.ReadFile("Bbs/lcut.dat"), "new");
  EXPECT_FALSE(scratch.Exists("Bbs/LCUT.DAT"));
}

TEST_F(PosixFileSystemTest, HandleReadsWritesAndSizes) {
  CheckHandleRoundTrip(files, dos_error::kGeneralFailure);
}

TEST_F(PosixFileSystemTest, HandleReadsAtOffsetsFromSeveralThreads) {
  CheckReadAt(files);
}

// Root may write anywhere, so the permission checks run as an ordinary user
// for their duration when the tests run as root.
class AsOrdinaryUser {
 public:
  AsOrdinaryUser() {
    // A run not started by root already is an ordinary user's, so nothing is switched and nothing
    // needs undoing.
    if (::geteuid() != 0) {
      active_ = true;
      return;
    }
    // The group goes first: once the effective user is no longer root, the change to group 65534
    // would be refused. Only the effective ids change; the real user stays root, which lets the
    // destructor take root back.
    switched_ = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    active_ = switched_;
  }
  ~AsOrdinaryUser() {
    if (switched_) {
      EXPECT_EQ(::seteuid(0), 0);
      EXPECT_EQ(::setegid(0), 0);
    }
  }
  bool Active() const { return active_; }

 private:
  // Kept apart from active_, which is also true when the run began as an ordinary user and the
  // destructor must leave the ids alone.
  bool switched_ = false;
  bool active_ = false;
};

TEST_F(PosixFileSystemTest, PermissionDenied) {
  scratch.WriteFile("Bbs/RENEGADE.DAT", std::string(7031, '\0'));
  scratch.MakeDirectory("Bbs/ReadOnly");
  // User 65534 owns none of this tree, so it needs read and search rights on each directory down
  // to the files. Without them the opens below would fail on the way and not at the file meant.
  for (const char* path : {"", "/Bbs", "/Bbs/Logs"}) {
    fs::permissions(Root() + path, fs::perms::owner_all | fs::perms::others_read |
                                       fs::perms::others_exec | fs::perms::group_read |
                                       fs::perms::group_exec);
  }
  fs::permissions(scratch.PathOf("Bbs/ReadOnly"), fs::perms::owner_read | fs::perms::owner_exec |
                                                      fs::perms::others_read |
                                                      fs::perms::others_exec);
  fs::permissions(scratch.PathOf("Bbs/RENEGADE.DAT"),
                  fs::perms::owner_read | fs::perms::others_read);
  fs::permissions(scratch.PathOf("Bbs/Logs/SysOp.log"), fs::perms::owner_read);

  // Declared after the modes are set, since only the owner or root may change them.
  AsOrdinaryUser user;
  if (!user.Active()) GTEST_SKIP() << "cannot run as an ordinary user";
  EXPECT_EQ(OpenWith(files, Open::Create, "READONLY\\LCUT.CFG"), dos_error::kAccessDenied);
  EXPECT_EQ(OpenWith(files, Open::ReadWrite, "RENEGADE.DAT"), dos_error::kAccessDenied);
  EXPECT_EQ(OpenWith(files, Open::Create, "RENEGADE.DAT"), dos_error::kAccessDenied);
  EXPECT_EQ(OpenWith(files, Open::Read, "LOGS\\SYSOP.LOG"), dos_error::kAccessDenied);

  IoState io;
  RecordFile record(files, io);
  // This must ask for reading only: a read-write open of the same file was refused just above.
  record.OpenRead("RENEGADE.DAT");
  std::vector<std::uint8_t> bytes;
  record.ReadRecord(7031, bytes);
  record.Close();
  EXPECT_EQ(io.Take(), 0) << "a read-only RENEGADE.DAT is read";
}

TEST_F(PosixFileSystemTest, WriteProtectedDisk) {
  scratch.MakeDirectory("Disk");
  TmpfsMount disk(scratch.PathOf("Disk"), "size=64k");
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  // The file has to be written before the disk is made read-only. At 7031 bytes it fits well
  // within the 64k.
  scratch.WriteFile("Disk/RENEGADE.DAT", std::string(7031, 'R'));
  ASSERT_TRUE(disk.MakeReadOnly());

  EXPECT_EQ(OpenWith(files, Open::Create, "\\DISK\\LCUT.CFG"), dos_error::kWriteProtected);
  EXPECT_EQ(OpenWith(files, Open::ReadWrite, "\\DISK\\RENEGADE.DAT"), dos_error::kWriteProtected);

  IoState io;
  RecordFile record(files, io);
  record.OpenRead("\\DISK\\RENEGADE.DAT");
  std::vector<std::uint8_t> bytes;
  record.ReadRecord(7031, bytes);
  record.Close();
  EXPECT_EQ(io.Take(), 0) << "read-only open of a write-protected disk";
  EXPECT_EQ(bytes, std::vector<std::uint8_t>(7031, 'R'));
}

TEST_F(PosixFileSystemTest, FullDisk) {
  scratch.MakeDirectory("Disk");
  TmpfsMount disk(scratch.PathOf("Disk"), "size=4k,nr_inodes=3");
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";

  IoState io;
  TextFile file(files, io);
  file.Create("\\DISK\\BULL.ANS", Unguarded);
  ASSERT_EQ(io.Take(), 0);
  // At 98 bytes or more a line this is at least 98,000 bytes for a disk of 4k. Writing goes on
  // long after the disk is full, and the error must still be held when the loop ends.
  for (int i = 0; i < 1000; ++i) file.WriteLine(std::string(98, 'x'), Unguarded);
  EXPECT_EQ(io.Take(), dos_error::kDiskFull) << "the write that stored the full buffer";
  file.WriteLine("more", Unguarded);
  file.Close(Unguarded);
  EXPECT_EQ(io.Take(), dos_error::kDiskFull) << "the close that stored the rest";

  // The inodes run out: a create on a full disk is refused.
  int error = 0;
  // Three inodes, one of them taken by the disk's own root directory and one by BULL.ANS, cannot
  // hold ten more files, so the loop is sure to meet a refusal.
  for (int i = 0; i < 10 && error == 0; ++i) {
    error = OpenWith(files, Open::Create, "\\DISK\\F" + std::to_string(i));
  }
  // A full disk met by an open is "access denied", not "disk full": the errno mapping gives ENOSPC
  // 5 for Open and 101 for Write.
  EXPECT_EQ(error, dos_error::kAccessDenied);
}

// The system's own code is kept beside the error number, so that a report
// can give its reason and a caller can tell refusals apart that share one.
TEST_F(PosixFileSystemTest, KeepsTheSystemsCodeOfTheLastFailure) {
  std::unique_ptr<FileHandle> file;
  EXPECT_EQ(files.OpenRead("Logs/NOSUCH.LOG", file), dos_error::kFileNotFound);
  EXPECT_EQ(files.LastSystemError(), ENOENT);
  EXPECT_EQ(SystemErrorText(files.LastSystemError()), std::strerror(ENOENT));
  EXPECT_FALSE(IsPermissionRefusal(files.LastSystemError()));

  // A directory and a FIFO give the same error number; only the system code, EISDIR here and 0 for
  // the FIFO, tells them apart.
  EXPECT_EQ(files.OpenRead("LCUT.CFG", file), dos_error::kAccessDenied);
  EXPECT_EQ(files.LastSystemError(), EISDIR);

  EXPECT_EQ(files.OpenRead("fifo", file), dos_error::kAccessDenied);
  // The EISDIR of the open before must be gone, or this refusal would be reported with another's
  // reason.
  EXPECT_EQ(files.LastSystemError(), 0) << "a refusal of the program's own has no system code";
  EXPECT_EQ(SystemErrorText(0), "");

  // A success leaves the last failure's code as it was.
  ASSERT_EQ(files.OpenRead("Logs/SYSOP.LOG", file), dos_error::kNone);
  EXPECT_EQ(files.LastSystemError(), 0);
  EXPECT_EQ(file->LastSystemError(), 0);
  // The handle was opened for reading only, so the system refuses the write with EBADF. The handle
  // holds that code itself, apart from the one in files.
  EXPECT_EQ(file->Write(reinterpret_cast<const std::uint8_t*>("x"), 1), dos_error::kGeneralFailure);
  EXPECT_EQ(file->LastSystemError(), EBADF);
  EXPECT_EQ(file->Close(), dos_error::kNone);
  // The second close is refused by the handle and not by the system, so the code reads 0
  // afterwards and no longer the EBADF of the write.
  EXPECT_EQ(file->Close(), dos_error::kFileNotOpen);
  EXPECT_EQ(file->LastSystemError(), 0);

  // Root passes the mode checks, so the refusal can be had only as another user. CreateBeside
  // makes its file in the target's directory, so taking the write right from Logs is enough,
  // whatever the mode of SysOp.log.
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod(scratch.PathOf("Bbs/Logs").c_str(), 0555), 0);
    std::string temporary;
    EXPECT_EQ(files.CreateBeside("Logs/SysOp.log", temporary, file), dos_error::kAccessDenied);
    EXPECT_TRUE(IsPermissionRefusal(files.LastSystemError()));
    // Removing entries from Logs needs the write right again.
    ASSERT_EQ(::chmod(scratch.PathOf("Bbs/Logs").c_str(), 0755), 0);
  }
  EXPECT_TRUE(IsPermissionRefusal(EACCES));
  EXPECT_TRUE(IsPermissionRefusal(EPERM));
  // An open that fails with ENOSPC shares the "access denied" number with these two, yet it is no
  // matter of permission; this is the case the number alone cannot settle.
  EXPECT_FALSE(IsPermissionRefusal(ENOSPC));
}

}  // namespace
}  // namespace lc::test
