#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "terminal/key.h"
#include "terminal/screen_cells.h"
#include "terminal/terminal_renderer.h"

namespace lc {

// What the console draws on and reads keys from. The console's screen model
// is the one truth; the terminal is a view of it.
class Terminal {
 public:
  virtual ~Terminal() = default;

  // False when the program runs headless: nothing is drawn, ReadKey gives
  // Closed. A terminal that is not attached never becomes so.
  virtual bool Attached() const = 0;

  // Brings the view up to date with `cells`. `scrolls` are the window scrolls
  // (each moving the rectangle's rows up by one) made since the last call, in
  // order, which the view may replay instead of redrawing those rows;
  // `dirtyRows` has bit r - 1 set for every row r that may have changed.
  // `wholeScreenCleared` is true when the whole screen was cleared since the
  // last call. Returns when the output is handed to the terminal.
  virtual void Present(const ScreenCells& cells, std::span<const ScreenRect> scrolls,
                       std::uint32_t dirtyRows, bool wholeScreenCleared, CursorPosition cursor) = 0;

  // Waits for the next key. Returns Key::Kind::Ignored early when a break
  // arrives while waiting, so that the caller can act on TakeBreak().
  virtual Key ReadKey() = 0;

  // True once for each Ctrl-Break (the terminal's interrupt key) since the last call.
  virtual bool TakeBreak() = 0;
  // False only when TakeBreak would give false: for a terminal whose breaks
  // arrive as the flag it named, one load of that flag instead of a call, as
  // the console asks at the end of every write; true for any other.
  bool BreakMayBePending() const {
    return breakFlag_ == nullptr || breakFlag_->load(std::memory_order_relaxed);
  }

  // The terminal's size as the view last drew on it; 80 x 25 when nothing
  // is attached (or the size is not known).
  virtual TerminalSize Size() const { return TerminalSize{kScreenRows, kScreenColumns}; }

  // Drops every key typed and not yet read.
  virtual void DiscardTypeahead() = 0;

  // Puts the terminal's modes back as they were found, resets SGR and shows
  // the cursor, which it leaves below the picture so that nothing printed
  // afterwards lands inside it (EndPosition). For the end of the run. The
  // screen's content stays. Safe to call more than once.
  virtual void Restore() = 0;

 protected:
  Terminal() = default;
  // For a terminal whose TakeBreak is true only while `breakFlag` is set.
  explicit Terminal(const std::atomic<bool>& breakFlag) : breakFlag_(&breakFlag) {}

 private:
  const std::atomic<bool>* breakFlag_ = nullptr;
};

}  // namespace lc
