#pragma once

#include <string>

#include "console/console.h"
#include "fakes/fake_clock.h"
#include "fakes/scripted_process.h"
#include "fakes/scripted_speaker.h"
#include "fakes/scripted_terminal.h"
#include "fakes/sound_log.h"
#include "platform/platform.h"
#include "support/native_file_system.h"

namespace lc::test {

// Scripted platform services for one test: the real file services rooted in
// a test's own directories (or a replacement file system), a scripted
// terminal, speaker and process, and a fake clock. Speaker and clock share
// one sound log. A frame passes between any two readings of the clock, so
// that the console sends every write (the pacing has tests of its own).
struct TestPlatform {
  explicit TestPlatform(std::string currentDirectory = ".", std::string rootDirectory = "/",
                        FileSystem* replacementFiles = nullptr)
      : disk(std::move(currentDirectory), std::move(rootDirectory)),
        services{replacementFiles != nullptr ? *replacementFiles : disk, terminal, speaker, clock,
                 process} {
    clock.AdvanceOnEveryReading(Console::kFrame);
  }

  SoundLog sounds;
  test::NativeFileSystem disk;
  ScriptedTerminal terminal;
  ScriptedSpeaker speaker{sounds};
  FakeClock clock{sounds};
  ScriptedProcess process;
  Platform services;
};

}  // namespace lc::test
