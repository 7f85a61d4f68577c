// A line written in coloured pieces at once is the line written piece by
// piece: the same cells, cursor and colour, and the same frames sent, the
// same break at the same place, whatever the pacing at that moment.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "fakes/fake_clock.h"
#include "fakes/scripted_speaker.h"
#include "fakes/sound_log.h"
#include "io/io_state.h"
#include "support/exit_of.h"
#include "support/screen_text.h"

namespace lc::test {
namespace {

using namespace std::chrono_literals;

// A terminal that keeps every frame it is sent, whose breaks arrive as its
// own flag (so the console asks it without a call, as the real terminals).
class FrameLog final : public Terminal {
 public:
  FrameLog() : Terminal(breakPending_) {}

  bool Attached() const override { return attached; }
  void Present(const ScreenCells& cells, std::span<const ScreenRect>, std::uint32_t, bool,
               CursorPosition cursor) override {
    frames.push_back(cells);
    cursors.push_back(cursor);
    if (static_cast<int>(frames.size()) == breakAtFrame) breakPending_ = true;
  }
  Key ReadKey() override { return Key{Key::Kind::Closed}; }
  bool TakeBreak() override { return breakPending_.exchange(false); }
  void DiscardTypeahead() override {}
  void Restore() override {}
  void BreakNow() { breakPending_ = true; }

  bool attached = true;
  int breakAtFrame = -1;
  std::vector<ScreenCells> frames;
  std::vector<CursorPosition> cursors;

