/*
 * Draws frames on the Windows console and turns its input records into keys. Present and ReadKey
 * both pass through Activate, which switches the console modes on first use; output goes out
 * through WriteAll, while typed units travel from ReadAvailable through FeedUnits to the decoder
 * that ReadKey polls. A failed write, wait or read sets gone_, which nothing here clears, so later
 * Present and ReadKey calls give up at once. A resize seen while reading is remembered in resized_
 * until the next redraw.
 */
#include "platform/win_terminal.h"

#include <windows.h>

#include <algorithm>

#include "platform/win_write_all.h"
#include "terminal/ansi_sequences.h"
#include "terminal/end_position.h"

namespace lc {

namespace {

constexpr std::chrono::milliseconds kEscapeTimeout{50};
constexpr DWORD kInputRecordsAtOnce = 64;

HANDLE OpenConsole(const wchar_t* name) {
  const HANDLE handle =
      ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
  return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

bool IsHighSurrogate(wchar_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

}  // namespace

WinTerminal::WinTerminal(WinConsoleState& console)
    : Terminal(console.breakPending), console_(console) {
  const HANDLE input = OpenConsole(L"CONIN$");
  const HANDLE output = OpenConsole(L"CONOUT$");
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  // Both handles must open and report a mode; otherwise whichever opened is closed and console_
  // keeps the handles it had.
  if (input == nullptr || output == nullptr || !::GetConsoleMode(input, &inputMode) ||
      !::GetConsoleMode(output, &outputMode)) {
    if (input != nullptr) ::CloseHandle(input);
    if (output != nullptr) ::CloseHandle(output);
    return;
  }
  console_.savedInputMode = inputMode;
  console_.savedOutputMode = outputMode;
  console_.savedInputCodePage = ::GetConsoleCP();
  console_.savedOutputCodePage = ::GetConsoleOutputCP();
  console_.input = input;
  console_.output = output;
  renderer_ = TerminalRenderer(QuerySize());
}

WinTerminal::~WinTerminal() {
  if (console_.output == nullptr) return;
  Restore();
  ::CloseHandle(console_.input);
  ::CloseHandle(console_.output);
  console_.input = nullptr;
  console_.output = nullptr;
}

bool WinTerminal::Activate() {
  if (gone_) return false;
  if (console_.modesApplied.load()) return true;
  const DWORD outputMode =
      ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;
  // Processed input keeps Ctrl-C a control event (the break) rather than a byte.
  const DWORD inputMode =
      ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT |
      (console_.savedInputMode & (ENABLE_EXTENDED_FLAGS | ENABLE_QUICK_EDIT_MODE));
  // Set before the first mode changes, so a control handler running on its own thread in between
  // already finds it true.
  console_.modesApplied.store(true);
  if (!::SetConsoleMode(console_.output, outputMode) ||
      !::SetConsoleMode(console_.input, inputMode)) {
    console_.RestoreConsole();
    gone_ = true;
    return false;
  }
  ::SetConsoleOutputCP(CP_UTF8);
  WriteAll(ansi::kAutoWrapOff);
  return true;
}

TerminalSize WinTerminal::QuerySize() const {
  CONSOLE_SCREEN_BUFFER_INFO information{};
  if (!::GetConsoleScreenBufferInfo(console_.output, &information)) {
    return TerminalSize{kScreenRows, kScreenColumns};
  }
  // The window's edges are inclusive: Top 0 and Bottom 24 make 25 rows.
  const int rows = information.srWindow.Bottom - information.srWindow.Top + 1;
  const int columns = information.srWindow.Right - information.srWindow.Left + 1;
  if (rows <= 0 || columns <= 0) return TerminalSize{kScreenRows, kScreenColumns};
  return TerminalSize{rows, columns};
}

void WinTerminal::Present(const ScreenCells& cells, std::span<const ScreenRect> scrolls,
                          std::uint32_t dirtyRows, bool wholeScreenCleared, CursorPosition cursor) {
  if (!Attached() || !Activate()) return;
  if (resized_) {
    resized_ = false;
    renderer_.Invalidate(QuerySize());
  }
  output_.clear();
  renderer_.Render(cells, scrolls, dirtyRows, wholeScreenCleared, cursor, output_);
  presented_ = true;
  end_ = EndPositionFor(cells, renderer_.Size());
  WriteAll(output_);
}

Key WinTerminal::ReadKey() {
  if (!Attached() || !Activate()) return Key{Key::Kind::Closed};
  for (;;) {
    // Keys already decoded go out before a break is looked at, since one read can yield several.
    if (const std::optional<Key> key = decoder_.Next()) return *key;
    // The flag is only looked at here; until TakeBreak clears it, calls with no decoded key keep
    // returning Ignored.
    if (console_.breakPending.load()) return Key{Key::Kind::Ignored};
    // Before the first Present there is no frame to redraw, so the flag stays set for Present to
    // handle.
    if (resized_ && presented_) {
      resized_ = false;
      renderer_.Invalidate(QuerySize());
      output_.clear();
      renderer_.Redraw(output_);
      WriteAll(output_);
    }
    DWORD timeout = INFINITE;
    if (decoder_.Pending()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          escapeDeadline_ - std::chrono::steady_clock::now());
      // A deadline already past gives a negative rest; unclamped, the cast to DWORD would turn it
      // into a very long wait.
      timeout = static_cast<DWORD>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
    }
    const HANDLE waits[2] = {console_.input, console_.WakeEvent()};
    // Index 1, the wake event, needs no branch of its own: the loop's next turn sees breakPending.
    const DWORD ready =
        ::WaitForMultipleObjects(waits[1] != nullptr ? 2 : 1, waits, FALSE, timeout);
    if (ready == WAIT_TIMEOUT) {
      decoder_.Expire();
    } else if (ready == WAIT_OBJECT_0) {
      if (!ReadAvailable()) {
        gone_ = true;
        return Key{Key::Kind::Closed};
      }
    } else if (ready != WAIT_OBJECT_0 + 1) {
      gone_ = true;
      return Key{Key::Kind::Closed};
    }
  }
}

// Feeds the typed characters among the console's input records to the
// decoder; false when the console has gone.
bool WinTerminal::ReadAvailable() {
  INPUT_RECORD records[kInputRecordsAtOnce];
  DWORD count = 0;
  if (!::ReadConsoleInputW(console_.input, records, kInputRecordsAtOnce, &count)) return false;
  for (DWORD i = 0; i < count; ++i) {
    const INPUT_RECORD& record = records[i];
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) resized_ = true;
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const wchar_t unit = record.Event.KeyEvent.uChar.UnicodeChar;
    if (unit == 0) continue;
    // A held key may come as one record: 'a' with repeat count 3 adds "aaa".
    units_.append(std::max<WORD>(record.Event.KeyEvent.wRepeatCount, 1), unit);
  }
  FeedUnits();
  if (decoder_.Pending()) escapeDeadline_ = std::chrono::steady_clock::now() + kEscapeTimeout;
  return true;
}

// The UTF-8 form of what was typed goes to the decoder; half a surrogate pair waits for the rest.
void WinTerminal::FeedUnits() {
  std::size_t complete = units_.size();
  // Typed A followed by 0xD83D feeds only the A; 0xD83D stays in units_ until its second half,
  // such as 0xDE00, arrives.
  if (complete > 0 && IsHighSurrogate(units_.back())) --complete;
  if (complete == 0) return;
  const int length = static_cast<int>(complete);
  // Three bytes per unit is enough: a single unit needs at most 3, and a surrogate pair takes 4 of
  // its 6.
  std::string bytes(complete * 3, '\0');
  const int made = ::WideCharToMultiByte(CP_UTF8, 0, units_.data(), length, bytes.data(),
                                         static_cast<int>(bytes.size()), nullptr, nullptr);
  units_.erase(0, complete);
  if (made > 0) decoder_.Feed(std::string_view(bytes.data(), static_cast<std::size_t>(made)));
}

bool WinTerminal::TakeBreak() {
  // Reads and clears in one step, so a Ctrl-C arriving in between is not lost.
  return console_.breakPending.exchange(false);
}

void WinTerminal::DiscardTypeahead() {
  decoder_.Reset();
  units_.clear();
  if (console_.input != nullptr) ::FlushConsoleInputBuffer(console_.input);
}

void WinTerminal::Restore() {
  // Written before RestoreConsole, while the console still interprets escape sequences; skipped
  // when no frame was drawn or the console has gone.
  if (console_.modesApplied.load() && end_.row > 0 && !gone_) {
    char bytes[kEndSequenceLimit];
    WriteAll(std::string_view(bytes, EndSequence(end_, bytes)));
  }
  console_.RestoreConsole();
}

void WinTerminal::Bell() {
  if (Attached() && !gone_) WriteAll(ansi::kBell);
}

void WinTerminal::WriteAll(std::string_view bytes) {
  if (!WriteAllToHandle(console_.output, bytes.data(), bytes.size())) {
    gone_ = true;  // the console has gone: nothing more can be shown
  }
}

}  // namespace lc
