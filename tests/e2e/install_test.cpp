// Installing with cmake --install: the installed program is the sealed file
// as built, byte for byte (never stripped), and passes its own check.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "e2e/scratch_bbs.h"
#include "e2e/screen_checks.h"

namespace lc::test {
namespace {

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Install, TheInstalledProgramIsTheSealedOneAndPassesItsCheck) {
  if (std::system("cmake --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no cmake";
  ScratchDirectory stage;
  const std::filesystem::path build = std::filesystem::path(LINECUTTER_BINARY).parent_path();
  const std::string command = "DESTDIR='" + stage.Root().string() + "' cmake --install '" +
                              build.string() + "' --prefix /usr/local > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  const std::filesystem::path installed = stage.Root() / "usr/local/bin/linecutter";
  ASSERT_TRUE(std::filesystem::exists(installed));
  EXPECT_EQ(ReadBytes(installed), ReadBytes(LINECUTTER_BINARY)) << "changed by installing";
  const auto permissions = std::filesystem::status(installed).permissions();
  EXPECT_NE(permissions & std::filesystem::perms::others_exec, std::filesystem::perms::none);
  EXPECT_TRUE(std::filesystem::exists(stage.Root() / "usr/local/share/man/man1/linecutter.1"));

  ScratchBbs bbs;
  bbs.Complete(0);
  bbs.WriteLog("SYSOP.LOG", "");
  PtySession::Options options = bbs.RunOptions();
  options.program = installed.string();
  PtySession run(options);
  ASSERT_EQ(run.WaitForExit(), 0) << run.ScreenDump() << run.StandardError();
  ExpectCompletionLines(run.Screen());
  EXPECT_EQ(bbs.Scratch().ReadFile("LCUT.DAT"), "");
}

}  // namespace
}  // namespace lc::test
