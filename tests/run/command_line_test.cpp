/*
 * Drives RunCommandLine in-process against the fixture's platform, which records output, screen
 * presents and installs instead of performing them on a real console. The parameterized cases
 * cover command lines that are answered or refused before a run starts, and check that the scratch
 * tree is left as it was. The RunTest cases cover failed writes, the help text, and command lines
 * that do go on into a run. Those runs are headless and end with 103 at the first dialog, which is
 * how a test tells that the options were accepted.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system_error.h"
#include "run/run_fixture.h"
#include "scan/kernels/scan_kernels.h"

namespace lc::test {
namespace {

enum class Stream { StandardOutput, StandardError };

// A command line that is not a run: its exit code, the stream its text goes
// to and how that text begins.
struct OptionCase {
  // What follows the program's name; the test puts "linecutter" in front.
  std::vector<std::string> arguments;
  int exitCode;
  Stream stream;
  // Only the beginning is compared, so a case need not repeat the hint or the rest of the help.
  std::string start;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OptionCase; a failing case is then named by its arguments.
void PrintTo(const OptionCase& c, std::ostream* out) {
  for (const std::string& argument : c.arguments) *out << argument << ' ';
}

class CommandLineTest : public ::testing::TestWithParam<OptionCase>, public RunWorld {};

// Nothing is drawn, nothing opened or written: not even with a BBS and its
// settings in place.
TEST_P(CommandLineTest, AnswersWithoutDrawingOrTouchingAFile) {
  const OptionCase& c = GetParam();
  SealProgram();
  // The cases lean on this tree: BBS and BBS/LOGS are directories that --drive can name, and
  // LCUT.CFG is a file, which --drive must refuse although it exists.
  scratch.WriteFile("run/LCUT.CFG", "BBS\\\r\nLOGON5\r\n");
  scratch.MakeDirectory("run/BBS/LOGS");
  scratch.MakeDirectory("run/BBS/TEXT");
  std::vector<std::string> arguments{"linecutter"};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());

  EXPECT_EQ(RunCommandLine(arguments, state), c.exitCode);

  const std::string& shown = c.stream == Stream::StandardOutput ? platform.process.standardOutput
                                                                : platform.process.standardError;
  // The stream that the case does not name, which has to stay empty.
  const std::string& silent = c.stream == Stream::StandardOutput ? platform.process.standardError
                                                                 : platform.process.standardOutput;
  EXPECT_TRUE(shown.starts_with(c.start)) << shown;
  EXPECT_TRUE(shown.ends_with("\n"));
  EXPECT_EQ(silent, "");
  if (c.stream == Stream::StandardError) {
    // One line, with the hint.
    EXPECT_EQ(shown.find('\n'), shown.size() - 1) << shown;
    EXPECT_TRUE(shown.ends_with(" (see linecutter --help)\n")) << shown;
  }
  EXPECT_EQ(platform.terminal.Presents(), 0);
  // A run that starts raises this count to 1, as WithNoArgumentsTheRunGoesOn shows.
  EXPECT_EQ(platform.process.installs, 0);
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.Root())) {
    entries.push_back(std::filesystem::relative(entry.path(), scratch.Root()).generic_string());
  }
  // Directory iteration has no fixed order, so the list is sorted before it is compared with the
  // expected one, which is written in sorted order.
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"root", "run", "run/BBS", "run/BBS/LOGS",
                                               "run/BBS/TEXT", "run/LCUT.CFG"}));
}

TEST_F(RunTest, HelpAndVersionThatCannotBeWrittenExitWith1) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    // Both options share one platform, so the first one's message must go before the second is
    // compared.
    platform.process.standardError.clear();
    platform.process.standardOutputFailure = ENOSPC;
    // The command line itself is right, so the failed write gives 1 and not the usage code 64.
    EXPECT_EQ(RunCommandLine({"linecutter", option}, state), 1);
    EXPECT_EQ(platform.process.standardError,
              "linecutter: write error: " + SystemErrorText(ENOSPC) + "\n");
  }
}

// The whole line is judged before anything is answered: a bad option after --help or --version
// still gives 64. A long option may be shortened, as --vers is; of the cluster -yz only the first
// unknown letter is named; and after -- even --help is a plain argument. In --drive the letter's
// case and its colon do not matter, so C:=BBS and c=BBS/LOGS name the same drive twice.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineTest,
    ::testing::Values(
        OptionCase{{"--help"}, 0, Stream::StandardOutput, "Usage: linecutter [--drive X:=DIR]..."},
        OptionCase{{"--version"}, 0, Stream::StandardOutput, "linecutter 1.00\n"},
        OptionCase{{"--vers"}, 0, Stream::StandardOutput, "linecutter 1.00\n"},
        OptionCase{{"--drive", "C:=BBS", "--help"}, 0, Stream::StandardOutput, "Usage:"},
        OptionCase{{"--frobnicate"},
                   64,
                   Stream::StandardError,
                   "linecutter: unknown option '--frobnicate'"},
        OptionCase{{"-x"}, 64, Stream::StandardError, "linecutter: unknown option '-x'"},
        OptionCase{
            {"--version", "-yz"}, 64, Stream::StandardError, "linecutter: unknown option '-y'"},
        OptionCase{{"-"}, 64, Stream::StandardError, "linecutter: unexpected argument '-'"},
        OptionCase{{"--", "--help"},
                   64,
                   Stream::StandardError,
                   "linecutter: unexpected argument '--help'"},
        OptionCase{{"--help=yes"}, 64, Stream::StandardError, "linecutter: unknown option"},
        OptionCase{
            {"LCUT.CFG"}, 64, Stream::StandardError, "linecutter: unexpected argument 'LCUT.CFG'"},
        OptionCase{{"--version", "now"},
                   64,
                   Stream::StandardError,
                   "linecutter: unexpected argument 'now'"},
        OptionCase{
            {"--drive"}, 64, Stream::StandardError, "linecutter: option '--drive' wants a value"},
        OptionCase{{"--drive", "C:BBS"},
                   64,
                   Stream::StandardError,
                   "linecutter: --drive wants X:=DIR, not 'C:BBS'"},
        OptionCase{{"--drive", "CD:=BBS"},
                   64,
                   Stream::StandardError,
                   "linecutter: --drive wants X:=DIR, not 'CD:=BBS'"},
        OptionCase{{"--drive", "1:=BBS"},
                   64,
                   Stream::StandardError,
                   "linecutter: --drive wants X:=DIR, not '1:=BBS'"},
        OptionCase{{"--drive", "C:="},
                   64,
                   Stream::StandardError,
                   "linecutter: --drive wants X:=DIR, not 'C:='"},
        OptionCase{{"--drive", "C:=BBS", "--drive", "c=BBS/LOGS"},
                   64,
                   Stream::StandardError,
                   "linecutter: drive C: is given twice"},
        OptionCase{{"--drive", "C:=NOWHERE"},
                   64,
                   Stream::StandardError,
                   "linecutter: --drive C:=NOWHERE: 'NOWHERE' is not an existing directory"},
        OptionCase{{"--drive", "C:=LCUT.CFG"},
                   64,
                   Stream::StandardError,
                   "linecutter: --drive C:=LCUT.CFG: 'LCUT.CFG' is not an existing directory"},
        OptionCase{{"--help", "--bogus"},
                   64,
                   Stream::StandardError,
                   "linecutter: unknown option '--bogus'"}));

TEST_F(RunTest, TheHelpNamesEveryOptionTheFilesAndTheExitCodes) {
  EXPECT_EQ(RunCommandLine({"linecutter", "--help"}, state), 0);
  const std::string& help = platform.process.standardOutput;
  // The exit codes are sought with their surrounding spaces, so that a digit inside another number
  // or word does not count as a match.
  for (const char* part :
       {"--drive X:=DIR", "--help", "--version", "LCUT.CFG", "RENEGADE.DAT", "SYSOP*.LOG",
        "LCUT.DAT", ".ANS", ".MSG", "  0 ", "  1 ", "  64 ", "  255 "}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  // Each line fits an 80-column terminal.
  for (std::size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos;
       start = end + 1) {
    // The length leaves out the line break, so 79 keeps the last column free. Text after the final
    // line break would not be measured, but AnswersWithoutDrawingOrTouchingAFile requires the help
    // to end with one.
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  }
}

TEST_F(RunTest, WithNoArgumentsTheRunGoesOn) {
  SealProgram();
  // No LCUT.CFG and no keyboard: the first-run dialog's read fails with 103.
  platform.terminal.SetHeadless();
  EXPECT_EQ(RunCommandLine({"linecutter"}, state), 103);
  EXPECT_EQ(platform.process.installs, 1);
}

// LINECUTTER_SCAN_PATH names a path this processor lacks, or none at all:
// refused as a bad command line is, before the run, with one line naming
// the paths that run here. One it runs is what the scan takes.
TEST_F(RunTest, AForcedScanPathIsTakenOnlyWhereItRuns) {
  SealProgram();
  platform.terminal.SetHeadless();
  const ProcessorFeatures features = ReadProcessorFeatures();
  // Names that are refused on any processor: the match is exact, so neither upper case nor a
  // trailing space is forgiven. Paths that this processor lacks join them in the loop below.
  std::vector<std::string> refused = {"avx10", "AVX2", "plain ", "fastest"};
  for (const ScanPath path : kScanPaths) {
    const std::string name(ScanPathName(path));
    if (!ScanPathRuns(path, features)) {
      refused.push_back(name);
      continue;
    }
    // A fresh state for each name, so that scanPath cannot be left over from the one before. The
    // platform behind it is shared, and its counts go on growing.
    ProgramState run(platform.services);
    EXPECT_EQ(RunCommandLine({"linecutter"}, run, name), 103) << name;
    EXPECT_EQ(run.scanPath, path) << name;
  }
  // The accepted paths have already run and raised these counts, so the refusals are held against
  // the values reached here, not against 0.
  const int installs = platform.process.installs;
  const int presents = platform.terminal.Presents();
  for (const std::string& name : refused) {
    platform.process.standardError.clear();
    ProgramState run(platform.services);
    EXPECT_EQ(RunCommandLine({"linecutter"}, run, name), 64) << name;
    const std::string& error = platform.process.standardError;
    EXPECT_TRUE(error.starts_with("linecutter: LINECUTTER_SCAN_PATH=" + name + ": ")) << error;
    // The list of usable paths begins with plain, whatever the processor offers.
    EXPECT_NE(error.find("runs plain"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), error.size() - 1) << error;
  }
  EXPECT_EQ(platform.process.installs, installs);
  EXPECT_EQ(platform.terminal.Presents(), presents);
  // Set but empty, it chooses nothing.
  ProgramState run(platform.services);
  // An empty string is a value that was passed, unlike the missing argument in the tests above,
  // yet it leads to the same run with scanPath left unset.
  EXPECT_EQ(RunCommandLine({"linecutter"}, run, std::string()), 103);
  EXPECT_EQ(run.scanPath, std::nullopt);
}

TEST_F(RunTest, TheUsageExitCodeIsThatOfSysexits) {
  // The cases above compare with a literal 64; this ties the function's result to the same number.
  EXPECT_EQ(UsageExitCode(), 64);
}

}  // namespace
}  // namespace lc::test
