#include "console/console.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// True for the bytes that WriteText acts on instead of drawing them.
bool IsControl(std::uint8_t character) {
  return character == kBell || character == kBackspace || character == kLineFeed ||
         character == kCarriageReturn;
}

// Whether `text` holds a byte that WriteText acts on. Eight bytes are
// tested at a time for one of 13 or below, as every control byte is and
// nearly no text: the subtraction borrows into a byte's top bit only from a
// byte below 14, and a byte whose own top bit is set is masked out.
bool HasControl(std::string_view text) {
  const auto control = [](char c) { return IsControl(static_cast<std::uint8_t>(c)); };
  const std::size_t size = text.size();
  if (size < 8) return std::any_of(text.begin(), text.end(), control);
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  for (std::size_t at = 0;; at += 8) {
    const std::size_t from = std::min(at, size - 8);
    std::uint64_t word;
    std::memcpy(&word, text.data() + from, sizeof word);
    if (((word - kOnes * (kCarriageReturn + 1)) & ~word & (kOnes * 0x80)) != 0) {
      return std::any_of(text.begin(), text.end(), control);
    }
    if (from == size - 8) return false;
  }
}

// Draws the bytes at the start of `text` that land left of `lastColumn`
// with no control byte among them, each as Put would (no wrap can happen
// there), and moves the cursor past them. Returns how many it drew. Where
// the processor has SSE2, eight bytes are tested and stored at a time while
// none of them is 13 or below, as every control byte is and nearly no text.
std::size_t DrawRun(ScreenModel& cells, CursorPosition& cursor, std::uint8_t lastColumn,
                    std::uint8_t attribute, std::uint32_t& dirtyRows, std::string_view text) {
  const std::size_t room =
      cursor.column < lastColumn ? static_cast<std::size_t>(lastColumn - cursor.column) : 0;
  const std::size_t limit = std::min(text.size(), room);
  if (limit == 0 || IsControl(static_cast<std::uint8_t>(text.front()))) return 0;
  Cell* cell = cells.Run(cursor.column, cursor.row, static_cast<int>(cursor.column + limit - 1));
  std::size_t count = 0;
#if defined(__SSE2__)
  // Eight characters interleaved with the attribute are eight cells. The
  // last eight may overlap those before; their cells are stored twice, alike.
  const __m128i attributes = _mm_set1_epi8(static_cast<char>(attribute));
  const __m128i highestControl = _mm_set1_epi8(static_cast<char>(kCarriageReturn));
  while (limit >= 8 && count < limit) {
    const std::size_t at = std::min(count, limit - 8);
    const __m128i characters = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text.data() + at));
    // A byte is at most 13 exactly when the smaller of it and 13 is itself.
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(characters, highestControl), characters);
    if ((_mm_movemask_epi8(low) & 0xFF) != 0) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + at),
                     _mm_unpacklo_epi8(characters, attributes));
    count = at + 8;
  }
#endif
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
  DrawHeldLines();
  // A terminal cannot be asked for the colour under its cursor, so the model
  // starts in the terminal's default, light grey on black, and that is the
  // attribute found under the cursor.
  window_ = ScreenRect{1, 1, kScreenColumns, kScreenRows};
  startAttribute_ = At(cursor_.column, cursor_.row).attribute & 0x7F;
  textAttribute_ = startAttribute_;
  terminal_.TakeBreak();
  breakTaken_ = false;
}

void Console::SetWindow(std::uint8_t left, std::uint8_t top, std::uint8_t right,
                        std::uint8_t bottom) {
  if (left < 1 || left > right || right > kScreenColumns || top < 1 || top > bottom ||
      bottom > kScreenRows) {
    return;
  }
  DrawHeldLines();
  window_ = ScreenRect{left, top, right, bottom};
  cursor_ = CursorPosition{left, top};
}

void Console::ClearWindow() {
  DrawHeldLines();
  cells_.Fill(window_, Cell{' ', textAttribute_});
  dirtyRows_ |= RowSpan(window_.top, window_.bottom);
  if (window_ == ScreenRect{1, 1, kScreenColumns, kScreenRows}) wholeScreenCleared_ = true;
  cursor_ = CursorPosition{window_.left, window_.top};
  SendAtPace();  // not a write operation: a break waits for the next one
}

void Console::MoveCursor(std::uint8_t column, std::uint8_t row) {
  DrawHeldLines();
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
  DrawHeldLines();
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
  DrawHeldLines();
  if (io_.Pending()) {
    CheckBreak();
    return;
  }
  Draw(text);
  Put(kCarriageReturn);
  Put(kLineFeed);
  Show();
}

