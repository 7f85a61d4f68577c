// Installing with cmake --install: the installed program passes its own
// check as built, stripped by --strip, and installed execute-only for
// another user; a changed text still fails it. Beside it go the manual page
// and the docs (the README, the LICENSE, an example LCUT.CFG, the systemd
// service and timer, the service starting the program where that install put
// it), and systemd accepts the units as installed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "e2e/elf_file.h"
#include "e2e/scratch_bbs.h"
#include "e2e/screen_checks.h"

namespace lc::test {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("cmake --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no cmake";
    bbs_.Complete(0);
    bbs_.WriteLog("SYSOP.LOG", "");
  }

  // Installs into a fresh stage, as a package is made (DESTDIR, the prefix
  // /usr/local); the installed program's path.
  fs::path InstallInto(const ScratchDirectory& stage, const std::string& options) {
    RunInstall("DESTDIR='" + stage.Root().string() + "'", "/usr/local", options);
    return stage.Root() / "usr/local/bin/linecutter";
  }

  void RunInstall(const std::string& environment, const fs::path& prefix,
                  const std::string& options) {
    const fs::path build = fs::path(LINECUTTER_BINARY).parent_path();
    const std::string command = environment + " cmake --install '" + build.string() +
                                "' --prefix '" + prefix.string() + "' " + options + " > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }

  // Runs `program` (or a script that starts it) in the scratch BBS; its exit code.
  int Run(const std::string& program, std::unique_ptr<PtySession>& run) {
    PtySession::Options options = bbs_.RunOptions();
    options.program = program;
    run = std::make_unique<PtySession>(options);
    return run->WaitForExit();
  }

  ScratchBbs bbs_;
};

TEST_F(Install, TheInstalledProgramIsTheSealedOneAndPassesItsCheck) {
  ScratchDirectory stage;
  const fs::path installed = InstallInto(stage, "");
  ASSERT_TRUE(fs::exists(installed));
  EXPECT_EQ(ReadBytes(installed), ReadBytes(LINECUTTER_BINARY)) << "changed by installing";
  const auto permissions = fs::status(installed).permissions();
  EXPECT_NE(permissions & fs::perms::others_exec, fs::perms::none);
  EXPECT_TRUE(fs::exists(stage.Root() / "usr/local/share/man/man1/linecutter.1"));

  std::unique_ptr<PtySession> run;
  ASSERT_EQ(Run(installed.string(), run), 0) << run->ScreenDump() << run->StandardError();
  ExpectCompletionLines(run->Screen());
  EXPECT_EQ(bbs_.Scratch().ReadFile("LCUT.DAT"), "");
}

// The service as the repository holds it, with the program's installed path.
std::string ServiceStarting(const std::string& program) {
  std::string service =
      ReadBytes(fs::path(LINECUTTER_SOURCE_DIR) / "contrib/systemd/linecutter.service.in");
  const std::string placeholder = "@LINECUTTER_PROGRAM@";
  const std::size_t at = service.find("ExecStart=" + placeholder + "\n");
  if (at == std::string::npos) return "no ExecStart line with " + placeholder;
  return service.replace(at + 10, placeholder.size(), program);
}

TEST_F(Install, TheManualPageAndTheDocsGoBesideTheProgram) {
  ScratchDirectory stage;
  InstallInto(stage, "");
  const fs::path source = LINECUTTER_SOURCE_DIR;
  const fs::path docs = stage.Root() / "usr/local/share/doc/linecutter";
  const struct {
    fs::path installed;
    fs::path from;
  } copies[] = {
      {stage.Root() / "usr/local/share/man/man1/linecutter.1", source / "docs/linecutter.1"},
      {docs / "README.md", source / "README.md"},
      {docs / "LICENSE", source / "LICENSE"},
      {docs / "LCUT.CFG", source / "contrib/LCUT.CFG"},
      {docs / "linecutter.timer", source / "contrib/systemd/linecutter.timer"},
  };
  for (const auto& copy : copies) {
    ASSERT_TRUE(fs::is_regular_file(copy.installed)) << copy.installed;
    EXPECT_EQ(ReadBytes(copy.installed), ReadBytes(copy.from)) << copy.installed;
    EXPECT_EQ(fs::status(copy.installed).permissions(), fs::perms(0644)) << copy.installed;
  }
  // The program's path as the installed system sees it, without the stage.
  EXPECT_EQ(ReadBytes(docs / "linecutter.service"), ServiceStarting("/usr/local/bin/linecutter"));
  EXPECT_EQ(ReadBytes(docs / "LCUT.CFG"), "/srv/bbs/c/RENEGADE/\r\nLOGON5\r\n");
  EXPECT_NE(ReadBytes(docs / "LICENSE").find("Copyright (c) 2026 the Linecutter project"),
            std::string::npos);
}

// systemd's own check of the units: their syntax, that ExecStart names a
// program that is there and that the manual page of Documentation= is found.
TEST_F(Install, SystemdAcceptsTheInstalledServiceAndTimer) {
  if (std::system("systemd-analyze --version > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no systemd-analyze";
  }
  ScratchDirectory stage;
  const fs::path prefix = stage.Root() / "usr";
  RunInstall("", prefix, "");
  const fs::path docs = prefix / "share/doc/linecutter";
  const fs::path program = prefix / "bin/linecutter";
  ASSERT_TRUE(fs::exists(program));
  EXPECT_EQ(ReadBytes(docs / "linecutter.service"), ServiceStarting(program.string()));
  const std::string verify = "MANPATH='" + (prefix / "share/man").string() +
                             "' systemd-analyze verify '" + (docs / "linecutter.service").string() +
                             "' '" + (docs / "linecutter.timer").string() + "'";
  EXPECT_EQ(std::system(verify.c_str()), 0) << verify;

  // Without the program the same check fails: it does look for it.
  fs::remove(program);
  EXPECT_NE(std::system((verify + " > /dev/null 2>&1").c_str()), 0) << verify;
}

TEST_F(Install, AStrippedInstallPassesItsCheckAndAChangedTextStillFailsIt) {
  ScratchDirectory stage;
  const fs::path installed = InstallInto(stage, "--strip");
  ASSERT_TRUE(fs::exists(installed));
  const std::string stripped = ReadBytes(installed);
  EXPECT_LT(stripped.size(), ReadBytes(LINECUTTER_BINARY).size()) << "not stripped";

  std::unique_ptr<PtySession> run;
  ASSERT_EQ(Run(installed.string(), run), 0) << run->ScreenDump() << run->StandardError();
  ExpectCompletionLines(run->Screen());

  const std::vector<std::size_t> texts = ElfFile(stripped).Find("Check PATH in config!");
  ASSERT_FALSE(texts.empty());
  std::string changed = stripped;
  changed[texts.front()] = 'c';
  const fs::path copy = stage.Root() / "changed";
  std::ofstream(copy, std::ios::binary) << changed;
  fs::permissions(copy, fs::perms::owner_all);
  ASSERT_EQ(Run(copy.string(), run), 1) << run->ScreenDump();
  EXPECT_NE(Cells(run->Screen(), 12, 1, 80).find("Program file has been changed!"),
            std::string::npos)
      << run->ScreenDump();
}

// Mode 711: the user may run the program but not read its file.
TEST_F(Install, AnExecuteOnlyInstallPassesItsCheckForAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  if (std::system("setpriv --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv";
  ScratchDirectory stage;
  const fs::path installed = InstallInto(stage, "--strip");
  fs::permissions(installed, fs::perms(0711));
  for (fs::path at = installed.parent_path(); at != stage.Root().parent_path();
       at = at.parent_path()) {
    fs::permissions(at, fs::perms(0755));
  }
  // The BBS belongs to the user who runs the program.
  const std::string own = "chown -R nobody:nogroup '" + bbs_.Root() + "'";
  ASSERT_EQ(std::system(own.c_str()), 0);
  fs::permissions(bbs_.Root(), fs::perms(0755));
  const std::string unreadable = "setpriv --reuid=nobody --regid=nogroup --clear-groups cat '" +
                                 installed.string() + "' > /dev/null 2>&1";
  ASSERT_NE(std::system(unreadable.c_str()), 0) << "nobody can read the file";
  const fs::path script = stage.Root() / "as-nobody";
  std::ofstream(script) << "#!/bin/sh\nexec setpriv --reuid=nobody --regid=nogroup --clear-groups '"
                        << installed.string() << "'\n";
  fs::permissions(script, fs::perms(0755));

  std::unique_ptr<PtySession> run;
  ASSERT_EQ(Run(script.string(), run), 0) << run->ScreenDump() << run->StandardError();
  ExpectCompletionLines(run->Screen());
  EXPECT_EQ(bbs_.Scratch().ReadFile("LCUT.DAT"), "");
}

}  // namespace
}  // namespace lc::test
