#pragma once

#include <atomic>
#include <cstddef>

#include "platform/temporary_files.h"

namespace lc {

// What the console control handler and the crash filter share with the
// terminal and the process (they run on threads of their own). The handles
// and the saved modes are written before the handlers can see them.
//  - Ctrl-C and Ctrl-Break set `breakPending` and wake a terminal waiting
//    for a key (WakeEvent becomes signalled).
//  - RestoreConsole puts the console's saved input and output modes and code
//    pages back, resets SGR, shows the cursor and turns auto-wrap on. It
//    does nothing when the modes are not applied, so it may run any number
//    of times, from a handler or from the program.
//  - `temporaryFiles` holds the files being written in place of others; the
//    control handler (on close, logoff and shutdown, after which the system
//    ends the process) and the crash filter remove them.
class WinConsoleState {
 public:
  WinConsoleState();
  ~WinConsoleState();
  WinConsoleState(const WinConsoleState&) = delete;
  WinConsoleState& operator=(const WinConsoleState&) = delete;

  std::atomic<bool> breakPending{false};

  // CONIN$ and CONOUT$ (nullptr when there is no console), with what was
  // found at opening.
  void* input = nullptr;
  void* output = nullptr;
  unsigned long savedInputMode = 0;
  unsigned long savedOutputMode = 0;
  unsigned savedInputCodePage = 0;
  unsigned savedOutputCodePage = 0;
  std::atomic<bool> modesApplied{false};
  // The line written to standard output on a division by zero.
  const char* divideReport = nullptr;
  std::size_t divideReportLength = 0;
  TemporaryFiles temporaryFiles;

  void Wake();
  void* WakeEvent() const { return wake_; }
  void RestoreConsole();

 private:
  void* wake_ = nullptr;
};

}  // namespace lc
