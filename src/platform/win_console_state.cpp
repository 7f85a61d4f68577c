/*
 * Owns the event that wakes a waiting terminal and puts the console back from the modes and code
 * pages saved in its public members.
 */
#include "platform/win_console_state.h"

#include <windows.h>

#include "terminal/ansi_sequences.h"

namespace lc {

namespace {

// Written in one piece at every way out: attributes off, cursor shown,
// auto-wrap back on.
constexpr char kRestoreBytes[] = "\x1b[0m\x1b[?25h\x1b[?7h";
static_assert(sizeof kRestoreBytes - 1 ==
              ansi::kResetAttributes.size() + ansi::kShowCursor.size() + ansi::kAutoWrapOn.size());

}  // namespace

// Auto-reset and initially unsignalled: a Wake with nobody waiting is kept for the next wait, and
// several before it count as one.
WinConsoleState::WinConsoleState() : wake_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

WinConsoleState::~WinConsoleState() {
  if (wake_ != nullptr) ::CloseHandle(wake_);
}

void WinConsoleState::Wake() {
  if (wake_ != nullptr) ::SetEvent(wake_);
}

void WinConsoleState::RestoreConsole() {
  // The exchange lets one caller through when threads arrive together.
  if (!modesApplied.exchange(false)) return;
  DWORD written = 0;
  ::WriteFile(output, kRestoreBytes, sizeof kRestoreBytes - 1, &written, nullptr);
  ::SetConsoleMode(output, savedOutputMode);
  ::SetConsoleMode(input, savedInputMode);
  ::SetConsoleOutputCP(savedOutputCodePage);
  ::SetConsoleCP(savedInputCodePage);
}

}  // namespace lc
