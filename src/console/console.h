#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/control_bytes.h"
#include "console/screen_model.h"
#include "io/io_check.h"
#include "io/io_state.h"
#include "platform/clock.h"
#include "platform/speaker.h"
#include "platform/terminal.h"
#include "terminal/screen_cells.h"

namespace lc {

// The text console: an 80 x 25 screen model of code page 437 cells with a
// current window that confines writing, clearing and scrolling, the current
// attribute and a cursor, line input from the keyboard, the speaker and
// pauses. The model is the one truth; the terminal shows it
// (Terminal::Present) at the display's pace:
//  - a write operation sends what changed when at least a frame (1/60 s)
//    has passed since the last send, and otherwise leaves it for later;
//  - Tick, which long work calls often (the log scan once per buffer it
//    reads), sends what is left once the frame has passed, so no change
//    stays unsent longer than two frames while work goes on;
//  - what is left is always sent before the console waits (ReadLine before
//    every key, Pause, StartTone), on a break and by CloseConsole.
// So what a write shows reaches the terminal at most two frames after the
// write returns, and a burst of writes costs one send a frame. A headless
// terminal (Terminal::Attached false) is sent to only before the console
// waits, on a break and by CloseConsole, and the clock is not read for it.
//
// Contract highlights:
//  - SetWindow ignores a rectangle that is not within the screen or not
//    ordered; MoveCursor ignores a target outside the window.
//  - WriteText: 7 beeps, 8 moves left (not past the window's left column),
//    10 moves down (scrolling in the bottom row), 13 returns to the left
//    column; every other byte is drawn and the cursor wraps at once.
//  - While the IoState has an error pending, WriteText, WriteNumber,
//    WriteLine and ReadLine do nothing (ReadLine gives ""); a pending break
//    is still acted on at the end of a skipped write.
//  - ReadLine keeps at most 126 characters; Backspace and Esc erase on
//    screen, Enter echoes a line end; other keys are ignored.
//  - At the end of every write operation (WriteText, WriteNumber, WriteLine,
//    and each piece of WriteLineInColours),
//    at every key ReadLine takes, at every Tick and at CheckBreak, and
//    nowhere else, a pending break (Terminal::TakeBreak) writes "^C" and a
//    line end at the cursor, sends the screen and throws ProcessExit{255}.
//    ClearWindow, PutCells and FillWindow send at the same pace but leave a
//    break pending for the next write.
class Console {
 public:
  // The display's pace: what changed is sent at most once a frame, 1/60 s.
  static constexpr std::chrono::microseconds kFrame{16667};

  Console(Terminal& terminal, Speaker& speaker, Clock& clock, IoState& io);

  // The window becomes the whole screen; the cursor stays; the attribute
  // found under the cursor (blink cleared) becomes StartAttribute and
  // TextAttribute; a break that arrived before is dropped.
  void StartConsole();
  void SetWindow(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom);
  void ClearWindow();
  void MoveCursor(std::uint8_t column, std::uint8_t row);
  // Inline: a report sets two colours.
  void SetForeground(std::uint8_t colour) {
    textAttribute_ = WithForeground(textAttribute_, colour);
  }
  void SetBackground(std::uint8_t colour) {
    textAttribute_ = (textAttribute_ & 0x8F) | ((colour & 0x07) << 4);
  }
  void WriteText(std::string_view text);
  void WriteText(char character);
  void WriteNumber(std::int32_t value);
  void WriteLine(std::string_view text = {});
  // A piece of a line and the foreground colour it is written in.
  struct ColouredText {
    std::uint8_t colour;
    std::string_view text;
  };
  // Writes the pieces as SetForeground(colour) and WriteText(text) of each
  // in turn would, the last as WriteLine(text), with the same cells, cursor,
  // sends and break checks; but where nothing could be sent between the
  // pieces and the line fits its row, as one write into the model. Inline,
  // so that pieces known at the call are tested and copied as such: the
  // scan writes a hang-up's report so.
  template <std::size_t Pieces>
  void WriteLineInColours(const ColouredText (&pieces)[Pieces]) {
    if (DrawAtOnce(pieces)) {
      EndLine();
      return;
    }
    // A copy goes out of line, so that the pieces themselves stay known.
    std::array<ColouredText, Pieces> each;
    std::copy_n(pieces, Pieces, each.begin());
    WriteEachPiece(each);
  }
  // Reads one line of up to 126 characters with echo. Without a keyboard
  // (Key::Kind::Closed) it fails with 103, concluded with `check`.
  std::string ReadLine(const IoCheck& check);
  void StartTone(std::uint16_t hertz);
  void StopTone();
  void Pause(std::uint16_t milliseconds);
  // Copies `length` bytes of (character, attribute) pairs onto the screen from
  // row 1, column 1; window, attribute and cursor stay.
  void PutCells(const std::uint8_t* block, std::size_t length);
  void FillWindow(std::uint8_t character, std::uint8_t attribute);

  // Sends what is left unsent when a frame has passed since the last send,
  // then acts on a pending break as a write does. Headless it sends nothing;
  // else it costs a clock reading. Work that
  // ticks often lets the writes between two ticks judge the frame by the
  // last tick's reading instead of reading the clock each: from a Tick until
  // the next send or EndTicks they do, so a write waits at most until the
  // next tick, as a change left unsent does anyway.
  void Tick();
  // The ticks are over (the work that ticked has ended): writes read the
  // clock again.
  void EndTicks() { tickTime_.reset(); }

