#pragma once

#include <chrono>
#include <string>

#include "platform/terminal.h"
#include "platform/win_console_state.h"
#include "terminal/end_position.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_renderer.h"

namespace lc {

// The Windows console as the console's view and keyboard (Windows 10 or
// later: it relies on the console's virtual-terminal processing).
//  - Opens CONIN$ and CONOUT$, never standard input or output. When there
//    is no console to open, the view is headless: Attached() is false,
//    nothing is drawn and ReadKey gives Closed.
//  - The first Present or ReadKey applies the modes: virtual-terminal
//    processing for output (so the same renderer draws) and for input (so
//    the same key decoder reads the bytes), no echo, no line editing, output
//    code page UTF-8; Ctrl-C and Ctrl-Break still reach the control handler
//    (the break). A console that refuses virtual-terminal processing is
//    treated as gone: nothing more is drawn and ReadKey gives Closed.
//    Restore leaves the cursor below the picture (EndPosition of the last
//    frame), puts the modes and code pages found at opening back, resets
//    SGR, shows the cursor and turns auto-wrap on; the destructor restores
//    too. The console's close and the crash filter end the run without it.
//  - Present sends only what changed (TerminalRenderer) in one write.
//  - ReadKey waits for console input and for the break: a break returns
//    Ignored at once (then TakeBreak is true); a resize of the console's
//    window redraws the last frame. A lone ESC becomes Escape after 50 ms.
class WinTerminal final : public Terminal {
 public:
  explicit WinTerminal(WinConsoleState& console);
  ~WinTerminal() override;
  WinTerminal(const WinTerminal&) = delete;
  WinTerminal& operator=(const WinTerminal&) = delete;

  bool Attached() const override { return console_.output != nullptr; }
  void Present(const ScreenCells& cells, std::span<const ScreenRect> scrolls,
               std::uint32_t dirtyRows, bool wholeScreenCleared, CursorPosition cursor) override;
  Key ReadKey() override;
  bool TakeBreak() override;
  void DiscardTypeahead() override;
  void Restore() override;
  TerminalSize Size() const override { return renderer_.Size(); }

  // Sounds the console's bell (BEL).
  void Bell();

 private:
  bool Activate();
  TerminalSize QuerySize() const;
  void WriteAll(std::string_view bytes);
  bool ReadAvailable();
  void FeedUnits();

  WinConsoleState& console_;
  bool gone_ = false;
  bool presented_ = false;
  bool resized_ = false;
  TerminalRenderer renderer_;
  EndPosition end_{0, false};  // where Restore leaves the cursor; row 0 while nothing was drawn
  KeyDecoder decoder_;
  std::chrono::steady_clock::time_point escapeDeadline_{};
  std::wstring units_;  // typed UTF-16 not yet decoded (a surrogate pair's first half)
  std::string output_;
};

}  // namespace lc
