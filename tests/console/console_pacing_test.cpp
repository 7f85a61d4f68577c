// The console sends what changed at the display's pace: a write sends once a
// frame (1/60 s) has passed since the last send, Tick sends what is left once
// it has, and every wait, a break and the end send first.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "fakes/fake_clock.h"
#include "fakes/scripted_speaker.h"
#include "fakes/scripted_terminal.h"
#include "fakes/sound_log.h"
#include "io/io_state.h"
#include "support/exit_of.h"
#include "support/forwarding_terminal.h"

namespace lc::test {
namespace {

using namespace std::chrono_literals;

// The scripted terminal, noting for each send the time and how many sounds
// (tones, silences, pauses) came before it, and the screen at each key read.
class TimedTerminal final : public ForwardingTerminal {
 public:
  TimedTerminal(ScriptedTerminal& inner, Clock& clock, const SoundLog& sounds)
      : ForwardingTerminal(inner), inner(inner), clock_(clock), sounds_(sounds) {}
  void Present(const ScreenCells& cells, std::span<const ScreenRect> scrolls,
               std::uint32_t dirtyRows, bool wholeScreenCleared, CursorPosition cursor) override {
    sendTimes.push_back(clock_.Now());
    soundsBeforeSend.push_back(sounds_.size());
    inner.Present(cells, scrolls, dirtyRows, wholeScreenCleared, cursor);
  }
  Key ReadKey() override {
    shownAtKeys.push_back(inner.Shown());
    return inner.ReadKey();
  }

  ScriptedTerminal& inner;
  std::vector<std::chrono::microseconds> sendTimes;
  std::vector<std::size_t> soundsBeforeSend;
  std::vector<ScreenCells> shownAtKeys;

 private:
  Clock& clock_;
  const SoundLog& sounds_;
};

class ConsolePacingTest : public ::testing::Test {
 protected:
  ConsolePacingTest() { console.StartConsole(); }

  bool ShowsModel() const { return terminal.inner.Shown() == console.Cells(); }

  // Writes "abc", sent at once, then "def" at once after it, left unsent.
  void LeaveAWriteUnsent() {
    console.WriteText("abc");
    ASSERT_TRUE(ShowsModel());
    clock.Advance(1ms);
    console.WriteText("def");
    ASSERT_FALSE(ShowsModel());
  }

