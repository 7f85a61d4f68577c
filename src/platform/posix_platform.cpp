#include "platform/posix_platform.h"

#include "platform/posix_file_system.h"
#include "platform/posix_process.h"
#include "platform/posix_speaker.h"
#include "platform/posix_terminal.h"
#include "platform/signal_state.h"
#include "platform/standard_streams.h"
#include "platform/system_clock.h"

namespace lc {

// Declared in the order of their dependencies, so that they are destroyed in
// reverse: the process puts the handlers back before the terminal restores
// its modes and closes.
struct PosixPlatform::Parts {
  explicit Parts(std::string divideReport)
      : files(".", "/", &signals.temporaryFiles),
        terminal(signals),
        speaker(terminal, signals),
        process(signals, std::move(divideReport)),
        services{files, terminal, speaker, clock, process} {}

  SignalState signals;
  PosixFileSystem files;
  PosixTerminal terminal;
  PosixSpeaker speaker;
  SystemClock clock;
  PosixProcess process;
  Platform services;
};

// The standard streams are made safe before the parts open anything (the
// signal state's pipe is the first).
std::unique_ptr<PosixPlatform::Parts> PosixPlatform::MakeParts(std::string divideReport) {
  PrepareStandardStreams();
  return std::make_unique<Parts>(std::move(divideReport));
}

PosixPlatform::PosixPlatform(std::string divideReport)
    : parts_(MakeParts(std::move(divideReport))) {}

PosixPlatform::~PosixPlatform() = default;

Platform& PosixPlatform::Services() {
  return parts_->services;
}

}  // namespace lc
