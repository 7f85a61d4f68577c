// The POSIX file services that replace a file whole: what a path names, the
// one spelling of a path, a new file made beside its target, the rename that
// puts it in place, and the temporary files a signal removes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "platform/dos_error.h"
#include "platform/posix_file_system.h"
#include "platform/posix_process.h"
#include "platform/signal_state.h"
#include "support/scratch_directory.h"

namespace lc::test {
namespace {

namespace fs = std::filesystem;

// The tree: Bbs/Logs/SysOp.log, Bbs/Text/ (empty), Bbs/LCUT.CFG/ (a
// directory), Bbs/config (a link to Logs/SysOp.log), Bbs/logdir (a link to
// Logs). The current directory is Bbs.
class PosixFileReplacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch.WriteFile("Bbs/Logs/SysOp.log", "log\r\n");
    scratch.MakeDirectory("Bbs/Text");
    scratch.MakeDirectory("Bbs/LCUT.CFG");
    fs::create_symlink("Logs/SysOp.log", scratch.PathOf("Bbs/config"));
    fs::create_symlink("Logs", scratch.PathOf("Bbs/logdir"));
  }

  std::set<std::string> NamesIn(std::string_view directory) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch.PathOf(directory))) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // Makes a new file beside `target` holding `bytes`, closed; its path.
  std::string Beside(std::string_view target, std::string_view bytes = "new") {
    std::string temporary;
    std::unique_ptr<FileHandle> file;
    EXPECT_EQ(files.CreateBeside(target, temporary, file), 0) << target;
    if (file == nullptr) return temporary;
    EXPECT_EQ(file->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
    EXPECT_EQ(file->Sync(), 0);
    EXPECT_EQ(file->Close(), 0);
    return temporary;
  }

  fs::perms ModeOf(std::string_view relative) const {
    return fs::status(scratch.PathOf(relative)).permissions();
  }

  ScratchDirectory scratch;
  TemporaryFiles temporaries;
  PosixFileSystem files{scratch.PathOf("Bbs"), scratch.Root().string(), &temporaries};
};

TEST_F(PosixFileReplacementTest, KindOfTellsFilesFromEverythingElse) {
  EXPECT_EQ(files.KindOf("LOGS\\SYSOP.LOG"), PathKind::RegularFile);
  EXPECT_EQ(files.KindOf("config"), PathKind::RegularFile) << "links are followed";
  EXPECT_EQ(files.KindOf("LCUT.CFG"), PathKind::Other);
  EXPECT_EQ(files.KindOf("logdir"), PathKind::Other);
  EXPECT_EQ(files.KindOf("Text\\LOGON5.ANS"), PathKind::Missing);
  EXPECT_EQ(files.KindOf("NODIR\\LOGON5.ANS"), PathKind::Missing);
  EXPECT_EQ(files.KindOf(""), PathKind::Missing);
}

TEST_F(PosixFileReplacementTest, CanonicalPathNamesOneFileOneWay) {
  const std::string log = files.CanonicalPath("Logs/SysOp.log");
  EXPECT_EQ(log, fs::canonical(scratch.PathOf("Bbs/Logs/SysOp.log")).string());
  for (const char* same : {"LOGS\\SYSOP.LOG", ".\\logs\\..\\Logs\\sysop.log",
                           "\\BBS\\LOGS\\SYSOP.LOG", "logdir/SysOp.log"}) {
    EXPECT_EQ(files.CanonicalPath(same), log) << same;
  }
  // The system ends a name at a NUL byte.
  EXPECT_EQ(files.CanonicalPath(std::string("Logs/SysOp.log\0.MSG", 19)), log);
  // A link in the last place is what a rename replaces: it is not followed,
  // unless the path names a directory by ending with a separator.
  EXPECT_NE(files.CanonicalPath("config"), log);
  EXPECT_EQ(files.CanonicalPath("config"),
            fs::canonical(scratch.PathOf("Bbs")).string() + "/config");
  EXPECT_EQ(files.CanonicalPath("logdir\\"), fs::canonical(scratch.PathOf("Bbs/Logs")).string());
  // A name that does not exist yet is kept as given, made absolute.
  EXPECT_EQ(files.CanonicalPath("Text\\New.Ans"),
            fs::canonical(scratch.PathOf("Bbs/Text")).string() + "/New.Ans");
  EXPECT_NE(files.CanonicalPath("Text\\New.Ans"), files.CanonicalPath("Text\\NEW.ANS"));
}

