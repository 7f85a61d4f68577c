#include "platform/signal_state.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/write_all.h"
#include "terminal/ansi_sequences.h"
#include "terminal/end_position.h"

#ifdef __linux__
#include <linux/kd.h>
#endif

namespace lc {

namespace {

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "signal handlers need lock-free atomics");

// Written in one piece at every way out: attributes off, cursor shown,
// auto-wrap back on.
constexpr char kRestoreBytes[] = "\x1b[0m\x1b[?25h\x1b[?7h";
static_assert(sizeof kRestoreBytes - 1 ==
              ansi::kResetAttributes.size() + ansi::kShowCursor.size() + ansi::kAutoWrapOn.size());

}  // namespace

SignalState::SignalState() {
  int ends[2];
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
    wakeRead_ = ends[0];
    wakeWrite_ = ends[1];
  }
}

SignalState::~SignalState() {
  if (wakeRead_ >= 0) ::close(wakeRead_);
  if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

void SignalState::Wake() {
  if (wakeWrite_ < 0) return;
  const int savedErrno = errno;
  const char byte = 1;
  // A full pipe already wakes the reader.
  [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &byte, 1);
  errno = savedErrno;
}

void SignalState::DrainWake() {
  char bytes[64];
  while (wakeRead_ >= 0 && ::read(wakeRead_, bytes, sizeof bytes) > 0) {
  }
}

void SignalState::RestoreTerminal() {
  const int savedErrno = errno;
  [[maybe_unused]] const int tone = toneDescriptor.exchange(-1);
#ifdef __linux__
  if (tone >= 0) ::ioctl(tone, KIOCSOUND, 0);
#endif
  if (modesApplied.exchange(false)) {
    WriteAllToDescriptor(terminalDescriptor, kRestoreBytes, sizeof kRestoreBytes - 1);
    ::tcsetattr(terminalDescriptor, TCSANOW, &savedModes);
  }
  errno = savedErrno;
}

void SignalState::RestoreTerminalAtEnd() {
  const int row = endRow.load();
  if (modesApplied.load() && row > 0) {
    const int savedErrno = errno;
    char bytes[kEndSequenceLimit];
    const std::size_t length = EndSequence(EndPosition{row, endOnNewLine.load()}, bytes);
    WriteAllToDescriptor(terminalDescriptor, bytes, length);
    errno = savedErrno;
  }
  RestoreTerminal();
}

void SignalState::ReapplyModes() {
  if (terminalDescriptor < 0) return;
  const int savedErrno = errno;
  ::tcsetattr(terminalDescriptor, TCSANOW, &appliedModes);
  modesApplied.store(true);
  errno = savedErrno;
}

void SignalState::ExitForSignal(int signal) {
  temporaryFiles.RemoveAll();
  RestoreTerminalAtEnd();
  ::_exit(kTerminateExitBase + signal);
}

}  // namespace lc
