// scripts/check_layers over a small tree of one planted file, held to the
// project's own layers.txt: what it lets through and what it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/scratch_directory.h"

namespace lc::test {
namespace {

// The status is what pclose returns, an encoded wait status and not the plain exit code, so it is
// only ever compared with zero. It stays -1, with no output, when the shell could not be started.
struct Verdict {
  int status;
  std::string output;
};

// Runs the check over a tree with the project's layers.txt and `file`
// holding `text`.
Verdict CheckTree(const std::string& file, const std::string& text) {
  ScratchDirectory tree;
  std::filesystem::copy_file(std::string(LINECUTTER_SOURCE_DIR) + "/layers.txt",
                             tree.PathOf("layers.txt"));
  tree.WriteFile(file, text);
  tree.WriteFile("tests/support/exit_of.h", "");
  tree.WriteFile("src/io/text_file.h", "");
  tree.WriteFile("src/fakes/sound_log.h", "");
  // The quotes keep a path with spaces in one piece. popen hands back standard output only, so
  // standard error is joined to it and a fault's line is found on either.
  const std::string command = "bash '" + std::string(LINECUTTER_SOURCE_DIR) +
                              "/scripts/check_layers' '" + tree.Root().string() + "' 2>&1";
  Verdict verdict{-1, {}};
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return verdict;
  // A line longer than 511 characters arrives in pieces, which the appending joins again.
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) verdict.output += buffer;
  // Waits for the script to end, and comes after the output has been read to its end, so the
  // script is not cut off while still writing.
  verdict.status = ::pclose(pipe);
  return verdict;
}

struct Case {
  const char* file;
  const char* text;
  const char* refusal;  // a piece of the fault's line, or nullptr when the file is let through
};

// Each row gets a tree of its own. Several rows plant the same src/io/a.cpp and differ only in the
// include, so the piece of text tells which rule refused it. The src/odd row has no include at
// all: the folder alone is enough for a refusal.
const Case kCases[] = {
    {"src/console/a.cpp", "#include \"io/text_file.h\"\n", nullptr},
    {"src/io/a.cpp", "#include \"console/console.h\"\n", "io may not include console"},
    {"src/scan/a.cpp", "#include \"config/bbs_config.h\"\n", "scan may not include config"},
    {"src/io/a.cpp", "#include \"../console/console.h\"\n", "climbs"},
    {"src/io/a.cpp", "#include \"text_file.h\"\n", "without its folder"},
    {"src/odd/a.h", "", "'odd' has no place"},
    {"src/main.cpp", "#include \"run/run_sequence.h\"\n", nullptr},
    {"tools/a.cpp", "#include \"fakes/sound_log.h\"\n", "tools may not include fakes"},
    {"bench/a.cpp", "#include \"support/exit_of.h\"\n", "no header of bench or src"},
    {"tests/io/a_test.cpp", "#include \"support/exit_of.h\"\n#include \"fakes/sound_log.h\"\n",
     nullptr},
    {"tests/io/a_test.cpp", "#include \"io/a_helper.h\"\n", "no header of tests or src"},
    {"src/scan/kernels/avx2.cpp", "#include <immintrin.h>\n#include <cpuid.h>\n", nullptr},
    {"src/platform/a.cpp", "#include <x86intrin.h>\n#include <unistd.h>\n", nullptr},
    {"src/console/a.cpp", "#include <emmintrin.h>\n", "<emmintrin.h>, which only"},
    {"src/io/a.cpp", "#include <unistd.h>\n", "<unistd.h>, which only"},
    {"src/run/a.cpp", "#include <getopt.h>\n#include <vector>\n", nullptr},
    {"tests/io/a_test.cpp", "#include <arm_neon.h>\n", "<arm_neon.h>, which only"},
};

TEST(CheckLayersTest, LetsThroughWhatTheLayersAllowAndNamesEveryOtherInclude) {
  for (const Case& test : kCases) {
    SCOPED_TRACE(std::string(test.file) + ": " + test.text);
    const Verdict verdict = CheckTree(test.file, test.text);
    if (test.refusal == nullptr) {
      EXPECT_EQ(verdict.status, 0) << verdict.output;
    } else {
      // A check that could not run also gives a status other than zero, so the refusal's text must
      // be found as well.
      EXPECT_NE(verdict.status, 0) << verdict.output;
      EXPECT_NE(verdict.output.find(test.refusal), std::string::npos) << verdict.output;
    }
  }
}

}  // namespace
}  // namespace lc::test