 private:
  std::atomic<bool> breakPending_{false};
};

struct PacedConsole {
  SoundLog sounds;
  FakeClock clock{sounds};
  ScriptedSpeaker speaker{sounds};
  FrameLog terminal;
  IoState io;
  Console console{terminal, speaker, clock, io};
  std::optional<int> exitCode;
};

// What comes before the line: the state the console is in when it is written.
struct Moment {
  const char* name;
  std::function<void(PacedConsole&)> prepare;
};

void PrintTo(const Moment& moment, std::ostream* out) {
  *out << moment.name;
}

// Names of 0, 1, 11 and 20 characters, and one with a byte the console acts
// on (a carriage return), which is not drawn as it stands.
constexpr std::string_view kNames[] = {"", "A", "JOHN SMITH ", "NAME OF TWENTY CHARS", "AB\rC"};

void Prepare(PacedConsole& run, const Moment& moment) {
  run.console.StartConsole();
  run.console.SetWindow(4, 9, 77, 20);
  run.console.SetBackground(1);
  run.console.ClearWindow();
  run.console.WriteLine("before");
  moment.prepare(run);
}

void Finish(PacedConsole& run, const std::function<void(Console&)>& write) {
  const auto exit = ExitOf([&] {
    write(run.console);
    run.console.CloseConsole();
  });
  if (exit) run.exitCode = exit->code;
}

class ColouredLineTest : public ::testing::TestWithParam<Moment> {};

TEST_P(ColouredLineTest, IsTheLineWrittenPieceByPiece) {
  for (const std::string_view name : kNames) {
    SCOPED_TRACE(std::string(name));
    PacedConsole atOnce;
    PacedConsole byPiece;
    Prepare(atOnce, GetParam());
    Prepare(byPiece, GetParam());
    Finish(atOnce, [name](Console& console) {
      const Console::ColouredText line[] = {
          {13, "     =[> "}, {11, name}, {11, "hung up on the system!"}};
      console.WriteLineInColours(line);
      console.WriteText("after");
    });
    Finish(byPiece, [name](Console& console) {
      console.SetForeground(13);
      console.WriteText("     =[> ");
      console.SetForeground(11);
      console.WriteText(name);
      console.WriteLine("hung up on the system!");
      console.WriteText("after");
    });
    EXPECT_EQ(atOnce.exitCode, byPiece.exitCode);
    EXPECT_EQ(atOnce.console.Cells(), byPiece.console.Cells());
    EXPECT_EQ(atOnce.console.Cursor(), byPiece.console.Cursor());
    EXPECT_EQ(atOnce.console.TextAttribute(), byPiece.console.TextAttribute());
    ASSERT_EQ(atOnce.terminal.frames.size(), byPiece.terminal.frames.size());
    for (std::size_t k = 0; k < atOnce.terminal.frames.size(); ++k) {
      EXPECT_EQ(atOnce.terminal.frames[k], byPiece.terminal.frames[k]) << "frame " << k;
      EXPECT_EQ(atOnce.terminal.cursors[k], byPiece.terminal.cursors[k]) << "frame " << k;
    }
    EXPECT_EQ(atOnce.clock.Now(), byPiece.clock.Now()) << "the clock read as often";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ColouredLineTest,
    ::testing::Values(
        Moment{"Headless", [](PacedConsole& run) { run.terminal.attached = false; }},
        Moment{"HeadlessClockMovingAtEveryReading",
               [](PacedConsole& run) {
                 run.terminal.attached = false;
                 run.clock.AdvanceOnEveryReading(Console::kFrame);
               }},
        Moment{"WithinTheFrameOfATick",
               [](PacedConsole& run) {
                 run.console.Tick();
                 run.clock.Advance(5ms);
                 run.console.Tick();
               }},
        Moment{"AtATickOnceTheFrameIsOver",
               [](PacedConsole& run) {
                 run.console.Tick();
                 run.clock.Advance(Console::kFrame);
               }},
        // Every write sends: the first pieces are shown before the rest.
        Moment{"AFrameAtEveryReading",
               [](PacedConsole& run) { run.clock.AdvanceOnEveryReading(Console::kFrame); }},
        Moment{"AFrameOverDuringTheLine",
               [](PacedConsole& run) { run.clock.AdvanceOnEveryReading(Console::kFrame / 2); }},
        Moment{"ABreakPending", [](PacedConsole& run) { run.terminal.BreakNow(); }},
        Moment{"ABreakPendingWhileTicking",
               [](PacedConsole& run) {
                 run.console.Tick();
                 run.terminal.BreakNow();
               }},
        Moment{"ABreakArrivingAtASendAfterTheFirstPiece",
               [](PacedConsole& run) {
                 run.clock.AdvanceOnEveryReading(Console::kFrame);
                 run.terminal.breakAtFrame = static_cast<int>(run.terminal.frames.size()) + 1;
               }},
        Moment{"AnErrorPending", [](PacedConsole& run) { run.io.Fail(101); }},
        Moment{"AtTheRightColumn",
               [](PacedConsole& run) { run.console.WriteText(std::string(40, 'x')); }},
        Moment{"InTheBottomRow",
               [](PacedConsole& run) {
                 for (int row = 0; row < 12; ++row) run.console.WriteLine("row");
               }},
        Moment{"AcrossTheRotatedColumns",
               [](PacedConsole& run) {
                 // Scrolled rows of the panel, then a window wider than it.
                 for (int row = 0; row < 15; ++row) run.console.WriteLine("row");
                 run.console.SetWindow(1, 9, 80, 20);
                 run.console.MoveCursor(2, 5);
               }}),
    [](const ::testing::TestParamInfo<Moment>& info) { return info.param.name; });

// A line longer than the window is wide goes on in the next row; one that
// ends in the window's right column wraps there, and its line end then
// leaves the next row blank.
TEST(ColouredLineLayoutTest, WrapsAtTheWindowsRightColumn) {
  struct Case {
    std::uint8_t right;  // of a window from column 1
    std::string row1;
    std::string row2;
    CursorPosition cursor;
  };
  const std::string line = "     =[> NAME OF TWENTY CHARShung up on the system!";  // 51
  for (const Case& c :
       {Case{80, line, "", {1, 2}}, Case{52, line, "", {1, 2}}, Case{51, line, "", {1, 3}},
        Case{40, line.substr(0, 40), line.substr(40), {1, 3}}}) {
    PacedConsole run;
    run.terminal.attached = false;
    run.console.StartConsole();
    run.console.SetWindow(1, 1, c.right, 25);
    const Console::ColouredText pieces[] = {
        {13, "     =[> "}, {11, "NAME OF TWENTY CHARS"}, {11, "hung up on the system!"}};
    run.console.WriteLineInColours(pieces);
    EXPECT_EQ(RowText(run.console.Cells(), 1, 1, c.right),
              c.row1 + std::string(c.right - c.row1.size(), ' '))
        << int{c.right};
    EXPECT_EQ(RowText(run.console.Cells(), 2, 1, c.right),
              c.row2 + std::string(c.right - c.row2.size(), ' '))
        << int{c.right};
    EXPECT_EQ(run.console.Cursor(), c.cursor) << int{c.right};
    EXPECT_EQ(run.console.At(9, 1).attribute, 0x0D) << int{c.right};
    EXPECT_EQ(run.console.At(10, 1).attribute, 0x0B) << int{c.right};
    EXPECT_EQ(run.console.TextAttribute(), 0x0B);
  }
}

}  // namespace
}  // namespace lc::test
