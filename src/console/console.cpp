#include "console/console.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>

#include "console/control_bytes.h"
#include "io/process_exit.h"
#include "platform/dos_error.h"
#include "platform/few_bytes.h"

namespace lc {

namespace {

constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::size_t kLineLimit = 126;
constexpr std::uint8_t kFirstCharacterKey = 32;
constexpr int kBreakExitCode = 255;

}  // namespace

Console::Console(Terminal& terminal, Speaker& speaker, Clock& clock, IoState& io)
    : terminal_(terminal), speaker_(speaker), clock_(clock), io_(io) {}

void Console::StartConsole() {
  // A terminal cannot be asked for the colour under its cursor, so the model
  // starts in the terminal's default, light grey on black, and that is the
  // attribute found under the cursor.
  TakeWindow(ScreenRect{1, 1, kScreenColumns, kScreenRows});
  startAttribute_ = At(cursor_.column, cursor_.row).attribute & 0x7F;
  textAttribute_ = startAttribute_;
  terminal_.TakeBreak();
}

void Console::SetWindow(std::uint8_t left, std::uint8_t top, std::uint8_t right,
                        std::uint8_t bottom) {
  if (left < 1 || left > right || right > kScreenColumns || top < 1 || top > bottom ||
      bottom > kScreenRows) {
    return;
  }
  TakeWindow(ScreenRect{left, top, right, bottom});
  cursor_ = CursorPosition{left, top};
}

void Console::ClearWindow() {
  cells_.Fill(window_, Cell{' ', textAttribute_});
  dirtyRows_ |= windowRows_;
  if (window_ == ScreenRect{1, 1, kScreenColumns, kScreenRows}) wholeScreenCleared_ = true;
  cursor_ = CursorPosition{window_.left, window_.top};
  SendAtPace();  // not a write operation: a break waits for the next one
}

void Console::TakeWindow(ScreenRect window) {
  window_ = window;
  windowRows_ = RowSpan(window.top, window.bottom);
}

void Console::MoveCursor(std::uint8_t column, std::uint8_t row) {
  if (column < 1 || row < 1) return;
  const int targetColumn = window_.left + column - 1;
  const int targetRow = window_.top + row - 1;
  if (targetColumn > window_.right || targetRow > window_.bottom) return;
  cursor_ =
      CursorPosition{static_cast<std::uint8_t>(targetColumn), static_cast<std::uint8_t>(targetRow)};
}

void Console::Draw(std::string_view text) {
  // A text that lands left of the window's right column with no byte up to
  // 13 in it, as nearly every text does, is stored in one go where the model
  // keeps its cells one after another; any other goes through Put a byte at
  // a time.
  if (!text.empty() && cursor_.column + text.size() <= window_.right &&
      NoByteUpTo13(text.data(), text.size()) &&
      cells_.WriteRun(cursor_.column, cursor_.row, text.data(), text.size(), textAttribute_)) {
    cursor_.column = static_cast<std::uint8_t>(cursor_.column + text.size());
    dirtyRows_ |= RowBit(cursor_.row);
    return;
  }
  DrawEachByte(text);
}

void Console::DrawEachByte(std::string_view text) {
  for (const char character : text) Put(static_cast<std::uint8_t>(character));
}

void Console::WriteText(std::string_view text) {
  if (io_.Pending()) {
    CheckBreak();
    return;
  }
  Draw(text);
  Show();
}

void Console::WriteText(char character) {
  WriteText(std::string_view(&character, 1));
}

void Console::WriteNumber(std::int32_t value) {
  WriteText(std::to_string(value));
}

void Console::WriteLine(std::string_view text) {
  if (io_.Pending()) {
    CheckBreak();
    return;
  }
  Draw(text);
  NewLine();
  Show();
}

void Console::WriteEachPiece(std::span<const ColouredText> pieces) {
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    SetForeground(pieces[k].colour);
    if (k + 1 < pieces.size()) {
      WriteText(pieces[k].text);
    } else {
      WriteLine(pieces[k].text);
    }
  }
}

void Console::EndLine() {
  NewLine();
  Show();
}

