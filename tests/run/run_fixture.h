#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/console_fixture.h"
#include "io/process_exit.h"
#include "run/program_seal.h"
#include "shared/program_state.h"
#include "support/scratch_directory.h"
#include "support/screen_text.h"
#include "support/test_platform.h"

namespace lc::test {

// One run's program state over scripted services and real files in a
// scratch directory: the current directory is "run/", the root "root/".
// Nothing exists until a test writes it. The scripted process reports no
// loaded image until SealProgram.
//
// With the real root, absolute paths are the machine's own (as the drive
// map hands them on).
enum class Root { Scratch, Real };

struct RunWorld {
  explicit RunWorld(Root root = Root::Scratch)
      : platform{scratch.PathOf("run"), root == Root::Real ? "/" : scratch.PathOf("root")} {
    scratch.MakeDirectory("run");
    scratch.MakeDirectory("root");
  }

  // Makes the start-up check pass: the scripted process reports the CRC
  // that the seal of this test program (sealed by the build as the program
  // is) records.
  void SealProgram() { platform.process.imageCrc = ThisImagesSeal().crc; }

  std::string Row(int row, int first = 1, int last = kScreenColumns) {
    return RowText(state.console.Cells(), row, first, last);
  }

  // True when some row of the screen holds `text`.
  bool ScreenHolds(std::string_view text) {
    for (int row = 1; row <= kScreenRows; ++row) {
      if (Row(row).find(text) != std::string::npos) return true;
    }
    return false;
  }

  // Standard error after the line that says why a run stopped (the first
  // one, which every run with an exit code other than 0 writes): the notes.
  std::string NotesAfterStopLine(int exitCode) const {
    const std::string& written = platform.process.standardError;
    if (exitCode == 0) return written;
    EXPECT_TRUE(written.starts_with("linecutter: ")) << written;
    const std::size_t end = written.find('\n');
    return end == std::string::npos ? "" : written.substr(end + 1);
  }

  ScratchDirectory scratch;
  TestPlatform platform;
  ProgramState state{platform.services};
};

class RunTest : public ::testing::Test, public RunWorld {};

}  // namespace lc::test
