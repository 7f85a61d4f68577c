// The command line of the real program: answers that draw nothing on the
// terminal and touch no file, on the stream and with the exit code a Unix
// tool gives.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/pty_session.h"
#include "support/scratch_directory.h"

namespace lc::test {
namespace {

struct Answer {
  std::vector<std::string> arguments;
  int exitCode;
  std::string standardOutputStart;
  std::string standardErrorStart;
};

class CommandLine : public ::testing::TestWithParam<Answer> {};

TEST_P(CommandLine, AnswersWithoutDrawing) {
  ScratchDirectory scratch;
  PtySession::Options options;
  options.program = LINECUTTER_BINARY;
  options.workingDirectory = scratch.Root().string();
  options.arguments = GetParam().arguments;
  PtySession run(options);
  ASSERT_EQ(run.WaitForExit(), GetParam().exitCode) << run.StandardError();
  EXPECT_TRUE(run.StandardOutput().starts_with(GetParam().standardOutputStart))
      << run.StandardOutput();
  EXPECT_TRUE(run.StandardError().starts_with(GetParam().standardErrorStart))
      << run.StandardError();
  EXPECT_EQ(run.StandardOutput().empty(), GetParam().standardOutputStart.empty());
  EXPECT_EQ(run.StandardError().empty(), GetParam().standardErrorStart.empty());
  EXPECT_EQ(run.TerminalBytes(), "");
  EXPECT_TRUE(std::filesystem::is_empty(scratch.Root()));
}

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    ::testing::Values(Answer{{"--help"}, 0, "Usage: linecutter", ""},
                      Answer{{"--version"},
                             0,
                             "linecutter 1.00\nCopyright (c) the Linecutter project. MIT License: "
                             "see the LICENSE file.\n",
                             ""},
                      Answer{{"--colour"}, 64, "", "linecutter: unknown option '--colour'"},
                      Answer{{"extra"}, 64, "", "linecutter: unexpected argument 'extra'"},
                      Answer{{"--drive", "C:=/nonexistent"}, 64, "", "linecutter: --drive"}));

// As coreutils do: help or version that cannot be written is a failure, and
// says so where it can.
TEST(CommandLineOutput, HelpAndVersionOnAFullDiskExitWith1) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    ScratchDirectory scratch;
    PtySession::Options options;
    options.program = LINECUTTER_BINARY;
    options.workingDirectory = scratch.Root().string();
    options.arguments = {option};
    options.standardOutputFile = "/dev/full";
    PtySession run(options);
    EXPECT_EQ(run.WaitForExit(), 1);
    EXPECT_EQ(run.StandardError(), "linecutter: write error: No space left on device\n");
  }
}

}  // namespace
}  // namespace lc::test
