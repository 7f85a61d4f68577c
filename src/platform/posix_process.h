#pragma once

#include <csignal>
#include <string>

#include "platform/process.h"
#include "platform/signal_state.h"

namespace lc {

// The process's own services on POSIX.
//  - WriteStandardOutputLine and WriteStandardErrorLine write with write(2),
//    retried when interrupted or cut short; a failure (a closed pipe) is
//    dropped, standard output's given back as its errno. SIGPIPE is ignored from the program's
//    start (PrepareStandardStreams).
//  - LoadedImageCrc walks the program's segments in memory (posix_loaded_image.h).
//  - InstallHandlers takes over, with sigaction, every signal below that was
//    not ignored when it was called (a signal ignored then, as SIGHUP under
//    nohup or SIGINT in a background job, stays ignored):
//      SIGINT: sets the break flag that the terminal reports (TakeBreak);
//      SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGALRM, SIGVTALRM, SIGPROF,
//        SIGUSR1, SIGUSR2: end the run as the signal would
//        (SignalState::ExitForSignal: old files put back, temporary files
//        removed, terminal restored, a line on standard error, no core, the
//        signal raised again with its default action), once the terminal
//        has finished a frame it is writing;
//      SIGXFSZ: ignored, so that a write past the file-size limit fails
//        (EFBIG, 101) and the run ends as on a full disk;
//      SIGSEGV, SIGBUS, SIGILL, SIGABRT: remove the temporary files and
//        restore the terminal, then the signal's default action (a core
//        dump where enabled);
//      SIGFPE (division by zero): likewise remove and restore, write
//        `divideReport` to standard output, exit with 200;
//      SIGTSTP: restore the terminal, then stop; when the stop ends, or is
//        discarded because no job control can stop the program, the
//        program's modes are applied again at once and the terminal redraws
//        at its next use; SIGCONT, SIGWINCH: the terminal applies its modes
//        again and redraws at its next use.
//    RestoreHandlers puts the previous handlers back; so does the destructor.
// Only one instance may have its handlers installed at a time.
class PosixProcess final : public Process {
 public:
  PosixProcess(SignalState& signals, std::string divideReport);
  ~PosixProcess() override;
  PosixProcess(const PosixProcess&) = delete;
  PosixProcess& operator=(const PosixProcess&) = delete;

  int WriteStandardOutputLine(std::string_view line) override;
  void WriteStandardErrorLine(std::string_view line) override;
  std::optional<std::uint32_t> LoadedImageCrc(const volatile void* exclude,
                                              std::size_t excludeSize) override;
  void InstallHandlers() override;
  void RestoreHandlers() override;

 private:
  static constexpr int kHandledSignals = 19;

  SignalState& signals_;
  std::string divideReport_;
  bool installed_ = false;
  struct sigaction previous_[kHandledSignals] = {};
};

}  // namespace lc
