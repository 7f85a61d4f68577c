#include "console/console.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstring>

#include "io/process_exit.h"
#include "platform/dos_error.h"

namespace lc {

namespace {

constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::size_t kLineLimit = 126;
constexpr std::uint8_t kFirstCharacterKey = 32;
constexpr int kBreakExitCode = 255;

// True for the bytes that WriteText acts on instead of drawing them.
bool IsControl(std::uint8_t character) {
  return character == kBell || character == kBackspace || character == kLineFeed ||
         character == kCarriageReturn;
}

// Whether one of the eight bytes of `word` is 13 or below: the subtraction
// borrows into a byte's top bit only from a byte below 14, and a byte whose
// own top bit is set is masked out.
bool HasByteUpTo13(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  return ((word - kOnes * (kCarriageReturn + 1)) & ~word & (kOnes * 0x80)) != 0;
}

// Stores the eight characters of `word` (the first in its lowest byte), each
// with `attribute`, as eight cells: each half of the word spread to a byte
// in every other place, the attribute in the places between.
void StoreEightCells(Cell* out, std::uint64_t word, std::uint8_t attribute) {
  static_assert(std::endian::native == std::endian::little && sizeof(Cell) == 2 &&
                offsetof(Cell, character) == 0);
  const auto spread = [](std::uint64_t half) {
    half = (half | half << 16) & 0x0000FFFF0000FFFF;
    return (half | half << 8) & 0x00FF00FF00FF00FF;
  };
  const std::uint64_t attributes = std::uint64_t{0x0100010001000100} * attribute;
  const std::uint64_t cells[2] = {spread(word & 0xFFFFFFFF) | attributes,
                                  spread(word >> 32) | attributes};
  std::memcpy(out, cells, sizeof cells);
}

// Draws the bytes at the start of `text` that land left of `lastColumn`
// with no control byte among them, each as Put would (no wrap can happen
// there), and moves the cursor past them. Returns how many it drew. Eight
// bytes are tested and stored at a time while none of them is 13 or below,
// as every control byte is and nearly no text.
std::size_t DrawRun(ScreenModel& cells, CursorPosition& cursor, std::uint8_t lastColumn,
                    std::uint8_t attribute, std::uint32_t& dirtyRows, std::string_view text) {
  const std::size_t room =
      cursor.column < lastColumn ? static_cast<std::size_t>(lastColumn - cursor.column) : 0;
  const std::size_t limit = std::min(text.size(), room);
  if (limit == 0 || IsControl(static_cast<std::uint8_t>(text.front()))) return 0;
  Cell* cell = cells.Run(cursor.column, cursor.row, static_cast<int>(cursor.column + limit - 1));
  std::size_t count = 0;
  // The last eight may overlap those before; their cells are stored twice,
  // alike.
  while (limit >= 8 && count < limit) {
    const std::size_t at = std::min(count, limit - 8);
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    if (HasByteUpTo13(word)) break;
    StoreEightCells(cell + at, word, attribute);
    count = at + 8;
  }
  for (; count < limit && !IsControl(static_cast<std::uint8_t>(text[count])); ++count) {
    cell[count] = Cell{static_cast<std::uint8_t>(text[count]), attribute};
  }
  cursor.column = static_cast<std::uint8_t>(cursor.column + count);
  dirtyRows |= RowBit(cursor.row);
  return count;
}

}  // namespace

Console::Console(Terminal& terminal, Speaker& speaker, Clock& clock, IoState& io)
    : terminal_(terminal), speaker_(speaker), clock_(clock), io_(io) {}

void Console::StartConsole() {
  // A terminal cannot be asked for the colour under its cursor, so the model
  // starts in the terminal's default, light grey on black, and that is the
  // attribute found under the cursor.
  window_ = ScreenRect{1, 1, kScreenColumns, kScreenRows};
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
  window_ = ScreenRect{left, top, right, bottom};
  cursor_ = CursorPosition{left, top};
}

void Console::ClearWindow() {
  cells_.Fill(window_, Cell{' ', textAttribute_});
  dirtyRows_ |= RowSpan(window_.top, window_.bottom);
  if (window_ == ScreenRect{1, 1, kScreenColumns, kScreenRows}) wholeScreenCleared_ = true;
  cursor_ = CursorPosition{window_.left, window_.top};
  SendAtPace();  // not a write operation: a break waits for the next one
}

void Console::MoveCursor(std::uint8_t column, std::uint8_t row) {
  if (column < 1 || row < 1) return;
  const int targetColumn = window_.left + column - 1;
  const int targetRow = window_.top + row - 1;
  if (targetColumn > window_.right || targetRow > window_.bottom) return;
  cursor_ =
      CursorPosition{static_cast<std::uint8_t>(targetColumn), static_cast<std::uint8_t>(targetRow)};
}

void Console::SetForeground(std::uint8_t colour) {
  const std::uint8_t background = textAttribute_ & 0x70;
  if (colour <= 15) {
    textAttribute_ = background | colour;
  } else {
    textAttribute_ = background | (colour & 0x0F) | 0x80;
  }
}

void Console::SetBackground(std::uint8_t colour) {
  textAttribute_ = (textAttribute_ & 0x8F) | ((colour & 0x07) << 4);
}

void Console::Draw(std::string_view text) {
  // Runs of drawn bytes are stored in one go; the rest goes through Put.
  while (!text.empty()) {
    text.remove_prefix(DrawRun(cells_, cursor_, window_.right, textAttribute_, dirtyRows_, text));
    if (text.empty()) break;
    Put(static_cast<std::uint8_t>(text.front()));
    text.remove_prefix(1);
  }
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
  Put(kCarriageReturn);
  Put(kLineFeed);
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
        Put(kCarriageReturn);
        Put(kLineFeed);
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
  dirtyRows_ |= RowSpan(window_.top, window_.bottom);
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
  *cells_.Run(cursor_.column, cursor_.row, cursor_.column) = Cell{character, textAttribute_};
  dirtyRows_ |= RowBit(cursor_.row);
  if (cursor_.column < window_.right) {
    ++cursor_.column;
    return;
  }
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
  if (trailingScrolls_ <= window_.bottom - window_.top) {
    scrolls_.push_back(window_);
    ++trailingScrolls_;
  }
  dirtyRows_ |= RowSpan(window_.top, window_.bottom);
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
  if (!terminal_.Attached()) return false;
  if (!lastSend_) return true;
  return (tickTime_ ? *tickTime_ : clock_.Now()) - *lastSend_ >= kFrame;
}

void Console::Tick() {
  if (terminal_.Attached()) {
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

void Console::Show() {
  SendAtPace();
  CheckBreak();
}

void Console::CheckBreak() {
  if (!terminal_.TakeBreak()) return;
  terminal_.DiscardTypeahead();
  Put('^');
  Put('C');
  Put(kCarriageReturn);
  Put(kLineFeed);
  Present();
  throw ProcessExit{kBreakExitCode, {}, Diagnosis{"interrupted at the keyboard", {}, {}, {}}};
}

}  // namespace lc