std::string Console::ReadLine(const IoCheck& check) {
  std::string line;
  if (io_.Pending()) return line;
  Present();
  CheckBreak();
  for (;;) {
    SendUnsent();
    const Key key = terminal_.ReadKey();
    CheckBreak();
    switch (key.kind) {
      case Key::Kind::Character:
        if (key.character >= kFirstCharacterKey && line.size() < kLineLimit) {
          line.push_back(static_cast<char>(key.character));
          Put(key.character);
          Show();
        }
        break;
      case Key::Kind::Backspace:
      case Key::Kind::Escape: {
        if (line.empty()) break;
        const std::size_t keep = key.kind == Key::Kind::Backspace ? line.size() - 1 : 0;
        while (line.size() > keep) {
          line.pop_back();
          Put(kBackspace);
          Put(' ');
          Put(kBackspace);
        }
        Show();
        break;
      }
      case Key::Kind::Enter:
        NewLine();
        Show();
        return line;
      case Key::Kind::Ignored:
        break;
      case Key::Kind::Closed:
        io_.Fail(dos_error::kFileNotOpen,
                 IoFailure{"read", "the keyboard", {}, 0, "no terminal to type on"});
        io_.Conclude(check);
        return {};
    }
  }
}

void Console::StartTone(std::uint16_t hertz) {
  SendUnsent();
  speaker_.StartTone(hertz);
}

void Console::StopTone() {
  speaker_.StopTone();
}

void Console::Pause(std::uint16_t milliseconds) {
  if (milliseconds == 0) return;
  SendUnsent();
  clock_.Pause(milliseconds);
}

void Console::PutCells(const std::uint8_t* block, std::size_t length) {
  const std::size_t pairs = std::min<std::size_t>(length / 2, kScreenColumns * kScreenRows);
  cells_.Copy(block, pairs);
  if (pairs > 0) dirtyRows_ |= RowSpan(1, static_cast<int>((pairs - 1) / kScreenColumns) + 1);
  SendAtPace();
}

void Console::FillWindow(std::uint8_t character, std::uint8_t attribute) {
  cells_.Fill(window_, Cell{character, attribute});
  dirtyRows_ |= windowRows_;
  SendAtPace();
}

void Console::CloseConsole() {
  Present();
  terminal_.Restore();
}

void Console::Put(std::uint8_t character) {
  switch (character) {
    case kBell:
      speaker_.Beep();
      return;
    case kBackspace:
      if (cursor_.column > window_.left) --cursor_.column;
      return;
    case kLineFeed:
      LineFeed();
      return;
    case kCarriageReturn:
      cursor_.column = window_.left;
      return;
    default:
      break;
  }
  cells_.Put(cursor_.column, cursor_.row, Cell{character, textAttribute_});
  dirtyRows_ |= RowBit(cursor_.row);
  if (cursor_.column < window_.right) {
    ++cursor_.column;
    return;
  }
  cursor_.column = window_.left;
  LineFeed();
}

void Console::NewLine() {
  cursor_.column = window_.left;
  LineFeed();
}

void Console::LineFeed() {
  if (cursor_.row < window_.bottom) {
    ++cursor_.row;
  } else {
    ScrollWindow();
  }
}

void Console::ScrollWindow() {
  cells_.ScrollUp(window_, Cell{' ', textAttribute_});
  // More scrolls of one rectangle in a row than it has rows leave nothing
  // to replay that drawing it afresh would not, so they need not be listed.
  if (scrolls_.empty() || scrolls_.back() != window_) trailingScrolls_ = 0;
  if (trailingScrolls_ < window_.Height()) ListScroll();
  dirtyRows_ |= windowRows_;
}

void Console::ListScroll() {
  scrolls_.push_back(window_);
  ++trailingScrolls_;
}

void Console::Present() {
  terminal_.Present(cells_.Cells(), scrolls_, dirtyRows_, wholeScreenCleared_, cursor_);
  scrolls_.clear();
  dirtyRows_ = 0;
  wholeScreenCleared_ = false;
  unsent_ = false;
  lastSend_ = clock_.Now();
  tickTime_.reset();
}

bool Console::FrameDue() {
  // Nothing is drawn headless, so the clock need not be read there: what is
  // left goes out before every wait and at the end, as always.
  if (!Attached()) return false;
  if (!lastSend_) return true;
  return (tickTime_ ? *tickTime_ : clock_.Now()) - *lastSend_ >= kFrame;
}

bool Console::Attached() {
  if (!headless_) headless_ = !terminal_.Attached();
  return !headless_;
}

void Console::Tick() {
  if (Attached()) {
    tickTime_ = clock_.Now();
    if (unsent_ && FrameDue()) Present();
  }
  // Long work with nothing to write still ends soon after a break.
  CheckBreak();
}

void Console::SendUnsent() {
  if (unsent_) Present();
}

void Console::SendAtPace() {
  unsent_ = true;
  if (FrameDue()) Present();
}

void Console::ActOnBreak() {
  terminal_.DiscardTypeahead();
  Put('^');
  Put('C');
  NewLine();
  Present();
  throw ProcessExit{kBreakExitCode, {}, Diagnosis{"interrupted at the keyboard", {}, {}, {}}};
}

}  // namespace lc