  SoundLog sounds;
  FakeClock clock{sounds};
  ScriptedTerminal scripted;
  TimedTerminal terminal{scripted, clock, sounds};
  ScriptedSpeaker speaker{sounds};
  IoState io;
  Console console{terminal, speaker, clock, io};
};

TEST_F(ConsolePacingTest, TheFirstWriteIsSentAtOnce) {
  console.WriteLine("Checking for changes in code...");
  EXPECT_EQ(terminal.sendTimes.size(), 1u);
  EXPECT_TRUE(ShowsModel());
  EXPECT_EQ(terminal.inner.ShownCursor(), (CursorPosition{1, 2}));
}

// A panel line a millisecond for a second: one send a frame, never two
// within one, and each line shown at most two frames after it was written.
TEST_F(ConsolePacingTest, ABurstOfWritesGivesOneSendPerFrame) {
  console.SetWindow(4, 9, 77, 20);
  std::vector<std::chrono::microseconds> written;
  for (int line = 0; line < 1000; ++line) {
    console.SetForeground(13);
    console.WriteText("     =[> ");
    console.SetForeground(11);
    console.WriteText("JOHN DOE ");
    console.WriteLine("hung up on the system!");
    written.push_back(clock.Now());
    clock.Advance(1ms);
  }
  // Sends at 0, 17, 34, ... 986 ms.
  EXPECT_EQ(terminal.sendTimes.size(), 59u);
  for (std::size_t k = 1; k < terminal.sendTimes.size(); ++k) {
    EXPECT_GE(terminal.sendTimes[k] - terminal.sendTimes[k - 1], Console::kFrame) << k;
  }
  std::size_t send = 0;
  for (const std::chrono::microseconds at : written) {
    while (send < terminal.sendTimes.size() && terminal.sendTimes[send] < at) ++send;
    if (send == terminal.sendTimes.size()) break;  // the last lines wait for the end
    EXPECT_LE(terminal.sendTimes[send] - at, 2 * Console::kFrame);
  }
  console.CloseConsole();
  EXPECT_TRUE(ShowsModel());
}

// Work that goes on without writing (a scan between hang-ups) ticks often:
// the write left unsent goes out once the frame since the last send is over,
// within two frames of the write, with no further write.
TEST_F(ConsolePacingTest, TickSendsTheLastChangeOnceTheFrameIsOver) {
  LeaveAWriteUnsent();
  clock.Advance(10ms);
  console.Tick();
  EXPECT_FALSE(ShowsModel()) << "sent within the frame of the last send";
  clock.Advance(Console::kFrame - 11ms);
  console.Tick();
  EXPECT_TRUE(ShowsModel());
  EXPECT_EQ(terminal.sendTimes.back(), Console::kFrame);
  EXPECT_LE(terminal.sendTimes.back() - 1ms, 2 * Console::kFrame);

  const std::size_t sends = terminal.sendTimes.size();
  clock.Advance(1s);
  console.Tick();
  EXPECT_EQ(terminal.sendTimes.size(), sends) << "nothing left to send";
}

TEST_F(ConsolePacingTest, AWriteAfterAQuietFrameIsSentAtOnce) {
  LeaveAWriteUnsent();
  clock.Advance(Console::kFrame);
  console.WriteText("g");
  EXPECT_TRUE(ShowsModel());
}

struct Wait {
  const char* name;
  std::function<void(Console&, ScriptedTerminal&)> run;
};

void PrintTo(const Wait& wait, std::ostream* out) {
  *out << wait.name;
}

class EveryWait : public ConsolePacingTest, public ::testing::WithParamInterface<Wait> {};

TEST_P(EveryWait, SendsWhatIsLeftBeforeWaiting) {
  LeaveAWriteUnsent();
  const std::size_t soundsBefore = sounds.size();
  GetParam().run(console, terminal.inner);
  ASSERT_GE(terminal.sendTimes.size(), 2u);
  EXPECT_EQ(terminal.soundsBeforeSend[1], soundsBefore) << "sent before the wait began";
  EXPECT_EQ(terminal.sendTimes[1], 1ms);
  if (!terminal.shownAtKeys.empty()) {
    EXPECT_EQ(terminal.shownAtKeys.front()[CellIndex(6, 1)].character, 'f');
  }
  EXPECT_EQ(console.At(6, 1).character, 'f');
}

INSTANTIATE_TEST_SUITE_P(
    Waits, EveryWait,
    ::testing::Values(Wait{"Pause", [](Console& c, ScriptedTerminal&) { c.Pause(100); }},
                      Wait{"StartTone", [](Console& c, ScriptedTerminal&) { c.StartTone(440); }},
                      Wait{"ReadLine",
                           [](Console& c, ScriptedTerminal& t) {
                             t.Type("x\r");
                             EXPECT_EQ(c.ReadLine(Unguarded), "x");
                           }}),
    [](const ::testing::TestParamInfo<Wait>& info) { return info.param.name; });

// Echoed keys are writes too, but each is on the screen before the next key
// is waited for.
TEST_F(ConsolePacingTest, ReadLineShowsEveryEchoBeforeTheNextKey) {
  terminal.inner.Type("ab\b\r");
  EXPECT_EQ(console.ReadLine(Unguarded), "a");
  ASSERT_EQ(terminal.shownAtKeys.size(), 4u);
  EXPECT_EQ(terminal.shownAtKeys[1][CellIndex(1, 1)].character, 'a');
  EXPECT_EQ(terminal.shownAtKeys[2][CellIndex(2, 1)].character, 'b');
  EXPECT_EQ(terminal.shownAtKeys[3][CellIndex(2, 1)].character, ' ');
}

TEST_F(ConsolePacingTest, ABreakSendsTheScreenWithItsCaretC) {
  LeaveAWriteUnsent();
  terminal.inner.PressBreak();
  terminal.inner.ReadKey();  // the break has arrived
  clock.Advance(1ms);
  const auto exit = ExitOf([&] { console.WriteText("g"); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, 255);
  EXPECT_EQ(console.At(7, 1).character, 'g');
  EXPECT_EQ(console.At(8, 1).character, '^');
  EXPECT_TRUE(ShowsModel());
  EXPECT_EQ(terminal.inner.ShownCursor(), (CursorPosition{1, 2}));
}

TEST_F(ConsolePacingTest, TheEndSendsWhatIsLeft) {
  LeaveAWriteUnsent();
  console.CloseConsole();
  EXPECT_TRUE(ShowsModel());
  EXPECT_EQ(terminal.inner.Restores(), 1);
}

// Work that ticks lets its writes judge the frame by the last tick's time:
// a write is then sent at the latest by the next tick; after a send, and
// once the ticks end, writes read the clock again.
TEST_F(ConsolePacingTest, BetweenTicksWritesTakeTheLastTicksTime) {
  console.WriteText("abc");
  console.Tick();
  clock.Advance(Console::kFrame);
  console.WriteText("def");
  EXPECT_FALSE(ShowsModel()) << "judged by the tick before the frame was over";
  console.Tick();
  EXPECT_TRUE(ShowsModel());
  EXPECT_EQ(terminal.sendTimes.back(), Console::kFrame);

  clock.Advance(Console::kFrame);
  console.WriteText("g");
  EXPECT_TRUE(ShowsModel()) << "the send ended the tick's time";

  console.Tick();
  clock.Advance(Console::kFrame);
  console.EndTicks();
  console.WriteText("h");
  EXPECT_TRUE(ShowsModel());
  EXPECT_EQ(terminal.sendTimes.back(), 3 * Console::kFrame);
}

// Headless nothing is drawn: writes and ticks neither send nor read the
// clock (a reading would move it on here), and what is left still goes out
// before a wait and at the end.
TEST_F(ConsolePacingTest, AHeadlessConsoleSendsOnlyBeforeWaitsAndAtTheEnd) {
  terminal.inner.SetHeadless();
  clock.AdvanceOnEveryReading(1ms);
  for (int line = 0; line < 100; ++line) {
    console.WriteText("     =[> ");
    console.WriteLine("hung up on the system!");
    console.Tick();
  }
  clock.AdvanceOnEveryReading(0us);
  EXPECT_EQ(clock.Now(), 0us) << "the clock was read";
  EXPECT_TRUE(terminal.sendTimes.empty());
  console.Pause(1);
  EXPECT_EQ(terminal.sendTimes.size(), 1u);
  console.WriteText("x");
  console.CloseConsole();
  EXPECT_EQ(terminal.sendTimes.size(), 2u);
}

}  // namespace
}  // namespace lc::test
