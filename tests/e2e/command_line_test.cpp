// The command line of the real program: answers that draw nothing on the
// terminal and touch no file, on the stream and with the exit code a Unix
// tool gives.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/scratch_bbs.h"
#include "scan/kernels/scan_kernels.h"
#include "shared/scan_path.h"
#include "support/pty_session.h"
#include "support/scratch_directory.h"

namespace lc::test {
namespace {

// Starts the real binary in a pseudo-terminal session and judges it from outside: exit code, both
// standard streams, terminal bytes and what is left in its directory. Table rows drive the option
// checks, while the scan-path checks steer the program through an environment variable set in the
// test process itself. That variable has to be set before the session is constructed, because a
// child takes its environment at the start, and is removed again so that later tests in the same
// process do not inherit it.
struct Answer {
  std::vector<std::string> arguments;
  int exitCode;
  std::string standardOutputStart;
  std::string standardErrorStart;
};

class CommandLine : public ::testing::TestWithParam<Answer> {};

// Each row gets its own empty scratch directory as working directory, so that anything found there
// afterwards was made by the program.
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
  // A prefix of "" matches any text, so the checks above cannot notice output on a stream that
  // should be silent. For "--help" the expected error text is "", and only this comparison fails
  // if something is written there.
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
    // Writes to this device fail with ENOSPC, which gives the "No space left on device" text
    // expected on standard error below.
    options.standardOutputFile = "/dev/full";
    PtySession run(options);
    EXPECT_EQ(run.WaitForExit(), 1);
    EXPECT_EQ(run.StandardError(), "linecutter: write error: No space left on device\n");
  }
}

// The scan's path forced through the environment, as a test or a benchmark
// forces it: every path this processor runs gives the same tally as the
// path the program chooses itself; one it lacks, or a name of none, is
// refused before anything is drawn or opened.
class ForcedScanPath : public ::testing::TestWithParam<ScanPath> {
 protected:
  // Runs over a fresh copy of the sample logs and returns the tally, or "" if none was written. As
  // two runs without a tally would compare equal, callers must check exitCode too.
  static std::string TallyOfARun(const std::string& forced, int& exitCode) {
    ScratchBbs bbs;
    bbs.Complete(static_cast<std::uint8_t>(bbs.CopySampleLogs()));
    if (forced.empty()) {
      // An empty name means the program's own choice, so a value inherited from the caller's shell
      // must not force a path here.
      unsetenv("LINECUTTER_SCAN_PATH");
    } else {
      setenv("LINECUTTER_SCAN_PATH", forced.c_str(), 1);
    }
    PtySession run(bbs.RunOptions());
    exitCode = run.WaitForExit();
    unsetenv("LINECUTTER_SCAN_PATH");
    return bbs.Scratch().Exists("LCUT.DAT") ? bbs.Scratch().ReadFile("LCUT.DAT") : "";
  }
};

TEST_P(ForcedScanPath, GivesTheSameTallyOrIsRefused) {
  const std::string name(ScanPathName(GetParam()));
  int exitCode = -1;
  const std::string chosen = TallyOfARun("", exitCode);
  ASSERT_EQ(exitCode, 0);
  // An unsupported path takes the refusal branch, where an empty directory suffices because the
  // program must stop before it opens anything.
  if (!ScanPathRuns(GetParam(), ReadProcessorFeatures())) {
    ScratchDirectory scratch;
    PtySession::Options options;
    options.program = LINECUTTER_BINARY;
    options.workingDirectory = scratch.Root().string();
    setenv("LINECUTTER_SCAN_PATH", name.c_str(), 1);
    PtySession run(options);
    EXPECT_EQ(run.WaitForExit(), 64);
    unsetenv("LINECUTTER_SCAN_PATH");
    EXPECT_TRUE(run.StandardError().starts_with("linecutter: LINECUTTER_SCAN_PATH=" + name))
        << run.StandardError();
    EXPECT_EQ(run.TerminalBytes(), "");
    EXPECT_TRUE(std::filesystem::is_empty(scratch.Root()));
    GTEST_SKIP() << "this processor has no " << name << " path: only its refusal was tried";
  }
  // The call fills exitCode, so the check of the code has to follow as a separate statement.
  EXPECT_EQ(TallyOfARun(name, exitCode), chosen);
  EXPECT_EQ(exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, ForcedScanPath, ::testing::ValuesIn(kScanPaths),
                         [](const ::testing::TestParamInfo<ScanPath>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, and they must be unique within the suite.
                           return std::string(ScanPathName(info.param));
                         });

TEST(ForcedScanPathTest, ANameOfNoPathIsRefusedBeforeAnythingIsDrawn) {
  ScratchDirectory scratch;
  PtySession::Options options;
  options.program = LINECUTTER_BINARY;
  options.workingDirectory = scratch.Root().string();
  setenv("LINECUTTER_SCAN_PATH", "avx10", 1);
  PtySession run(options);
  EXPECT_EQ(run.WaitForExit(), 64);
  unsetenv("LINECUTTER_SCAN_PATH");
  EXPECT_TRUE(run.StandardError().starts_with("linecutter: LINECUTTER_SCAN_PATH=avx10: "))
      << run.StandardError();
  // The first line end is also the last character, so the refusal is exactly one line. Empty text
  // would pass too, since both sides become npos; the prefix check above rules that out.
  EXPECT_EQ(run.StandardError().find('\n'), run.StandardError().size() - 1);
  EXPECT_EQ(run.TerminalBytes(), "");
  EXPECT_TRUE(std::filesystem::is_empty(scratch.Root()));
}

}  // namespace
}  // namespace lc::test