TEST_F(PosixFileReplacementTest, CreateBesideLeavesTheTargetAndTakesItsMode) {
  fs::permissions(scratch.PathOf("Bbs/Logs/SysOp.log"), fs::perms(0640));
  const std::string temporary = Beside("LOGS\\SYSOP.LOG");
  // In the caller's spelling of the directory, named after the file on disk.
  EXPECT_TRUE(temporary.starts_with("LOGS\\.SysOp.log.")) << temporary;
  EXPECT_EQ(temporary.size(), std::string("LOGS\\.SysOp.log.").size() + 6);
  EXPECT_EQ(scratch.ReadFile("Bbs/Logs/SysOp.log"), "log\r\n");
  EXPECT_EQ(ModeOf("Bbs/Logs/" + temporary.substr(5)), fs::perms(0640));
  EXPECT_EQ(NamesIn("Bbs/Logs").size(), 2u);
  // Never the same name twice.
  EXPECT_NE(Beside("LOGS\\SYSOP.LOG"), temporary);
  EXPECT_EQ(NamesIn("Bbs/Logs").size(), 3u);
}

TEST_F(PosixFileReplacementTest, CreateBesideANewTargetGivesThePlainCreatesMode) {
  const mode_t previous = ::umask(027);
  const std::string temporary = Beside("Text\\LOGON5.ANS");
  ::umask(previous);
  EXPECT_EQ(ModeOf("Bbs/Text/" + temporary.substr(5)), fs::perms(0640));
  EXPECT_FALSE(scratch.Exists("Bbs/Text/LOGON5.ANS"));
}

