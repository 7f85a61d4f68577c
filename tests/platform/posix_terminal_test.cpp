#include "platform/posix_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <string>

#include "platform/posix_speaker.h"
#include "platform/signal_state.h"
#include "support/vterm_screen.h"

namespace lc::test {
namespace {

// A pseudo-terminal of 25 x 80: the program's side is opened by name, as
// /dev/tty would be; the test reads and types on the other side.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    winsize size{};
    size.ws_row = kScreenRows;
    size.ws_col = kScreenColumns;
    char name[128];
    if (::openpty(&master_, &observer_, name, nullptr, &size) == 0) name_ = name;
  }
  ~PseudoTerminal() {
    if (master_ >= 0) ::close(master_);
    if (observer_ >= 0) ::close(observer_);
  }
  const char* Name() const { return name_.c_str(); }
  // Everything the program has written so far.
  std::string Drain() {
    std::string bytes;
    pollfd wait{master_, POLLIN, 0};
    while (::poll(&wait, 1, 20) > 0) {
      char buffer[4096];
      const ssize_t count = ::read(master_, buffer, sizeof buffer);
      if (count <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
  }
  void Type(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  termios Modes() const {
    termios modes{};
    ::tcgetattr(observer_, &modes);
    return modes;
  }
  void SetModes(const termios& modes) { ::tcsetattr(observer_, TCSANOW, &modes); }
  void CloseMaster() {
    ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  int observer_ = -1;  // the slave side held open to read its modes
  std::string name_;
};

ScreenCells Greeting() {
  ScreenCells cells{};
  cells.fill(Cell{' ', 0x07});
  const std::string_view text = "\xC9\xCD\xBB Hello";
  for (std::size_t i = 0; i < text.size(); ++i) {
    cells[CellIndex(static_cast<int>(i) + 3, 2)] = Cell{static_cast<std::uint8_t>(text[i]), 0x1F};
  }
  return cells;
}

// Expects `bytes`, sent to a terminal that `before` left in some state,
// to leave it showing the greeting alone, the cursor at (10, 2).
void ExpectGreetingAlone(std::string_view before, const std::string& bytes) {
#ifdef LINECUTTER_HAVE_VTERM
  VtermScreen screen(kScreenRows, kScreenColumns);
  screen.Feed(before);
  screen.Feed(bytes);
  EXPECT_EQ(screen.RowText(1), std::string(80, ' '));
  EXPECT_EQ(screen.At(1, 1).background, 0);
  EXPECT_EQ(screen.RowText(2), "  ╔═╗ Hello" + std::string(69, ' '));
  EXPECT_EQ(screen.Cursor(), (CursorPosition{10, 2}));
#else
  (void)before;
  (void)bytes;
#endif
}

TEST(PosixTerminal, HeadlessWithoutATerminal) {
  SignalState signals;
  PosixTerminal terminal(signals, "/nonexistent/tty");
  EXPECT_FALSE(terminal.Attached());
  EXPECT_EQ(terminal.ReadKey().kind, Key::Kind::Closed);
  terminal.Present(Greeting(), {}, ~0u, true, CursorPosition{1, 1});
  terminal.Restore();
}

TEST(PosixTerminal, DrawsInRawModeAndRestores) {
  PseudoTerminal pty;
  const termios before = pty.Modes();
  SignalState signals;
  {
    PosixTerminal terminal(signals, pty.Name());
    ASSERT_TRUE(terminal.Attached());
    const ScreenCells cells = Greeting();
    terminal.Present(cells, {}, ~0u, true, CursorPosition{10, 2});
    const termios raw = pty.Modes();
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u);
    const std::string drawn = pty.Drain();
#ifdef LINECUTTER_HAVE_VTERM
    VtermScreen screen(kScreenRows, kScreenColumns);
    screen.Feed(drawn);
    EXPECT_EQ(screen.RowText(2), "  ╔═╗ Hello" + std::string(69, ' '));
    EXPECT_EQ(screen.At(3, 2).background, 1);
    EXPECT_EQ(screen.At(3, 2).foreground, 15);
    EXPECT_EQ(screen.Cursor(), (CursorPosition{10, 2}));
#endif
    terminal.Restore();
    terminal.Restore();
    // The cursor first to the start of the last row, blank on black.
    EXPECT_EQ(pty.Drain(), "\x1b[25;1H\x1b[0m\x1b[?25h\x1b[?7h");
    EXPECT_EQ(pty.Modes().c_lflag, before.c_lflag);
    EXPECT_EQ(pty.Modes().c_iflag, before.c_iflag);

    // Used again after a restore, it takes raw mode again.
    terminal.Present(cells, {}, 0, false, CursorPosition{10, 2});
    EXPECT_EQ(pty.Modes().c_lflag & ICANON, 0u);
  }
  EXPECT_EQ(pty.Modes().c_lflag, before.c_lflag);
}

TEST(PosixTerminal, RestoringLeavesTheCursorOnANewLineBelowALastRowInUse) {
  PseudoTerminal pty;
  SignalState signals;
  PosixTerminal terminal(signals, pty.Name());
  ScreenCells cells = Greeting();
  cells[CellIndex(80, 25)] = Cell{' ', 0x4F};  // a blank on red
  terminal.Present(cells, {}, ~0u, true, CursorPosition{1, 23});
  pty.Drain();
  terminal.Restore();
  EXPECT_EQ(pty.Drain(), "\x1b[25;1H\r\n\x1b[0m\x1b[?25h\x1b[?7h");
}

TEST(PosixTerminal, ReadsKeys) {
  PseudoTerminal pty;
  SignalState signals;
  PosixTerminal terminal(signals, pty.Name());
  terminal.Present(Greeting(), {}, ~0u, true, CursorPosition{1, 1});
  pty.Type("a\xc3\xa9\x7f\x1b[A\r");
  const Key::Kind expected[] = {Key::Kind::Character, Key::Kind::Character, Key::Kind::Backspace,
                                Key::Kind::Ignored, Key::Kind::Enter};
  for (const Key::Kind kind : expected) EXPECT_EQ(terminal.ReadKey().kind, kind);

  pty.Type("\x1b");
  EXPECT_EQ(terminal.ReadKey().kind, Key::Kind::Escape);

  pty.Type("typed ahead");
  pty.Drain();
  terminal.DiscardTypeahead();
  pty.Type("z");
  EXPECT_EQ(terminal.ReadKey().character, 'z');
}

TEST(PosixTerminal, ABreakWakesAWaitingRead) {
  PseudoTerminal pty;
  SignalState signals;
  PosixTerminal terminal(signals, pty.Name());
  signals.breakPending.store(true);
  signals.Wake();
  EXPECT_EQ(terminal.ReadKey().kind, Key::Kind::Ignored);
  EXPECT_TRUE(terminal.TakeBreak());
  EXPECT_FALSE(terminal.TakeBreak());
}

// A terminal that has drawn the greeting, its output read.
class GreetingShown : public ::testing::Test {
 protected:
  GreetingShown() {
    terminal.Present(cells, {}, ~0u, true, CursorPosition{10, 2});
    pty.Drain();
  }

  PseudoTerminal pty;
  const termios found = pty.Modes();
  SignalState signals;
  PosixTerminal terminal{signals, pty.Name()};
  const ScreenCells cells = Greeting();
};

TEST_F(GreetingShown, AResumeRedrawsTheLastFrame) {
  signals.RestoreTerminal();  // as the stop handler does
  signals.resumed.store(true);
  signals.Wake();
  pty.Type("x");
  EXPECT_EQ(terminal.ReadKey().character, 'x');
  EXPECT_EQ(pty.Modes().c_lflag & ICANON, 0u);
  ExpectGreetingAlone("stale content of the shell\r\n", pty.Drain());
}

TEST(PosixTerminal, RawModeKeepsQueuedOutputOnTheInterruptAndSuspendKeys) {
  PseudoTerminal pty;
  SignalState signals;
  PosixTerminal terminal(signals, pty.Name());
  terminal.Present(Greeting(), {}, ~0u, true, CursorPosition{1, 1});
  EXPECT_NE(pty.Modes().c_lflag & NOFLSH, 0u);
  EXPECT_NE(pty.Modes().c_lflag & ISIG, 0u);
}

TEST_F(GreetingShown, AfterTheInterruptKeyTheNextFrameIsDrawnWholeFromTheModel) {
  // The interrupt key may have thrown away output: what the terminal shows
  // is no longer known, although the model has not changed.
  signals.viewLost.store(true);
  terminal.Present(cells, {}, 0, false, CursorPosition{10, 2});
  const std::string redraw = pty.Drain();
  EXPECT_NE(redraw.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(redraw.find("\x1b[r"), std::string::npos) << "no scrolling region left set";
  // After a frame cut short: a region, colours, a stray glyph, half a sequence.
  ExpectGreetingAlone("\x1b[5;9r\x1b[41mjunk\x1b[3", redraw);
  // Or half of a glyph's UTF-8 bytes, which the terminal holds across control codes.
  ExpectGreetingAlone("\x1b[41mjunk\xe2\x96", redraw);
  terminal.Present(cells, {}, 0, false, CursorPosition{10, 2});
  EXPECT_EQ(pty.Drain(), "") << "once drawn, nothing is sent again";
}

TEST_F(GreetingShown, AfterAResumeTheProgramsModesAreTakenAgain) {
  // Stopped by a signal the program cannot catch, the shell put its own
  // modes on the terminal; the program still believes its own are there.
  pty.SetModes(found);
  signals.resumed.store(true);
  terminal.Present(cells, {}, 0, false, CursorPosition{10, 2});
  EXPECT_EQ(pty.Modes().c_lflag & (ICANON | ECHO), 0u);
}

TEST_F(GreetingShown, ReapplyModesPutsTheProgramsModesBack) {
  signals.RestoreTerminal();
  EXPECT_NE(pty.Modes().c_lflag & ICANON, 0u);
  signals.ReapplyModes();
  EXPECT_EQ(pty.Modes().c_lflag & (ICANON | ECHO), 0u);
  EXPECT_TRUE(signals.modesApplied.load());
  signals.RestoreTerminal();
  EXPECT_EQ(pty.Modes().c_lflag, found.c_lflag);
}

TEST(PosixTerminal, AClosedTerminalGivesClosed) {
  PseudoTerminal pty;
  SignalState signals;
  PosixTerminal terminal(signals, pty.Name());
  pty.CloseMaster();
  EXPECT_EQ(terminal.ReadKey().kind, Key::Kind::Closed);
  terminal.Present(Greeting(), {}, ~0u, true, CursorPosition{1, 1});
}

TEST(PosixSpeaker, WithoutAConsoleTheBellStandsInForTones) {
  PseudoTerminal pty;
  SignalState signals;
  PosixTerminal terminal(signals, pty.Name());
  PosixSpeaker speaker(terminal, signals);
  speaker.StartTone(320);
  speaker.StartTone(600);
  speaker.StopTone();
  speaker.Beep();
  speaker.StartTone(900);
  speaker.StopTone();
  EXPECT_EQ(pty.Drain(), "\a\a\a");
}

}  // namespace
}  // namespace lc::test