void Console::WriteColouredLine(std::initializer_list<ColouredText> parts) {
  // A line may be held only where holding changes nothing that can be seen:
  // no send is due (decided without reading the clock, which a write would
  // read), and nothing is skipped for a pending error.
  const bool quiet = !terminal_.Attached() || (tickTime_ && !FrameDue());
  if (quiet && parts.size() != 0 && !io_.Pending()) {
    // A break pending now is acted on by the first part's write below.
    if (terminal_.TakeBreak()) {
      breakTaken_ = true;
    } else if (HoldLine(parts)) {
      unsent_ = true;
      return;
    }
  }
  std::size_t left = parts.size();
  for (const ColouredText& part : parts) {
    SetForeground(part.colour);
    if (--left == 0) {
      WriteLine(part.text);
    } else {
      WriteText(part.text);
    }
  }
}

bool Console::HoldLine(std::initializer_list<ColouredText> parts) {
  if (cursor_.column != window_.left || cursor_.row != window_.bottom) return false;
  if (parts.size() > kHeldParts) return false;
  HeldLine& line = held_[heldCount_ % held_.size()];
  // Left of the last column, so that no part wraps.
  const std::size_t room = static_cast<std::size_t>(window_.right - window_.left);
  std::size_t width = 0;
  std::size_t part = 0;
  for (const ColouredText& piece : parts) {
    // The foreground is set as the writes would set it, whether or not the
    // line is held: if not, the writes set it again alike.
    SetForeground(piece.colour);
    if (piece.text.size() > room - width || HasControl(piece.text)) return false;
    // The parts of a held line are short: a copy of a known size, not a call.
    if (piece.text.size() <= 32) {
      CopyFew(line.text.data() + width, piece.text.data(), piece.text.size());
    } else {
      std::memcpy(line.text.data() + width, piece.text.data(), piece.text.size());
    }
    width += piece.text.size();
    line.partEnds[part] = static_cast<std::uint8_t>(width);
    line.attributes[part] = textAttribute_;
    ++part;
  }
  line.parts = static_cast<std::uint8_t>(part);
  line.blankAttribute = textAttribute_;
  ++heldCount_;
  return true;
}

void Console::DrawHeldLines() {
  if (heldCount_ == 0) return;
  // Of a run longer than the window is high, the lines before the last
  // `height` would scroll out, and with them every row they could leave:
  // they are not drawn.
  const auto height = static_cast<std::size_t>(window_.Height());
  const std::size_t first = heldCount_ > height ? heldCount_ - height : 0;
  for (std::size_t k = first; k < heldCount_; ++k) {
    const HeldLine& line = held_[k % held_.size()];
    const std::size_t width = line.partEnds[line.parts - 1];  // a held line has parts
    if (width != 0) {
      Cell* cells =
          cells_.Run(window_.left, window_.bottom, window_.left + static_cast<int>(width) - 1);
      std::size_t at = 0;
      for (std::size_t part = 0; part < line.parts; ++part) {
        for (; at < line.partEnds[part]; ++at) {
          cells[at] = Cell{static_cast<std::uint8_t>(line.text[at]), line.attributes[part]};
        }
      }
    }
    ScrollWindow(line.blankAttribute);
  }
  heldCount_ = 0;
}

std::string Console::ReadLine(const IoCheck& check) {
  std::string line;
  if (io_.Pending()) return line;
  DrawHeldLines();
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
  DrawHeldLines();
  const std::size_t pairs = std::min<std::size_t>(length / 2, kScreenColumns * kScreenRows);
  cells_.Copy(block, pairs);
  if (pairs > 0) dirtyRows_ |= RowSpan(1, static_cast<int>((pairs - 1) / kScreenColumns) + 1);
  SendAtPace();
}

void Console::FillWindow(std::uint8_t character, std::uint8_t attribute) {
  DrawHeldLines();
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
    ScrollWindow(textAttribute_);
  }
}

void Console::ScrollWindow(std::uint8_t blankAttribute) {
  cells_.ScrollUp(window_, Cell{' ', blankAttribute});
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
  DrawHeldLines();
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
  if (!std::exchange(breakTaken_, false) && !terminal_.TakeBreak()) return;
  DrawHeldLines();
  terminal_.DiscardTypeahead();
  Put('^');
  Put('C');
  Put(kCarriageReturn);
  Put(kLineFeed);
  Present();
  throw ProcessExit{kBreakExitCode, {}, Diagnosis{"interrupted at the keyboard", {}, {}, {}}};
}

}  // namespace lc
