#pragma once

#include <chrono>
#include <string>

#include "platform/signal_state.h"
#include "platform/terminal.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_renderer.h"

namespace lc {

// The controlling terminal as the console's view and keyboard.
//  - Opens `device` (normally /dev/tty) for reading and writing; never
//    standard input or output. When it cannot be opened or is not a
//    terminal, the view is headless: Attached() is false, nothing is drawn
//    and ReadKey gives Closed.
//  - The first Present or ReadKey applies raw mode (no echo, no line
//    editing, no output processing, but the interrupt and suspend keys still
//    raise their signals) and turns auto-wrap off; Restore puts the modes
//    found at opening back, resets SGR, shows the cursor and turns auto-wrap
//    on, the cursor first left below the picture (EndPosition of the last
//    frame). The screen's content stays. The destructor restores too.
//  - Present sends only what changed (TerminalRenderer) in one write.
//  - ReadKey waits for a key on the terminal and on the signal state's wake
//    pipe: a break returns Ignored at once (then TakeBreak is true); a resize
//    or a resume redraws the last frame. A lone ESC becomes Escape after
//    50 ms. A terminal that has gone (end of file, I/O error) gives Closed.
//  - Raw mode sets NOFLSH, so that the interrupt and suspend keys leave
//    queued output alone. Still, after those keys (the signal state's
//    viewLost), after a stop or a stop that did not happen, and on a resize,
//    the next Present or ReadKey applies the modes again, erases the
//    terminal and draws every cell from the model: whatever was lost, the
//    terminal ends up showing the model.
//  - A terminating signal that arrives while a frame is written lets the
//    frame finish (for half a second at most), then the run ends with
//    128 + the signal, as it would have at once.
class PosixTerminal final : public Terminal {
 public:
  explicit PosixTerminal(SignalState& signals, const char* device = "/dev/tty");
  ~PosixTerminal() override;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  bool Attached() const override { return descriptor_ >= 0; }
  void Present(const ScreenCells& cells, std::span<const ScreenRect> scrolls,
               std::uint32_t dirtyRows, bool wholeScreenCleared, CursorPosition cursor) override;
  Key ReadKey() override;
  bool TakeBreak() override;
  void DiscardTypeahead() override;
  void Restore() override;
  TerminalSize Size() const override { return renderer_.Size(); }

  // Sounds the terminal's bell (BEL).
  void Bell();
  // The open terminal, -1 when headless.
  int Descriptor() const { return descriptor_; }

 private:
  void Activate();
  bool CatchUpWithSignals();
  TerminalSize QuerySize() const;
  void WriteAll(std::string_view bytes);
  bool AwaitRoomBeforeExit();
  bool ReadAvailable();

  SignalState& signals_;
  int descriptor_ = -1;
  bool gone_ = false;
  bool presented_ = false;
  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  std::chrono::steady_clock::time_point escapeDeadline_{};
  std::chrono::steady_clock::time_point exitDeadline_{};
  std::string output_;
};

}  // namespace lc
