#pragma once

#include <cstdint>
#include <span>

#include "platform/terminal.h"

namespace lc::test {

// A terminal that passes every call on to another one, for a test's wrapper
// that notes something about a few of them: it overrides those and calls
// Inner() for the rest of their work. The wrapped terminal must outlive it.
class ForwardingTerminal : public Terminal {
 public:
  explicit ForwardingTerminal(Terminal& inner) : inner_(inner) {}

  bool Attached() const override { return inner_.Attached(); }
  void Present(const ScreenCells& cells, std::span<const ScreenRect> scrolls,
               std::uint32_t dirtyRows, bool wholeScreenCleared, CursorPosition cursor) override {
    inner_.Present(cells, scrolls, dirtyRows, wholeScreenCleared, cursor);
  }
  Key ReadKey() override { return inner_.ReadKey(); }
  bool TakeBreak() override { return inner_.TakeBreak(); }
  void DiscardTypeahead() override { inner_.DiscardTypeahead(); }
  void Restore() override { inner_.Restore(); }

 protected:
  Terminal& Inner() { return inner_; }

 private:
  Terminal& inner_;
};

}  // namespace lc::test
