#include "platform/signal_state.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string_view>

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

// The name and the reason of each signal that ends a run so.
struct SignalText {
  int signal;
  std::string_view name;
  std::string_view reason;
};

constexpr SignalText kSignalTexts[] = {
    {SIGTERM, "SIGTERM", "asked to terminate"},
    {SIGHUP, "SIGHUP", "the terminal hung up"},
    {SIGQUIT, "SIGQUIT", "the quit key was pressed"},
    {SIGXCPU, "SIGXCPU", "the limit of processor time was reached"},
    {SIGALRM, "SIGALRM", "an alarm clock went off"},
    {SIGVTALRM, "SIGVTALRM", "a virtual timer ran out"},
    {SIGPROF, "SIGPROF", "a profiling timer ran out"},
    {SIGUSR1, "SIGUSR1", "user-defined signal 1"},
    {SIGUSR2, "SIGUSR2", "user-defined signal 2"},
};

// Writes the line without building a string: a handler may not allocate.
void WriteSignalLine(int signal) {
  std::string_view name = "another signal";
  std::string_view reason = "it ends the run";
  for (const SignalText& text : kSignalTexts) {
    if (text.signal == signal) {
      name = text.name;
      reason = text.reason;
    }
  }
  constexpr std::string_view kWhat = "linecutter: run ended by signal: ";
  constexpr std::string_view kBetween = ": ";
  for (const std::string_view part : {kWhat, name, kBetween, reason, std::string_view("\n")}) {
    WriteAllToDescriptor(STDERR_FILENO, part.data(), part.size());
  }
}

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
  WriteSignalLine(signal);
  // A quit or a processor limit dumps core by default: not for a run that
  // ended as asked.
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  ::raise(signal);
  // Inside the handler the signal is blocked: let it strike now.
  sigset_t pending;
  sigemptyset(&pending);
  sigaddset(&pending, signal);
  ::sigprocmask(SIG_UNBLOCK, &pending, nullptr);
  // Not reached: the default action of every signal handed here ends the
  // process. Should it not, the status still reads as no run-time error.
  constexpr int kEndedBySignal = 128;
  ::_exit(kEndedBySignal + signal);
}

}  // namespace lc