  // Acts on a pending break now, as the end of a write does: for work that
  // must not go on past a break that came while it wrote nothing.
  void CheckBreak() {
    if (terminal_.BreakMayBePending() && terminal_.TakeBreak()) ActOnBreak();
  }

  // Sends what is left, then restores the terminal (the end of every run);
  // the screen stays.
  void CloseConsole();

  // Observers for the run and for tests.
  const ScreenCells& Cells() const { return cells_.Cells(); }
  Cell At(int column, int row) const { return cells_.At(column, row); }
  std::uint8_t TextAttribute() const { return textAttribute_; }
  std::uint8_t StartAttribute() const { return startAttribute_; }
  ScreenRect CurrentWindow() const { return window_; }
  CursorPosition Cursor() const { return cursor_; }

 private:
  // `attribute` with the foreground `colour` (16 to 31: 0 to 15 blinking).
  static std::uint8_t WithForeground(std::uint8_t attribute, std::uint8_t colour) {
    const std::uint8_t background = attribute & 0x70;
    return colour <= 15 ? background | colour : background | (colour & 0x0F) | 0x80;
  }
  void TakeWindow(ScreenRect window);  // window_ and windowRows_
  void Put(std::uint8_t character);
  void Draw(std::string_view text);  // writes `text` at the cursor, without Show
  // Draws the pieces of WriteLineInColours in one go and gives true, or
  // draws nothing and gives false where that could differ from writing them
  // one by one.
  template <std::size_t Pieces>
  bool DrawAtOnce(const ColouredText (&pieces)[Pieces]) {
    // Written one by one, the pieces would each end in a check for a break
    // and a send if a frame were due, which headless, or within a tick's
    // frame, sends nothing; with no break pending (and no error pending,
    // which makes every write do nothing) those checks find nothing to do
    // before the last piece's.
    if (io_.Pending() || terminal_.BreakMayBePending()) return false;
    if (Attached() && (!tickTime_ || FrameDue())) return false;
    ScreenModel::TextRun runs[Pieces];
    std::size_t count = 0;
    std::uint8_t attribute = textAttribute_;
    // Unrolled, so that a piece known at the call is tested as such.
#pragma GCC unroll 8
    for (std::size_t k = 0; k < Pieces; ++k) {
      const std::string_view text = pieces[k].text;
      if (!NoByteUpTo13(text.data(), text.size())) return false;
      attribute = WithForeground(attribute, pieces[k].colour);
      runs[k] = ScreenModel::TextRun{text.data(), text.size(), attribute};
      count += text.size();
    }
    // As Draw: the last character left of the window's right column.
    if (count == 0 || cursor_.column + count > window_.right ||
        !cells_.WriteRuns(cursor_.column, cursor_.row, runs)) {
      return false;
    }
    textAttribute_ = attribute;
    cursor_.column = static_cast<std::uint8_t>(cursor_.column + count);
    dirtyRows_ |= RowBit(cursor_.row);
    return true;
  }
  void WriteEachPiece(std::span<const ColouredText> pieces);  // one by one; at least one
  void EndLine();  // NewLine and Show, after DrawAtOnce
  // Out of line, so that the common text's quick way through Draw keeps
  // few registers.
  [[gnu::noinline]] void DrawEachByte(std::string_view text);
  void NewLine();  // a carriage return and a line feed
  void LineFeed();
  void ScrollWindow();
  // Out of line, so that a scroll that lists none pays nothing for it.
  [[gnu::noinline]] void ListScroll();
  void Present();  // hands the model and what changed to the terminal
  bool FrameDue();
  bool Attached();    // the terminal's Attached, asked no more once it has said false
  void SendUnsent();  // before the console waits
  void SendAtPace();  // Present when a frame is due, else marks the change unsent
  // The end of a write: SendAtPace, then acts on a pending break.
  void Show() {
    SendAtPace();
    CheckBreak();
  }
  [[noreturn]] void ActOnBreak();  // writes "^C" and a line end, sends, ends the run

  Terminal& terminal_;
  Speaker& speaker_;
  Clock& clock_;
  IoState& io_;
  ScreenModel cells_;
  ScreenRect window_{1, 1, kScreenColumns, kScreenRows};
  std::uint32_t windowRows_ = RowSpan(1, kScreenRows);  // the rows of window_
  CursorPosition cursor_{1, 1};
  std::uint8_t textAttribute_ = 0x07;
  std::uint8_t startAttribute_ = 0x07;
  std::vector<ScreenRect> scrolls_;
  std::uint32_t dirtyRows_ = 0;
  bool wholeScreenCleared_ = false;
  int trailingScrolls_ = 0;  // scrolls of scrolls_.back() listed last in a row
  bool headless_ = false;    // the terminal has said it is not attached
  // Pacing: whether a write has not been sent, and the last send (none yet).
  bool unsent_ = false;
  std::optional<std::chrono::microseconds> lastSend_;
  // The last Tick's reading, which writes take for the time until the next
  // send or EndTicks.
  std::optional<std::chrono::microseconds> tickTime_;
};

}  // namespace lc
