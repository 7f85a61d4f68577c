/*
 * Checks the renderer by feeding its output to a real terminal emulator and comparing the result
 * with the console's cells. EmulatedTerminal joins the two: the console calls Present, the
 * renderer turns the frame into bytes, and the emulator takes them in. ShowsModel then compares
 * cell by cell, and BlankBeyondModel looks at what lies outside the 80 x 25 screen. Some tests
 * drive the renderer directly, others go through a Console, and several also limit the number of
 * bytes sent. Bytes must reach the emulator in the order rendered, since the renderer builds on
 * what it drew before.
 */
#include "terminal/terminal_renderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/console.h"
#include "fakes/fake_clock.h"
#include "fakes/scripted_speaker.h"
#include "io/io_state.h"
#include "support/test_random.h"
#include "support/vterm_screen.h"
#include "terminal/cp437.h"

#ifdef LINECUTTER_HAVE_VTERM

namespace lc::test {
namespace {

// One bit for each row, bit 0 for row 1; with 25 rows this is 0x1FFFFFF.
constexpr std::uint32_t kAllRows = (1u << kScreenRows) - 1;

// A terminal view that renders into a real terminal emulator.
class EmulatedTerminal final : public Terminal {
 public:
  // Both get the same size; were they to differ, the renderer would place its output for a screen
  // the emulator does not have.
  EmulatedTerminal(int rows, int columns) : screen(rows, columns), renderer({rows, columns}) {}

  bool Attached() const override { return true; }
  void Present(const ScreenCells& cells, std::span<const ScreenRect> scrolls,
               std::uint32_t dirtyRows, bool wholeScreenCleared, CursorPosition cursor) override {
    // Holds the output of the latest frame alone, while totalBytes adds up all frames; a line
    // written in several pieces has to be measured with the total.
    bytes.clear();
    renderer.Render(cells, scrolls, dirtyRows, wholeScreenCleared, cursor, bytes);
    screen.Feed(bytes);
    totalBytes += bytes.size();
    // A copy of the frame, so that the random sessions can compare with what was presented rather
    // than with the console's present cells.
    shown = cells;
    shownCursor = cursor;
  }
  Key ReadKey() override { return Key{Key::Kind::Closed}; }
  bool TakeBreak() override { return false; }
  void DiscardTypeahead() override {}
  void Restore() override {}

  VtermScreen screen;
  TerminalRenderer renderer;
  std::string bytes;
  std::size_t totalBytes = 0;
  ScreenCells shown{};
  CursorPosition shownCursor{1, 1};
};

// The emulator shows every cell of the model that fits on it, and its
// cursor stands at the model's (moved inside when the terminal is smaller).
::testing::AssertionResult ShowsModel(const VtermScreen& screen, const ScreenCells& cells,
                                      CursorPosition cursor) {
  // Only the part both have is compared: on a terminal of 20 x 60 that is rows 1 to 20 and columns
  // 1 to 60.
  const int rows = std::min(screen.Rows(), kScreenRows);
  const int columns = std::min(screen.Columns(), kScreenColumns);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const Cell& cell = cells[CellIndex(column, row)];
      const VtermCell shown = screen.At(column, row);
      // The attribute holds the foreground in bits 0-3, the background in bits 4-6 and blinking in
      // bit 7: 0x8C is foreground 12 on background 0, blinking.
      const bool same = shown.glyph == Cp437ToUtf8(cell.character) &&
                        shown.foreground == (cell.attribute & 0x0F) &&
                        shown.background == ((cell.attribute >> 4) & 7) &&
                        shown.blink == ((cell.attribute & 0x80) != 0);
      if (!same) {
        return ::testing::AssertionFailure()
               << "cell (" << column << ", " << row << ") shows \"" << shown.glyph << "\" fg "
               << shown.foreground << " bg " << shown.background << " blink " << shown.blink
               << ", model has byte " << int{cell.character} << " attribute "
               << int{cell.attribute};
      }
    }
  }
  // A model cursor at column 80, row 25 is expected at column 60, row 20 of a 20 x 60 terminal.
  const CursorPosition expected{static_cast<std::uint8_t>(std::min<int>(cursor.column, columns)),
                                static_cast<std::uint8_t>(std::min<int>(cursor.row, rows))};
  if (screen.Cursor() != expected) {
    return ::testing::AssertionFailure()
           << "cursor at (" << int{screen.Cursor().column} << ", " << int{screen.Cursor().row}
           << "), model's at (" << int{expected.column} << ", " << int{expected.row} << ")";
  }
  return ::testing::AssertionSuccess();
}

