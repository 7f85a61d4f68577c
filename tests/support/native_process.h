#pragma once

// The real process services of the system the tests run on, with the state
// their handlers share, for tests of what the program finds in itself.
#ifdef _WIN32
#include "platform/win_console_state.h"
#include "platform/win_process.h"
#else
#include "platform/posix_process.h"
#include "platform/signal_state.h"
#endif

namespace lc::test {

#ifdef _WIN32
struct NativeProcess {
  WinConsoleState console;
  WinProcess process{console, ""};
};
#else
struct NativeProcess {
  SignalState signals;
  PosixProcess process{signals, ""};
};
#endif

}  // namespace lc::test
