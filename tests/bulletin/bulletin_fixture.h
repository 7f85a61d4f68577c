#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/bulletin_writer.h"
#include "io/process_exit.h"
#include "shared/program_state.h"
#include "support/faulty_file_system.h"
#include "support/forwarding_terminal.h"
#include "support/scratch_directory.h"
#include "support/test_platform.h"

namespace lc::test {

// The scripted terminal, noting at each Present how many sound events came
// before it, so that a test can tell whether a message showed after an alarm.
class SoundOrderTerminal final : public ForwardingTerminal {
 public:
  SoundOrderTerminal(Terminal& inner, const SoundLog& sounds)
      : ForwardingTerminal(inner), sounds_(sounds) {}

  void Present(const ScreenCells& cells, std::span<const ScreenRect> scrolls,
               std::uint32_t dirtyRows, bool wholeScreenCleared, CursorPosition cursor) override {
    soundsBeforePresent.push_back(sounds_.size());
    Inner().Present(cells, scrolls, dirtyRows, wholeScreenCleared, cursor);
  }

  std::vector<std::size_t> soundsBeforePresent;

 private:
  const SoundLog& sounds_;
};

// A scratch BBS for the bulletin writer: the current directory and the root
// are both the scratch directory, LCUT.DAT lies in it, and the bulletin base
// path is "\BBS\TEXT\HANGUPS", so the bulletins are BBS/TEXT/HANGUPS.ANS and
// .MSG in it. Files go through a FaultyFileSystem, so that a test can make
// any operation fail.
class BulletinFixture : public ::testing::Test {
 public:
  static constexpr std::string_view kAnsFile = "BBS/TEXT/HANGUPS.ANS";
  static constexpr std::string_view kMsgFile = "BBS/TEXT/HANGUPS.MSG";

  BulletinFixture() {
    scratch.MakeDirectory("BBS/TEXT");
    state.settings.bulletinName = "\\BBS\\TEXT\\HANGUPS";
    state.console.StartConsole();
  }

  void WriteTally(std::string_view bytes) const { scratch.WriteFile("LCUT.DAT", bytes); }

  // Runs the writer; the exit it ended the run with, if it did.
  std::optional<ProcessExit> RunWriter() {
    try {
      BulletinWriter(state);
    } catch (const ProcessExit& exit) {
      return exit;
    }
    return std::nullopt;
  }

  // The names in BBS/TEXT, where no new file may stay behind.
  std::set<std::string> TextDirectoryNames() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.PathOf("BBS/TEXT"))) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  std::string Ans() const { return scratch.ReadFile(kAnsFile); }
  std::string Msg() const { return scratch.ReadFile(kMsgFile); }

  ScratchDirectory scratch;
  TestPlatform platform{scratch.Root().string(), scratch.Root().string()};
  SoundOrderTerminal terminal{platform.terminal, platform.sounds};
  FaultyFileSystem files{platform.disk};
  Platform services{files, terminal, platform.speaker, platform.clock, platform.process};
  ProgramState state{services};
};

}  // namespace lc::test