// Beyond the model's 80 x 25 a larger terminal stays blank in its own colours.
::testing::AssertionResult BlankBeyondModel(const VtermScreen& screen) {
  for (int row = 1; row <= screen.Rows(); ++row) {
    for (int column = 1; column <= screen.Columns(); ++column) {
      if (row <= kScreenRows && column <= kScreenColumns) continue;
      const VtermCell shown = screen.At(column, row);
      if (shown.glyph != " " || shown.foreground != 7 || shown.background != 0 || shown.blink) {
        return ::testing::AssertionFailure()
               << "cell (" << column << ", " << row << ") shows \"" << shown.glyph << "\"";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Since 37 is odd, any 256 cells in a row go through all 256 bytes and all 256 attributes.
// Neighbouring cells differ in both: cell 1 has byte 1 and attribute 0x25, cell 2 has byte 2 and
// attribute 0x4A.
ScreenCells EveryByteInManyColours() {
  ScreenCells cells{};
  for (std::size_t i = 0; i < cells.size(); ++i) {
    cells[i] = Cell{static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>((i * 37) % 256)};
  }
  return cells;
}

TEST(TerminalRenderer, DrawsEveryByteAndAttribute) {
  VtermScreen screen(kScreenRows, kScreenColumns);
  TerminalRenderer renderer;
  const ScreenCells cells = EveryByteInManyColours();
  std::string bytes;
  renderer.Render(cells, {}, kAllRows, true, CursorPosition{17, 12}, bytes);
  screen.Feed(bytes);
  EXPECT_TRUE(ShowsModel(screen, cells, CursorPosition{17, 12}));
  for (const char byte : bytes) {
    // The only control bytes sent are the escapes that start sequences.
    const auto value = static_cast<unsigned char>(byte);
    // The unsigned value matters: the UTF-8 bytes of the glyphs are 0x80 and above and would count
    // as negative where char is signed.
    EXPECT_TRUE(value >= 0x20 || value == 0x1B) << int{value};
  }
}

struct ColourCase {
  std::uint8_t attribute;
  const char* sgr;
};

// The sequence starts with 0 to reset, then 5 for blinking, then the colours with red and blue
// swapped. For 0x1C the foreground 12 is bright PC red, so 91, and the background 1 is PC blue, so
// 44.
TEST(TerminalRenderer, ColoursInAnsiOrder) {
  const ColourCase cases[] = {
      {0x07, "\x1b[0;37;40m"},    // light grey on black
      {0x01, "\x1b[0;34;40m"},    // blue
      {0x04, "\x1b[0;31;40m"},    // red
      {0x06, "\x1b[0;33;40m"},    // brown
      {0x03, "\x1b[0;36;40m"},    // cyan
      {0x05, "\x1b[0;35;40m"},    // magenta
      {0x08, "\x1b[0;90;40m"},    // dark grey
      {0x1C, "\x1b[0;91;44m"},    // light red on blue
      {0x1F, "\x1b[0;97;44m"},    // white on blue
      {0x71, "\x1b[0;34;47m"},    // blue on light grey
      {0x4F, "\x1b[0;97;41m"},    // white on red
      {0x8C, "\x1b[0;5;91;40m"},  // blinking light red
      {0xEA, "\x1b[0;5;92;43m"},  // blinking light green on brown
  };
  for (const ColourCase& c : cases) {
    // A new renderer has no colour set from an earlier case, so it has to send the sequence looked
    // for.
    TerminalRenderer renderer;
    ScreenCells cells{};
    cells.fill(Cell{'x', c.attribute});
    std::string bytes;
    renderer.Render(cells, {}, kAllRows, false, CursorPosition{1, 1}, bytes);
    EXPECT_NE(bytes.find(c.sgr), std::string::npos) << int{c.attribute};
  }
}

TEST(TerminalRenderer, SendsOnlyWhatChanged) {
  VtermScreen screen(kScreenRows, kScreenColumns);
  TerminalRenderer renderer;
  ScreenCells cells = EveryByteInManyColours();
  std::string bytes;
  renderer.Render(cells, {}, kAllRows, true, CursorPosition{1, 1}, bytes);
  screen.Feed(bytes);

  bytes.clear();
  // Every row is marked dirty but nothing differs, and the cursor has not moved. The marks only
  // say where to look; the renderer must compare with what it last drew.
  renderer.Render(cells, {}, kAllRows, false, CursorPosition{1, 1}, bytes);
  EXPECT_EQ(bytes, "");

  cells[CellIndex(40, 13)] = Cell{'Q', 0x1E};
  bytes.clear();
  // Bit 12 stands for row 13. The cursor is asked for at column 41, just where writing the one
  // cell leaves it.
  renderer.Render(cells, {}, 1u << 12, false, CursorPosition{41, 13}, bytes);
  screen.Feed(bytes);
  // Room for a cursor move of 8 bytes such as ESC[13;40H, a colour change of 10 and the letter
  // itself, 19 in all, but not for redrawing the row.
  EXPECT_LE(bytes.size(), 24u);
  EXPECT_TRUE(ShowsModel(screen, cells, CursorPosition{41, 13}));
}

// A console drawing on `terminal`, started and cleared as a run starts.
struct ConsoleOn {
  // Members are built in the order declared below, not in the order written here, so the console
  // must stay last: it is given the speaker, the clock and the io state.
  explicit ConsoleOn(Terminal& terminal) : console(terminal, speaker, clock, io) {
    // Every write is sent: a frame passes between any two readings of the clock.
    clock.AdvanceOnEveryReading(Console::kFrame);
    console.StartConsole();
    console.ClearWindow();
  }
  SoundLog sounds;
  ScriptedSpeaker speaker{sounds};
  FakeClock clock;
  IoState io;
  Console console;
};

// Writes text in a full-screen window until it scrolls; each line's scroll
// is replayed by the terminal, so a line costs about its own text.
TEST(TerminalRenderer, FullWidthScrollIsReplayed) {
  EmulatedTerminal terminal(kScreenRows, kScreenColumns);
  ConsoleOn session(terminal);
  Console& console = session.console;
  for (int line = 0; line < 30; ++line) {
    // Colours 9 to 14 in turn, so each line also needs a colour change and the byte limit covers
    // that.
    console.SetForeground(static_cast<std::uint8_t>(9 + line % 6));
    console.WriteLine("A line of text that is the same length every time: " +
                      std::to_string(1000 + line));
    ASSERT_TRUE(ShowsModel(terminal.screen, console.Cells(), console.Cursor())) << line;
    if (line >= kScreenRows) {
      EXPECT_NE(terminal.bytes.find("\x1b[1;25r"), std::string::npos);
      // The text is 55 characters, which leaves 45 bytes for the scroll, the colour and the
      // cursor. Redrawing all the moved rows would take over a thousand.
      EXPECT_LE(terminal.bytes.size(), 100u) << line;
    }
  }
}

// The progress panel (4, 9)-(77, 20) on the title screen's layout: narrower
// than the terminal, but the cells beside it are alike on every row, so each
// scroll is still replayed and a line costs little more than its text.
TEST(TerminalRenderer, ProgressPanelScrollStaysCheap) {
  EmulatedTerminal terminal(kScreenRows, kScreenColumns);
  ConsoleOn session(terminal);
  Console& console = session.console;
  console.SetForeground(1);
  // The two rules lie on rows 8 and 21, just above and below the panel, and span columns 3 to 78.
  // A scroll that reached too far would move them, and ShowsModel would notice.
  console.MoveCursor(3, 8);
  console.WriteText(std::string(76, '\xC4'));
  console.MoveCursor(3, 21);
  console.WriteText(std::string(76, '\xC4'));
  console.SetWindow(4, 9, 77, 20);
  console.SetBackground(1);
  console.ClearWindow();

  std::size_t steadyBytes = 0;
  int steadyLines = 0;
  for (int line = 0; line < 60; ++line) {
    // The line goes out in three writes with their own frames, so its cost is the growth of the
    // total, not the size of the last frame.
    const std::size_t before = terminal.totalBytes;
    console.SetForeground(14);
    console.WriteText("     =[> ");
    console.SetForeground(15);
    console.WriteText(line % 2 == 0 ? "JOHN DOE" : "A MUCH LONGER CALLER NAME");
    console.SetForeground(11);
    console.WriteLine(" hung up on the system!");
    ASSERT_TRUE(ShowsModel(terminal.screen, console.Cells(), console.Cursor())) << line;
    // The panel has 12 rows, 9 to 20, so the lines before this one mostly fill it and would lower
    // the average.
    if (line >= 12) {
      steadyBytes += terminal.totalBytes - before;
      ++steadyLines;
    }
  }
  const double perLine = static_cast<double>(steadyBytes) / steadyLines;
  std::printf("[ figures  ] bytes per panel line once the panel scrolls: %.1f\n", perLine);
  EXPECT_LE(perLine, 150.0);
}

// Resumed after a stop, or resized: the terminal's content is lost, and the
// last frame is drawn again in full.
TEST(TerminalRenderer, RedrawsTheLastFrameAfterInvalidate) {
  EmulatedTerminal terminal(kScreenRows, kScreenColumns);
  TerminalRenderer& renderer = terminal.renderer;
  const ScreenCells cells = EveryByteInManyColours();
  terminal.Present(cells, {}, kAllRows, true, CursorPosition{5, 6});

  // Goes straight to the emulator, past the renderer, as another program's output would; the
  // renderer still believes its own frame is shown.
  terminal.screen.Feed("\x1b[0m\x1b[2J\x1b[Hshell prompt$ fg\r\n");
  // Without this the renderer would compare with a picture that is gone. Redraw gets no cells, so
  // it must draw from the frame and cursor kept since Present.
  renderer.Invalidate(TerminalSize{kScreenRows, kScreenColumns});
  std::string bytes;
  renderer.Redraw(bytes);
  terminal.screen.Feed(bytes);
  EXPECT_TRUE(ShowsModel(terminal.screen, cells, CursorPosition{5, 6}));

  // One size larger than the screen and one smaller in both directions. The cursor at (5, 6) lies
  // inside both, so it is not moved.
  for (const TerminalSize size : {TerminalSize{30, 90}, TerminalSize{12, 40}}) {
    VtermScreen resized(size.rows, size.columns);
    // Text the redraw has to wipe, as the renderer knows nothing of it.
    resized.Feed("leftovers of the old size");
    renderer.Invalidate(size);
    bytes.clear();
    renderer.Redraw(bytes);
    resized.Feed(bytes);
    EXPECT_TRUE(ShowsModel(resized, cells, CursorPosition{5, 6})) << size.rows;
    if (size.rows > kScreenRows) {
      EXPECT_TRUE(BlankBeyondModel(resized));
    }
  }
}

// Random console sessions: windows, clears, cursor moves, colours, writes of
// every byte value with wrapping and scrolling, fills and cell blocks. After
// every operation the emulator must show the last frame presented.
void RunRandomSession(std::uint32_t seed, int rows, int columns, int steps) {
  // Returns nothing because the ASSERT macros leave the function with a plain return; a failure
  // ends this session and not the sessions after it.
  EmulatedTerminal terminal(rows, columns);
  // What the shell left on the terminal before the program started.
  for (int line = 0; line < rows; ++line) terminal.screen.Feed("$ previous output\r\n");
  ConsoleOn session(terminal);
  Console& console = session.console;
  if (rows > kScreenRows || columns > kScreenColumns) {
    ASSERT_TRUE(BlankBeyondModel(terminal.screen));
  }
  // The seed fixes the whole session, so the seed and step printed on a failure are enough to
  // repeat it.
  TestRandom random(seed);
  auto pick = [&random](int low, int high) { return random.Between(low, high); };
  auto randomText = [&](int longest) {
    std::string text(static_cast<std::size_t>(pick(0, longest)), ' ');
    for (char& c : text) {
      // One character in ten is a bell, backspace, line feed or carriage return, three are any
      // byte, and the other six lie between 'A' and 'z', so that lines grow long enough to wrap.
      const int roll = pick(0, 9);
      c = static_cast<char>(roll == 0  ? "\a\b\n\r"[pick(0, 3)]
                            : roll < 4 ? pick(0, 255)
                                       : pick('A', 'z'));
    }
    return text;
  };
  for (int step = 0; step < steps; ++step) {
    switch (pick(0, 11)) {
      case 0: {
        // Right and bottom are picked from left and top upwards, so the window is never inverted.
        // It has at most 7 rows, as from 10 to 16, and so soon scrolls.
        const int left = pick(1, 80);
        const int top = pick(1, 25);
        console.SetWindow(static_cast<std::uint8_t>(left), static_cast<std::uint8_t>(top),
                          static_cast<std::uint8_t>(pick(left, 80)),
                          static_cast<std::uint8_t>(pick(top, std::min(25, top + 6))));
        break;
      }
      case 1:
        // Full-width windows of 6 to 25 rows that reach the bottom, the shape in which whole
        // terminal rows scroll.
        console.SetWindow(1, static_cast<std::uint8_t>(pick(1, 20)), 80, 25);
        break;
      case 2:
        console.ClearWindow();
        break;
      case 3:
        // The ranges go one past each edge of the 80 x 25 screen, so positions outside it are
        // tried too.
        console.MoveCursor(static_cast<std::uint8_t>(pick(0, 81)),
                           static_cast<std::uint8_t>(pick(0, 26)));
        break;
      case 4:
        // Goes beyond the 16 foregrounds and 8 backgrounds that an attribute's colour bits can
        // hold, so larger values are tried as well.
        console.SetForeground(static_cast<std::uint8_t>(pick(0, 31)));
        console.SetBackground(static_cast<std::uint8_t>(pick(0, 15)));
        break;
      case 5:
      case 6:
        console.WriteText(randomText(120));
        break;
      case 7:
        console.WriteLine(randomText(40));
        break;
      case 8:
        console.FillWindow(static_cast<std::uint8_t>(pick(0, 255)),
                           static_cast<std::uint8_t>(pick(0, 255)));
        break;
      case 9: {
        // Any length from 0 to 600 bytes, odd ones included, and often more than a small window
        // can hold.
        std::string block = randomText(600);
        console.PutCells(reinterpret_cast<const std::uint8_t*>(block.data()), block.size());
        break;
      }
      case 10:
        // Back to the full screen now and then, so that a session does not stay in small windows.
        console.SetWindow(1, 1, 80, 25);
        console.ClearWindow();
        break;
      default:
        // Up to 15 lines at once, more than twice the height of the small windows, so many scrolls
        // follow each other before the next comparison.
        for (int line = pick(1, 15); line > 0; --line) console.WriteLine(randomText(20));
        break;
    }
    ASSERT_TRUE(ShowsModel(terminal.screen, terminal.shown, terminal.shownCursor))
        << "seed " << seed << " step " << step;
  }
  // Looked at again after all steps, since a scroll or clear reaching past the model's edge would
  // leave traces there.
  if (rows > kScreenRows || columns > kScreenColumns) {
    EXPECT_TRUE(BlankBeyondModel(terminal.screen));
  }
}

TEST(TerminalRenderer, RandomSessionsOnAFittingTerminal) {
  for (std::uint32_t seed = 1; seed <= 12; ++seed) RunRandomSession(seed, 25, 80, 400);
}

TEST(TerminalRenderer, RandomSessionsOnSmallerTerminals) {
  // The sizes cut off the last row alone, then rows and columns together, then nearly everything,
  // then the last column alone.
  RunRandomSession(101, 24, 80, 400);
  RunRandomSession(102, 20, 60, 400);
  RunRandomSession(103, 5, 12, 400);
  RunRandomSession(104, 25, 79, 400);
}

TEST(TerminalRenderer, RandomSessionsOnLargerTerminals) {
  // More rows and columns, then a single extra row below the screen, then extra columns only,
  // where scrolling whole rows also moves the space beside the model.
  RunRandomSession(201, 40, 100, 400);
  RunRandomSession(202, 26, 80, 400);
  RunRandomSession(203, 25, 132, 400);
}

}  // namespace
}  // namespace lc::test

#endif  // LINECUTTER_HAVE_VTERM
