// A coloured line is the row of writes it stands for: whether the console
// draws it at once or holds it, every observer, every send, every sound and
// a break see the same as after SetForeground and WriteText for each part and
// WriteLine for the last.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/colours.h"
#include "console/console.h"
#include "console/console_fixture.h"
#include "support/exit_of.h"

namespace lc::test {
namespace {

using namespace std::chrono_literals;
using Parts = std::initializer_list<Console::ColouredText>;

// A console with its scripted terminal, speaker and clock, and what a test
// saw of its screen at the points the script chose.
struct World : ScriptedConsole {
  explicit World(bool attached) {
    if (!attached) terminal.SetHeadless();
    console.StartConsole();
  }

  struct Seen {
    ScreenCells cells;
    CursorPosition cursor;
    std::uint8_t attribute;
    int presents;
    friend bool operator==(const Seen&, const Seen&) = default;
  };
  void Look() {
    seen.push_back(
        {console.Cells(), console.Cursor(), console.TextAttribute(), terminal.Presents()});
  }

  std::vector<Seen> seen;
};

// Writes a coloured line one way or the other.
using Writer = std::function<void(Console&, Parts)>;

void Coloured(Console& console, Parts parts) {
  console.WriteColouredLine(parts);
}

void Plain(Console& console, Parts parts) {
  std::size_t left = parts.size();
  for (const Console::ColouredText& part : parts) {
    console.SetForeground(part.colour);
    if (--left == 0) {
      console.WriteLine(part.text);
    } else {
      console.WriteText(part.text);
    }
  }
}

void Report(Console& console, const Writer& write, std::string_view name) {
  write(console, {{kLightMagenta, "     =[> "}, {kLightCyan, name}, {kLightCyan, "hung up!"}});
}

// The panel of the scan, its cursor on the bottom row after `rows` lines.
void Panel(World& world, int rows = 12) {
  world.console.SetWindow(4, 9, 77, 20);
  for (int row = 0; row < rows; ++row) world.console.WriteLine("progress");
}

std::string NameOf(int index) {
  return "CALLER " + std::string(static_cast<std::size_t>(index % 7), '#') + std::to_string(index);
}

struct Case {
  const char* name;
  bool attached;
  std::function<void(World&, const Writer&)> script;
};

const Case kCases[] = {
    {"fewer lines held than the window has rows", false,
     [](World& world, const Writer& write) {
       Panel(world);
       for (int i = 0; i < 5; ++i) Report(world.console, write, NameOf(i));
       world.Look();
     }},
    {"exactly as many as it has rows, one more, and many more", false,
     [](World& world, const Writer& write) {
       Panel(world);
       for (int count : {12, 13, 40, 1}) {
         for (int i = 0; i < count; ++i) Report(world.console, write, NameOf(i + count));
         world.Look();
       }
     }},
    {"lines while the cursor climbs down the window, then at its bottom", false,
     [](World& world, const Writer& write) {
       world.console.SetWindow(4, 9, 77, 20);
       for (int i = 0; i < 30; ++i) Report(world.console, write, NameOf(i));
       world.Look();
     }},
    {"other writes, a clear, a fill and a move among held lines", false,
     [](World& world, const Writer& write) {
       Panel(world);
       for (int i = 0; i < 20; ++i) Report(world.console, write, NameOf(i));
       world.console.SetForeground(kWhite);
       world.console.WriteText("  [ Reading SysOp Log # 1 ]");
       world.console.WriteLine();
       for (int i = 0; i < 3; ++i) Report(world.console, write, NameOf(i));
       world.console.SetBackground(kBlue);
       for (int i = 0; i < 15; ++i) Report(world.console, write, NameOf(i));
       world.Look();
       world.console.MoveCursor(2, 3);
       Report(world.console, write, "MOVED");
       for (int i = 0; i < 14; ++i) Report(world.console, write, NameOf(i));
       world.console.FillWindow('x', 0x1E);
       for (int i = 0; i < 14; ++i) Report(world.console, write, NameOf(i));
       world.console.WriteText("no line end");
       for (int i = 0; i < 3; ++i) Report(world.console, write, NameOf(i));
       world.console.SetWindow(1, 1, 80, 25);
       world.Look();
       world.console.ClearWindow();
       world.Look();
     }},
    {"a window of one row, and a narrow one that a long name wraps in", false,
     [](World& world, const Writer& write) {
       world.console.SetWindow(10, 5, 70, 5);
       for (int i = 0; i < 9; ++i) Report(world.console, write, NameOf(i));
       world.Look();
       world.console.SetWindow(1, 10, 30, 14);
       for (int i = 0; i < 8; ++i) Report(world.console, write, NameOf(i));
       Report(world.console, write, "A NAME OF TWENTY BYTE");  // 9 + 21 + 8 > 29
       for (int i = 0; i < 3; ++i) Report(world.console, write, NameOf(i));
       Report(world.console, write, "TWELVE BYTES");  // 9 + 12 + 8 = 29: fits
       world.Look();
     }},
    {"control bytes in a name act as WriteText makes them act", false,
     [](World& world, const Writer& write) {
       Panel(world);
       for (int i = 0; i < 4; ++i) Report(world.console, write, NameOf(i));
       Report(world.console, write, "BELL\aED");
       Report(world.console, write, "BACK\bSPACE");
       Report(world.console, write, std::string("LOW\x01\x0E\x1F BYTES\x0B", 14));
       Report(world.console, write, "RETURN\rED");
       Report(world.console, write, "FED\nIN");
       for (int i = 0; i < 4; ++i) Report(world.console, write, NameOf(i));
       world.Look();
     }},
    {"on a terminal, sent at the display's pace between ticks", true,
     [](World& world, const Writer& write) {
       Panel(world);
       for (int i = 0; i < 200; ++i) {
         Report(world.console, write, NameOf(i));
         if (i % 5 == 4) {
           world.clock.Advance(4ms);
           world.console.Tick();
         }
         if (i % 60 == 59) world.Look();
       }
       world.console.EndTicks();
       for (int i = 0; i < 5; ++i) Report(world.console, write, NameOf(i));
       world.console.CloseConsole();
       world.Look();
     }},
    {"held lines left unsent by a tick are sent by a later one", true,
     [](World& world, const Writer& write) {
       Panel(world);
       for (int i = 0; i < 60; ++i) {
         Report(world.console, write, NameOf(i));
         world.clock.Advance(9ms);
         world.console.Tick();
         world.console.Tick();
       }
       world.Look();
     }},
    {"writes between ticks read the clock as the plain writes would", true,
     [](World& world, const Writer& write) {
       world.clock.AdvanceOnEveryReading(3ms);
       Panel(world);
       for (int i = 0; i < 60; ++i) {
         Report(world.console, write, NameOf(i));
         if (i % 10 == 9) world.console.Tick();
       }
       world.Look();
     }},
    {"a break that came with a send is acted on after the first part", true,
     [](World& world, const Writer& write) {
       world.terminal.BreakAtPresent(4);
       Panel(world);
       for (int i = 0; i < 100; ++i) {
         Report(world.console, write, NameOf(i));
         world.clock.Advance(6ms);
         world.console.Tick();
       }
     }},
    {"a break taken by a headless wait", false,
     [](World& world, const Writer& write) {
       Panel(world);
       for (int i = 0; i < 30; ++i) Report(world.console, write, NameOf(i));
       world.terminal.BreakAtPresent(world.terminal.Presents() + 1);
       world.console.Pause(10);
       Report(world.console, write, "AFTER THE PAUSE");
     }},
    {"nothing is written while an error is pending", false,
     [](World& world, const Writer& write) {
       Panel(world);
       for (int i = 0; i < 15; ++i) Report(world.console, write, NameOf(i));
       world.io.Fail(101);
       for (int i = 0; i < 15; ++i) Report(world.console, write, NameOf(i));
       world.Look();
     }},
};

TEST(ColouredLineTest, IsTheRowOfWritesItStandsFor) {
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    World held(test.attached);
    World plain(test.attached);
    const std::optional<ProcessExit> heldExit =
        ExitOf([&] { test.script(held, Writer(Coloured)); });
    const std::optional<ProcessExit> plainExit = ExitOf([&] { test.script(plain, Writer(Plain)); });
    ASSERT_EQ(heldExit.has_value(), plainExit.has_value());
    if (heldExit) {
      EXPECT_EQ(heldExit->code, plainExit->code);
    }
    held.Look();
    plain.Look();
    ASSERT_EQ(held.seen.size(), plain.seen.size());
    for (std::size_t i = 0; i < held.seen.size(); ++i) {
      EXPECT_TRUE(held.seen[i] == plain.seen[i]) << "look " << i;
    }
    EXPECT_EQ(held.sounds, plain.sounds);
    EXPECT_EQ(held.terminal.Shown(), plain.terminal.Shown());
    EXPECT_EQ(held.terminal.ShownCursor(), plain.terminal.ShownCursor());
    EXPECT_EQ(held.terminal.ScrollsSeen(), plain.terminal.ScrollsSeen());
  }
}

// Holding is what makes a long run of reports cheap: of 1,000 lines in the
// panel only the last twelve are drawn, and the screen shows them in order.
TEST(ColouredLineTest, ShowsTheLastLinesOfALongRunInOrder) {
  World world(false);
  Panel(world);
  for (int i = 0; i < 1000; ++i) Report(world.console, Writer(Coloured), NameOf(i));
  const ScreenCells& cells = world.console.Cells();
  for (int row = 9; row <= 19; ++row) {
    std::string text;
    for (int column = 4; column <= 76; ++column) {
      text.push_back(static_cast<char>(cells[CellIndex(column, row)].character));
    }
    const std::string expected = "     =[> " + NameOf(1000 - 20 + row) + "hung up!";
    EXPECT_EQ(text.substr(0, expected.size()), expected) << "row " << row;
  }
  EXPECT_EQ(world.console.At(5, 20).character, ' ');
  EXPECT_EQ(world.console.At(5, 20).attribute, kLightCyan);
  EXPECT_EQ(world.console.At(9, 19).attribute, kLightMagenta);
  EXPECT_EQ(world.console.At(13, 19).attribute, kLightCyan);
}

}  // namespace
}  // namespace lc::test
