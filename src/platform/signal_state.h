#pragma once

#include <termios.h>

#include <atomic>
#include <cstddef>

#include "platform/temporary_files.h"

namespace lc {

// What the signal handlers share with the terminal and the process. Every
// member a handler touches is a lock-free atomic or is written before the
// handlers can see it, so the handlers stay async-signal-safe.
//  - The interrupt key sets `breakPending` and `viewLost`; a resize sets
//    `viewLost`; a resume after a stop, and a stop that did not happen, set
//    `resumed`. Each also wakes a terminal waiting for a key through the
//    self-pipe (WakeDescriptor becomes readable).
//  - `viewLost` and `resumed` say that what the terminal shows may no longer
//    be what was drawn: the line discipline throws queued output away when
//    it raises the interrupt or suspend signal (unless NOFLSH holds), a
//    resize changes what fits, and a stopped program's screen belongs to
//    others meanwhile. The terminal then redraws in full from the model at
//    its next use; after `resumed` it first takes its modes again.
//  - `drawing` is true while a frame is being written to the terminal. A
//    terminating signal that arrives then is held in `deferredExit` (the
//    signal number) so that the frame is finished before the program ends;
//    the terminal ends the run when the write is done (ExitForSignal).
//  - RestoreTerminal puts the terminal's saved modes back, resets SGR, shows
//    the cursor, turns auto-wrap on and silences a console tone. It does
//    nothing when the modes are not applied, so it may run any number of
//    times, from a handler or from the program. RestoreTerminalAtEnd, for
//    every way the run ends (not for a stop with Ctrl-Z), first puts the
//    cursor where `endRow` and `endOnNewLine` say (EndPosition of the last
//    frame drawn), below the picture.
//  - `temporaryFiles` holds the files being written in place of others and
//    the old files set aside for them; the handlers that end the run at once
//    put the old ones back and remove the rest.
class SignalState {
 public:
  SignalState();
  ~SignalState();
  SignalState(const SignalState&) = delete;
  SignalState& operator=(const SignalState&) = delete;

  std::atomic<bool> breakPending{false};
  std::atomic<bool> resumed{false};
  std::atomic<bool> viewLost{false};
  std::atomic<bool> drawing{false};
  std::atomic<int> deferredExit{0};

  // The terminal, set up by the terminal before its modes are first applied.
  int terminalDescriptor = -1;
  termios savedModes{};
  // The program's own modes, set together with terminalDescriptor.
  termios appliedModes{};
  std::atomic<bool> modesApplied{false};
  // Where the cursor goes at the end of the run, set at every frame drawn:
  // the first column of row `endRow`, and a line end after it when
  // `endOnNewLine`; 0 while nothing was drawn.
  std::atomic<int> endRow{0};
  std::atomic<bool> endOnNewLine{false};
  // The console whose speaker sounds a tone (-1 when silent).
  std::atomic<int> toneDescriptor{-1};
  // The line written to standard output on a division by zero.
  const char* divideReport = nullptr;
  std::size_t divideReportLength = 0;
  TemporaryFiles temporaryFiles;

  void Wake();
  int WakeDescriptor() const { return wakeRead_; }
  void DrainWake();
  void RestoreTerminal();
  void RestoreTerminalAtEnd();
  // Puts the program's own modes (appliedModes) on the terminal again, as
  // after a stop; async-signal-safe. Nothing without a terminal.
  void ReapplyModes();
  // Ends the run at once as the terminating `signal` would, so that the
  // caller sees a run ended by that signal (a shell shows 128 + its number):
  // the temporary files removed (the old files set aside put back first),
  // the terminal restored at its end (RestoreTerminalAtEnd), one line
  // "linecutter: run ended by signal: NAME: WHY" on standard error, no core
  // image, then the signal's default action. Async-signal-safe; also called
  // outside a handler.
  [[noreturn]] void ExitForSignal(int signal);

 private:
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
};

}  // namespace lc
