// Feeds arbitrary bytes to the configuration phases, once as LCUT.CFG through
// ReadSettings and once as RENEGADE.DAT through LoadBbsPaths. Neither may
// crash, read outside its data or give a string longer than 255 characters.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/bbs_config.h"
#include "config/program_config.h"
#include "fakes/fake_clock.h"
#include "fakes/scripted_process.h"
#include "fakes/scripted_speaker.h"
#include "fakes/scripted_terminal.h"
#include "io/process_exit.h"
#include "platform/posix_file_system.h"
#include "shared/program_state.h"

namespace {

// One directory per fuzzing process, emptied after every input.
std::string WorkDirectory() {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("linecutter-fuzz-" + std::to_string(getpid()));
  std::filesystem::create_directories(path);
  return path.string();
}

void WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Require(bool condition) {
  if (!condition) std::abort();
}

void RunPhase(lc::ProgramState& state, void (*phase)(lc::ProgramState&)) {
  try {
    phase(state);
  } catch (const lc::ProcessExit& exit) {
    Require(exit.code == 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string directory = WorkDirectory();
  WriteBytes(directory + "/LCUT.CFG", data, size);
  WriteBytes(directory + "/RENEGADE.DAT", data, size);

  lc::SoundLog sounds;
  lc::PosixFileSystem files(directory, directory);
  lc::ScriptedTerminal terminal;
  lc::ScriptedSpeaker speaker(sounds);
  lc::FakeClock clock;
  lc::ScriptedProcess process;
  lc::Platform services{files, terminal, speaker, clock, process};
  lc::ProgramState state(services);

  RunPhase(state, lc::ReadSettings);
  Require(state.settings.bbsDirectory.size() <= 255);
  Require(state.settings.bulletinName.size() <= 255);

  // The directory from the settings is the fuzzer's; read the record from ours.
  state.settings.bbsDirectory.clear();
  state.io.pendingIoError = 0;
  RunPhase(state, lc::LoadBbsPaths);
  Require(state.bbsPaths.textDirectory.size() <= 255);
  Require(state.bbsPaths.logDirectory.size() <= 255);
  Require(state.settings.bulletinName.size() <= 255);

  state.settingsFile.Close(lc::Unguarded);
  std::filesystem::remove_all(directory);
  return 0;
}
