#include "platform/win_platform.h"

#include "platform/system_clock.h"
#include "platform/win_console_state.h"
#include "platform/win_file_system.h"
#include "platform/win_process.h"
#include "platform/win_speaker.h"
#include "platform/win_terminal.h"

namespace lc {

// Declared in the order of their dependencies, so that they are destroyed in
// reverse: the process takes its handlers away and the speaker falls silent
// before the terminal restores the console and closes it.
struct WinPlatform::Parts {
  explicit Parts(std::string divideReport)
      : files(".", "/", &console.temporaryFiles),
        terminal(console),
        speaker(terminal),
        process(console, std::move(divideReport)),
        services{files, terminal, speaker, clock, process} {}

  WinConsoleState console;
  WinFileSystem files;
  WinTerminal terminal;
  WinSpeaker speaker;
  SystemClock clock;
  WinProcess process;
  Platform services;
};

WinPlatform::WinPlatform(std::string divideReport)
    : parts_(std::make_unique<Parts>(std::move(divideReport))) {}

WinPlatform::~WinPlatform() = default;

Platform& WinPlatform::Services() {
  return parts_->services;
}

}  // namespace lc
