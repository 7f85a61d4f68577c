#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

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

// `body` followed by the seal the build appends: the magic word and the
// CRC-32 of the body, little-endian. The CRC comes straight from zlib, not
// from the program's own code.
inline std::string Sealed(std::string_view body) {
  const auto crc = static_cast<std::uint32_t>(
      ::crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  std::string file(body);
  file += kSealMagic;
  for (int shift = 0; shift < 32; shift += 8) file += static_cast<char>((crc >> shift) & 0xFF);
  return file;
}

// One run's program state over scripted services and real files in a
// scratch directory: the current directory is "run/", the root "root/",
// and the program's own file is "root/LINECUT.EXE", reached as
// "\LINECUT.EXE". Nothing exists until a test writes it.
//
// With the real root, absolute paths are the machine's own (as the drive
// map hands them on), and the program's file is reached by its full path.
enum class Root { Scratch, Real };

struct RunWorld {
  static constexpr std::string_view kExecutable = "root/LINECUT.EXE";

  explicit RunWorld(Root root = Root::Scratch)
      : platform{scratch.PathOf("run"), root == Root::Real ? "/" : scratch.PathOf("root"), nullptr,
                 root == Root::Real ? scratch.PathOf(kExecutable) : "\\LINECUT.EXE"} {
    scratch.MakeDirectory("run");
    scratch.MakeDirectory("root");
  }

  void SealProgram(std::string_view body = "the program's code") {
    scratch.WriteFile(kExecutable, Sealed(body));
  }

  std::string Row(int row, int first = 1, int last = kScreenColumns) const {
    return RowText(state.console.Cells(), row, first, last);
  }

  // True when some row of the screen holds `text`.
  bool ScreenHolds(std::string_view text) const {
    for (int row = 1; row <= kScreenRows; ++row) {
      if (Row(row).find(text) != std::string::npos) return true;
    }
    return false;
  }

  ScratchDirectory scratch;
  TestPlatform platform;
  ProgramState state{platform.services};
};

class RunTest : public ::testing::Test, public RunWorld {};

}  // namespace lc::test
