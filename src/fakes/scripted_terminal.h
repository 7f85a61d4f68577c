#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/terminal.h"

namespace lc {

// A terminal for tests. Keys come from a script; when the script runs out,
// ReadKey gives Closed. A break can be scripted to arrive after a number of
// Present calls, or before a given key. Attached() is true unless made
// headless. It keeps the last cells presented and counts the calls.
class ScriptedTerminal final : public Terminal {
 public:
  // An element of the key script: a key, or a break that arrives at that point.
  struct Step {
    Key key;
    bool isBreak = false;
  };

  ScriptedTerminal() : Terminal(breakPending_) {}

  bool Attached() const override { return attached_; }
  void Present(const ScreenCells& cells, std::span<const ScreenRect> scrolls,
               std::uint32_t dirtyRows, bool wholeScreenCleared, CursorPosition cursor) override;
  Key ReadKey() override;
  bool TakeBreak() override;
  void DiscardTypeahead() override;
  void Restore() override { ++restores_; }

  // Script.
  void SetHeadless() { attached_ = false; }
  void Type(std::string_view text);  // each byte as a character key; '\r' as Enter
  void PressKey(Key key) { script_.push_back({key}); }
  void PressBreak() { script_.push_back({Key{Key::Kind::Ignored}, true}); }
  // A break that arrives during the Present call number `count` (1-based).
  void BreakAtPresent(int count) { breakAtPresent_ = count; }
  // A break that arrives now, whatever the console is doing.
  void BreakNow() { breakPending_ = true; }

  // Observations.
  const ScreenCells& Shown() const { return shown_; }
  CursorPosition ShownCursor() const { return cursor_; }
  int Presents() const { return presents_; }
  int Restores() const { return restores_; }
  int ScrollsSeen() const { return scrollsSeen_; }
  std::size_t KeysLeft() const { return script_.size(); }

 private:
  bool attached_ = true;
  std::deque<Step> script_;
  std::atomic<bool> breakPending_{false};
  int breakAtPresent_ = -1;
  int presents_ = 0;
  int restores_ = 0;
  int scrollsSeen_ = 0;
  ScreenCells shown_{};
  CursorPosition cursor_{1, 1};
};

}  // namespace lc