TEST_F(PosixFileReplacementTest, CreateBesideKeepsTheOwnerWhenRunByRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  ASSERT_EQ(::chown(scratch.PathOf("Bbs/Logs/SysOp.log").c_str(), 65534, 65534), 0);
  const std::string temporary = Beside("Logs/SysOp.log");
  struct stat status {};
  ASSERT_EQ(::stat(scratch.PathOf("Bbs/Logs/" + temporary.substr(5)).c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 65534u);
  EXPECT_EQ(status.st_gid, 65534u);
}

TEST_F(PosixFileReplacementTest, CreateBesideNamesAreNeverCut) {
  const std::string directory(70, 'D');
  scratch.MakeDirectory("Bbs/" + directory);
  const std::string temporary = Beside(directory + "\\LOGON5.ANS");
  EXPECT_GT(temporary.size(), 79u);
  EXPECT_TRUE(scratch.Exists("Bbs/" + directory + "/" + temporary.substr(71)));
}

TEST_F(PosixFileReplacementTest, CreateBesideFailsWithoutLeavingAFile) {
  std::string temporary = "stale";
  std::unique_ptr<FileHandle> file;
  EXPECT_EQ(files.CreateBeside("NODIR\\LOGON5.ANS", temporary, file), dos_error::kPathNotFound);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(temporary, "");
  EXPECT_EQ(files.CreateBeside("LCUT.CFG", temporary, file), dos_error::kAccessDenied);
  EXPECT_EQ(NamesIn("Bbs"),
            (std::set<std::string>{"LCUT.CFG", "Logs", "Text", "config", "logdir"}));
}

TEST_F(PosixFileReplacementTest, RenameReplacesALinkAndTheFileOfAnotherCase) {
  const std::string overLink = Beside("config", "in place of the link");
  ASSERT_EQ(files.Rename(overLink, "config"), 0);
  EXPECT_FALSE(fs::is_symlink(scratch.PathOf("Bbs/config")));
  EXPECT_EQ(scratch.ReadFile("Bbs/config"), "in place of the link");
  EXPECT_EQ(scratch.ReadFile("Bbs/Logs/SysOp.log"), "log\r\n") << "the link's target";

  const std::string overLog = Beside("LOGS\\SYSOP.LOG", "new log");
  ASSERT_EQ(files.Rename(overLog, "logs\\sysop.log"), 0);
  EXPECT_EQ(scratch.ReadFile("Bbs/Logs/SysOp.log"), "new log");
  EXPECT_EQ(NamesIn("Bbs/Logs"), (std::set<std::string>{"SysOp.log"}));
}

// A directory already listed learns the name a rename puts in it.
TEST_F(PosixFileReplacementTest, ANameRenamedIntoAListedDirectoryIsFoundInAnyCase) {
  EXPECT_EQ(files.KindOf("Text\\mIXED.aNS"), PathKind::Missing);  // lists Text
  const std::string temporary = Beside("Text\\Mixed.Ans", "renamed");
  ASSERT_EQ(files.Rename(temporary, "Text\\Mixed.Ans"), 0);
  EXPECT_EQ(files.KindOf("Text\\mIXED.aNS"), PathKind::RegularFile);
  EXPECT_EQ(files.Resolve("Text\\mIXED.aNS"), scratch.PathOf("Bbs/Text/Mixed.Ans"));
}

TEST_F(PosixFileReplacementTest, RenameOntoADirectoryFails) {
  const std::string temporary = Beside("LCUT.CF");
  EXPECT_EQ(files.Rename(temporary, "LCUT.CFG"), dos_error::kAccessDenied);
  EXPECT_TRUE(fs::is_directory(scratch.PathOf("Bbs/LCUT.CFG")));
}

TEST_F(PosixFileReplacementTest, OnlyFilesNotYetInPlaceAreLeftForASignalToRemove) {
  const std::string placed = Beside("Text\\LOGON5.ANS", "placed");
  const std::string removed = Beside("Text\\LOGON5.MSG");
  const std::string pending = Beside("Text\\LOGON5.TXT");
  ASSERT_EQ(files.Rename(placed, "Text\\LOGON5.ANS"), 0);
  ASSERT_EQ(files.Remove(removed), 0);
  EXPECT_EQ(NamesIn("Bbs/Text"), (std::set<std::string>{"LOGON5.ANS", pending.substr(5)}));
  temporaries.RemoveAll();
  EXPECT_EQ(NamesIn("Bbs/Text"), (std::set<std::string>{"LOGON5.ANS"}));
  EXPECT_EQ(scratch.ReadFile("Bbs/Text/LOGON5.ANS"), "placed");
}

TEST_F(PosixFileReplacementTest, WhenNoTemporaryFileCanBeNotedNoneIsMade) {
  for (std::size_t i = 0; i < TemporaryFiles::kSlots; ++i) Beside("Text\\F" + std::to_string(i));
  std::string temporary;
  std::unique_ptr<FileHandle> file;
  EXPECT_EQ(files.CreateBeside("Text\\ONE.MORE", temporary, file), dos_error::kTooManyOpenFiles);
  EXPECT_EQ(NamesIn("Bbs/Text").size(), TemporaryFiles::kSlots);
}

// Two paths reach one file when, links followed, they name one file: a link
// to a log is the log, a hard link is the file itself.
TEST_F(PosixFileReplacementTest, IdentityOfFollowsLinksToTheFileItself) {
  ASSERT_EQ(::link(scratch.PathOf("Bbs/Logs/SysOp.log").c_str(),
                   scratch.PathOf("Bbs/Text/HARD.ANS").c_str()),
            0);
  const std::optional<FileIdentity> log = files.IdentityOf("LOGS\\SYSOP.LOG");
  ASSERT_TRUE(log.has_value());
  EXPECT_EQ(files.IdentityOf("config"), log);
  EXPECT_EQ(files.IdentityOf("Text\\HARD.ANS"), log);
  EXPECT_NE(files.IdentityOf("LCUT.CFG"), log);
  EXPECT_EQ(files.IdentityOf("Text\\NONE.ANS"), std::nullopt);
  EXPECT_EQ(files.IdentityOf(""), std::nullopt);
}

TEST_F(PosixFileReplacementTest, OpenInPlaceEmptiesTheFileOnlyAtItsFirstWrite) {
  scratch.WriteFile("Bbs/Text/LOGON5.ANS", "the old bulletin");
  std::unique_ptr<FileHandle> file;
  ASSERT_EQ(files.OpenInPlace("TEXT\\LOGON5.ANS", file), 0);
  EXPECT_EQ(scratch.ReadFile("Bbs/Text/LOGON5.ANS"), "the old bulletin");
  const std::string bytes = "new";
  ASSERT_EQ(file->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
  ASSERT_EQ(file->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
  ASSERT_EQ(file->Close(), 0);
  EXPECT_EQ(scratch.ReadFile("Bbs/Text/LOGON5.ANS"), "newnew");
}

TEST_F(PosixFileReplacementTest, OpenInPlaceNeverWritesThroughALinkNorCreates) {
  std::unique_ptr<FileHandle> file;
  EXPECT_EQ(files.OpenInPlace("config", file), dos_error::kAccessDenied);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(files.OpenInPlace("Text\\LOGON5.ANS", file), dos_error::kFileNotFound);
  EXPECT_EQ(files.OpenInPlace("LCUT.CFG", file), dos_error::kAccessDenied);
  EXPECT_EQ(scratch.ReadFile("Bbs/Logs/SysOp.log"), "log\r\n");
  EXPECT_TRUE(NamesIn("Bbs/Text").empty());
}

TEST_F(PosixFileReplacementTest, SetAsideKeepsTheOldFileUnderASecondName) {
  scratch.WriteFile("Bbs/Text/LOGON5.ANS", "old");
  std::string aside;
  ASSERT_EQ(files.SetAside("Text\\LOGON5.ANS", aside), 0);
  EXPECT_TRUE(aside.starts_with("Text\\.LOGON5.ANS.")) << aside;
  EXPECT_EQ(scratch.ReadFile("Bbs/Text/LOGON5.ANS"), "old");
  EXPECT_EQ(scratch.ReadFile("Bbs/Text/" + aside.substr(5)), "old");
  // A link is kept as the link it is.
  std::string linkAside;
  ASSERT_EQ(files.SetAside("config", linkAside), 0);
  EXPECT_TRUE(fs::is_symlink(scratch.PathOf("Bbs/" + linkAside)));
  // Nothing there: nothing to keep.
  std::string none = "stale";
  ASSERT_EQ(files.SetAside("Text\\LOGON5.MSG", none), 0);
  EXPECT_EQ(none, "");
  files.ReleaseAsides();
  ASSERT_EQ(files.Remove(aside), 0);
  ASSERT_EQ(files.Remove(linkAside), 0);
  EXPECT_EQ(NamesIn("Bbs/Text"), (std::set<std::string>{"LOGON5.ANS"}));
}

// Between the renames of files replaced together, a signal that ends the run
// puts the old ones back: the pair stays as it was, with no file left over.
TEST_F(PosixFileReplacementTest, ASignalBetweenTheRenamesPutsTheOldFilesBack) {
  scratch.WriteFile("Bbs/Text/LOGON5.ANS", "old ans");
  scratch.WriteFile("Bbs/Text/LOGON5.MSG", "old msg");
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGTERM, SIG_DFL);
    SignalState signals;
    PosixProcess process(signals, "");
    process.InstallHandlers();
    PosixFileSystem disk(scratch.PathOf("Bbs"), scratch.Root().string(), &signals.temporaryFiles);
    std::string ans, msg, ansAside, msgAside, orphanAside;
    std::unique_ptr<FileHandle> file;
    if (disk.CreateBeside("Text\\LOGON5.ANS", ans, file) != 0) ::_exit(1);
    file.reset();
    if (disk.CreateBeside("Text\\LOGON5.MSG", msg, file) != 0) ::_exit(1);
    file.reset();
    if (disk.SetAside("Text\\LOGON5.ANS", ansAside) != 0) ::_exit(2);
    if (disk.SetAside("Text\\LOGON5.MSG", msgAside) != 0) ::_exit(2);
    // A third target that had no file gets none.
    if (disk.SetAside("Text\\LOGON5.TXT", orphanAside) != 0) ::_exit(2);
    if (disk.Rename(ans, "Text\\LOGON5.ANS") != 0) ::_exit(3);
    if (disk.CreateBeside("Text\\LOGON5.TXT", msg, file) != 0) ::_exit(1);
    if (disk.Rename(msg, "Text\\LOGON5.TXT") != 0) ::_exit(3);
    ::raise(SIGTERM);
    ::_exit(4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(NamesIn("Bbs/Text"), (std::set<std::string>{"LOGON5.ANS", "LOGON5.MSG"}));
  EXPECT_EQ(scratch.ReadFile("Bbs/Text/LOGON5.ANS"), "old ans");
  EXPECT_EQ(scratch.ReadFile("Bbs/Text/LOGON5.MSG"), "old msg");
}

// Once the replacements are complete, a signal only removes what was set aside.
TEST_F(PosixFileReplacementTest, AfterReleaseASignalKeepsTheNewFiles) {
  scratch.WriteFile("Bbs/Text/LOGON5.ANS", "old ans");
  const std::string ans = Beside("Text\\LOGON5.ANS", "new ans");
  std::string aside;
  ASSERT_EQ(files.SetAside("Text\\LOGON5.ANS", aside), 0);
  ASSERT_EQ(files.Rename(ans, "Text\\LOGON5.ANS"), 0);
  files.ReleaseAsides();
  temporaries.RemoveAll();
  EXPECT_EQ(NamesIn("Bbs/Text"), (std::set<std::string>{"LOGON5.ANS"}));
  EXPECT_EQ(scratch.ReadFile("Bbs/Text/LOGON5.ANS"), "new ans");
}

// SIGTERM and SIGHUP end the run from their handler, without unwinding: the
// handler removes the new file, the old one stays as it was, and the run
// ends as the signal ends it.
class EndingSignalTest : public PosixFileReplacementTest,
                         public ::testing::WithParamInterface<int> {};

TEST_P(EndingSignalTest, RemovesTheNewFile) {
  const int signal = GetParam();
  scratch.WriteFile("Bbs/Text/LOGON5.ANS", "old bulletin");
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(signal, SIG_DFL);
    SignalState signals;
    PosixProcess process(signals, "");
    process.InstallHandlers();
    PosixFileSystem disk(scratch.PathOf("Bbs"), scratch.Root().string(), &signals.temporaryFiles);
    std::string temporary;
    std::unique_ptr<FileHandle> file;
    if (disk.CreateBeside("Text\\LOGON5.ANS", temporary, file) != 0) ::_exit(1);
    const std::string bytes = "half a new bulletin";
    file->Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (!fs::exists(scratch.PathOf("Bbs/Text/" + temporary.substr(5)))) ::_exit(2);
    ::raise(signal);
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), signal);
  EXPECT_EQ(NamesIn("Bbs/Text"), (std::set<std::string>{"LOGON5.ANS"}));
  EXPECT_EQ(scratch.ReadFile("Bbs/Text/LOGON5.ANS"), "old bulletin");
}

INSTANTIATE_TEST_SUITE_P(TermAndHangUp, EndingSignalTest, ::testing::Values(SIGTERM, SIGHUP));

}  // namespace
}  // namespace lc::test
