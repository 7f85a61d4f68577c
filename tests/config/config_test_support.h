#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/scripted_terminal.h"
#include "io/process_exit.h"
#include "platform/speaker.h"
#include "platform/terminal.h"
#include "support/exit_of.h"
#include "support/forwarding_terminal.h"
#include "support/screen_text.h"
#include "terminal/screen_cells.h"

namespace lc::test {

// True when every cell of `row` from `column` on is a space in `attribute`.
inline bool BlankFrom(const ScreenCells& cells, int column, int row, std::uint8_t attribute) {
  for (int c = column; c <= kScreenColumns; ++c) {
    if (cells[CellIndex(c, row)] != Cell{' ', attribute}) return false;
  }
  return true;
}

// A scripted terminal that also keeps the screen as it stood whenever a key
// was asked for, so that a test can look at a dialog in the middle.
class SnapshotTerminal final : public ForwardingTerminal {
 public:
  explicit SnapshotTerminal(ScriptedTerminal& inner) : ForwardingTerminal(inner), inner_(inner) {}
  Key ReadKey() override {
    atKeys.push_back(inner_.Shown());
    cursorAtKeys.push_back(inner_.ShownCursor());
    return inner_.ReadKey();
  }

  std::vector<ScreenCells> atKeys;
  std::vector<CursorPosition> cursorAtKeys;

 private:
  ScriptedTerminal& inner_;
};

// Keeps the screen as it stood when the first tone began.
class ScreenAtFirstTone final : public Speaker {
 public:
  ScreenAtFirstTone(Speaker& inner, ScriptedTerminal& terminal)
      : inner_(inner), terminal_(terminal) {}
  void StartTone(std::uint16_t hertz) override {
    if (!screen) screen = terminal_.Shown();
    inner_.StartTone(hertz);
  }
  void StopTone() override { inner_.StopTone(); }
  void Beep() override { inner_.Beep(); }
  std::optional<ScreenCells> screen;

 private:
  Speaker& inner_;
  ScriptedTerminal& terminal_;
};

}  // namespace lc::test
