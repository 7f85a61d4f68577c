/*
 * Plays a queue of steps back through ReadKey and keeps what Present was given. Breaks from the
 * script, from a Present count or from BreakNow all set one flag, which TakeBreak collects.
 */
#include "fakes/scripted_terminal.h"

namespace lc {

void ScriptedTerminal::Present(const ScreenCells& cells, std::span<const ScreenRect> scrolls,
                               std::uint32_t, bool, CursorPosition cursor) {
  ++presents_;
  scrollsSeen_ += static_cast<int>(scrolls.size());
  // Headless calls are counted, but the last cells and cursor stay as they were.
  if (attached_) {
    shown_ = cells;
    cursor_ = cursor;
  }
  if (presents_ == breakAtPresent_) breakPending_ = true;
}

Key ScriptedTerminal::ReadKey() {
  if (script_.empty()) return Key{Key::Kind::Closed};
  const Step step = script_.front();
  script_.pop_front();
  if (step.isBreak) {
    breakPending_ = true;
    return Key{Key::Kind::Ignored};
  }
  return step.key;
}

bool ScriptedTerminal::TakeBreak() {
  // Reads and clears in one step, so a break is reported once.
  return breakPending_.exchange(false);
}

// Stops at a scripted break, so that break and the keys after it remain.
void ScriptedTerminal::DiscardTypeahead() {
  while (!script_.empty() && !script_.front().isBreak) script_.pop_front();
}

void ScriptedTerminal::Type(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == '\r') {
      script_.push_back({Key{Key::Kind::Enter}});
    } else if (byte == 8) {
      script_.push_back({Key{Key::Kind::Backspace}});
    } else if (byte == 27) {
      script_.push_back({Key{Key::Kind::Escape}});
    } else if (byte < 32) {
      script_.push_back({Key{Key::Kind::Ignored}});
    } else {
      script_.push_back({Key{Key::Kind::Character, byte}});
    }
  }
}

}  // namespace lc
