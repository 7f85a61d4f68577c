#include "platform/posix_process.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/posix_loaded_image.h"
#include "platform/write_all.h"

namespace lc {

namespace {

// The one program-wide variable: signal handlers get no argument, so they
// find the signal state of the installed process here. Set by
// InstallHandlers, cleared by RestoreHandlers; handlers only read it.
std::atomic<SignalState*> installedSignals{nullptr};

constexpr int kDivideExitCode = 200;

void SetDefaultAction(int signal) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

// For the handlers that end the run.
void RestoreTerminal() {
  if (SignalState* signals = installedSignals) signals->RestoreTerminalAtEnd();
}

// For the handlers that end the run without unwinding it.
void RemoveTemporaryFiles() {
  if (SignalState* signals = installedSignals) signals->temporaryFiles.RemoveAll();
}

void OnInterrupt(int) {
  if (SignalState* signals = installedSignals) {
    signals->breakPending.store(true);
    // Typed at the terminal, the interrupt key may have thrown away output.
    signals->viewLost.store(true);
    signals->Wake();
  }
}

void OnResize(int) {
  if (SignalState* signals = installedSignals) {
    signals->viewLost.store(true);
    signals->Wake();
  }
}

// After a stop, or a stop that did not happen: the terminal takes its modes
// again and draws the screen afresh at its next use.
void MarkResumed(SignalState& signals) {
  signals.resumed.store(true);
  signals.Wake();
}

void OnContinue(int) {
  if (SignalState* signals = installedSignals) MarkResumed(*signals);
}

void OnTerminalStop(int);

void OnTerminate(int signal);

void InstallAction(int signal, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // A terminating signal interrupts a terminal write that blocks, so that a
  // frame held up by a terminal nobody reads cannot keep the run alive.
  action.sa_flags = handler == OnTerminate ? 0 : SA_RESTART;
  ::sigaction(signal, &action, previous);
}

void OnTerminalStop(int) {
  SignalState* signals = installedSignals;
  if (signals == nullptr) return;
  const int savedErrno = errno;
  const bool modesWereApplied = signals->modesApplied.load();
  signals->RestoreTerminal();
  // Stop as the default action would, and take the signal over again on
  // resume. Where no job control can stop the program (its process group is
  // orphaned, as when it leads its own session) the kernel discards the
  // stop and this returns at once; either way the run goes on in its own
  // modes, taken again here so that no key meets the terminal's own.
  SetDefaultAction(SIGTSTP);
  ::raise(SIGTSTP);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  InstallAction(SIGTSTP, OnTerminalStop, nullptr);
  if (modesWereApplied) signals->ReapplyModes();
  MarkResumed(*signals);
  errno = savedErrno;
}

void OnTerminate(int signal) {
  SignalState* signals = installedSignals;
  if (signals == nullptr) {
    SetDefaultAction(signal);
    ::raise(signal);
    return;
  }
  // A frame half written would stay on the screen: the terminal finishes it
  // and then ends the run. A second signal meanwhile ends it at once.
  if (signals->drawing.load() && signals->deferredExit.exchange(signal) == 0) return;
  signals->ExitForSignal(signal);
}

void OnCrash(int signal) {
  RemoveTemporaryFiles();
  RestoreTerminal();
  // Blocked while this handler runs, the signal strikes again with its
  // default action as soon as the handler returns.
  SetDefaultAction(signal);
  ::raise(signal);
}

void OnDivide(int) {
  RemoveTemporaryFiles();
  RestoreTerminal();
  if (SignalState* signals = installedSignals) {
    WriteAllToDescriptor(STDOUT_FILENO, signals->divideReport, signals->divideReportLength);
  }
  ::_exit(kDivideExitCode);
}

struct HandledSignal {
  int signal;
  void (*handler)(int);  // nullptr: ignored
};

constexpr HandledSignal kHandlers[] = {
    {SIGINT, OnInterrupt},     {SIGTERM, OnTerminate}, {SIGHUP, OnTerminate},
    {SIGQUIT, OnTerminate},    {SIGXCPU, OnTerminate}, {SIGALRM, OnTerminate},
    {SIGVTALRM, OnTerminate},  {SIGPROF, OnTerminate}, {SIGUSR1, OnTerminate},
    {SIGUSR2, OnTerminate},    {SIGSEGV, OnCrash},     {SIGBUS, OnCrash},
    {SIGILL, OnCrash},         {SIGABRT, OnCrash},     {SIGFPE, OnDivide},
    {SIGTSTP, OnTerminalStop}, {SIGCONT, OnContinue},  {SIGWINCH, OnResize},
    {SIGXFSZ, nullptr},
};

// A signal that the caller set to be ignored (nohup, a background job)
// stays ignored.
bool IgnoredAtStart(const struct sigaction& found) {
  return (found.sa_flags & SA_SIGINFO) == 0 && found.sa_handler == SIG_IGN;
}

}  // namespace

PosixProcess::PosixProcess(SignalState& signals, std::string divideReport)
    : signals_(signals), divideReport_(std::move(divideReport)) {}

PosixProcess::~PosixProcess() {
  RestoreHandlers();
}

int PosixProcess::WriteStandardOutputLine(std::string_view line) {
  return WriteAllToDescriptor(STDOUT_FILENO, line.data(), line.size());
}

void PosixProcess::WriteStandardErrorLine(std::string_view line) {
  WriteAllToDescriptor(STDERR_FILENO, line.data(), line.size());
}

std::optional<std::uint32_t> PosixProcess::LoadedImageCrc(const volatile void* exclude,
                                                          std::size_t excludeSize) {
  return LoadedImageCrcOfThisProgram(exclude, excludeSize);
}

void PosixProcess::InstallHandlers() {
  if (installed_) return;
  signals_.divideReport = divideReport_.data();
  signals_.divideReportLength = divideReport_.size();
  installedSignals.store(&signals_);
  static_assert(std::size(kHandlers) == kHandledSignals);
  for (int i = 0; i < kHandledSignals; ++i) {
    ::sigaction(kHandlers[i].signal, nullptr, &previous_[i]);
    if (IgnoredAtStart(previous_[i])) continue;
    if (kHandlers[i].handler == nullptr) {
      struct sigaction ignore = {};
      ignore.sa_handler = SIG_IGN;
      sigemptyset(&ignore.sa_mask);
      ::sigaction(kHandlers[i].signal, &ignore, nullptr);
    } else {
      InstallAction(kHandlers[i].signal, kHandlers[i].handler, nullptr);
    }
  }
  installed_ = true;
}

void PosixProcess::RestoreHandlers() {
  if (!installed_) return;
  for (int i = 0; i < kHandledSignals; ++i) {
    ::sigaction(kHandlers[i].signal, &previous_[i], nullptr);
  }
  installedSignals.store(nullptr);
  installed_ = false;
}

}  // namespace lc
