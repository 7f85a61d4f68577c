#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "fakes/fake_clock.h"
#include "fakes/scripted_speaker.h"
#include "fakes/scripted_terminal.h"
#include "fakes/sound_log.h"
#include "io/io_state.h"
#include "io/process_exit.h"
#include "support/exit_of.h"
#include "support/screen_text.h"

namespace lc::test {

// A console over a scripted terminal, speaker and fake clock, which share
// one log of sounds.
struct ScriptedConsole {
  SoundLog sounds;
  ScriptedTerminal terminal;
  ScriptedSpeaker speaker{sounds};
  FakeClock clock{sounds};
  IoState io;
  Console console{terminal, speaker, clock, io};
};

// A started console over a scripted terminal, speaker and fake clock; the
// screen is all spaces in 0x07, the window the whole screen, the cursor at
// the top-left corner.
class ConsoleTest : public ::testing::Test, protected ScriptedConsole {
 protected:
  ConsoleTest() {
    // A frame passes between any two readings of the clock, so that every
    // write is sent; the pacing tests set their own clock.
    clock.AdvanceOnEveryReading(Console::kFrame);
    console.StartConsole();
  }

  // The characters of the cells from (first, row) to (last, row).
  std::string Row(int row, int first = 1, int last = kScreenColumns) const {
    return RowText(console.Cells(), row, first, last);
  }

  // True when every cell from (first, row) to (last, row) has `attribute`.
  bool RowAttribute(int row, int first, int last, std::uint8_t attribute) const {
    for (int column = first; column <= last; ++column) {
      if (console.At(column, row).attribute != attribute) return false;
    }
    return true;
  }
};

// Code page 437 bytes of the frame glyphs, for building expected rows.
namespace glyph {
inline constexpr char kTopLeft = '\xC9';      // ╔
inline constexpr char kTopRight = '\xBB';     // ╗
inline constexpr char kBottomLeft = '\xC8';   // ╚
inline constexpr char kBottomRight = '\xBC';  // ╝
inline constexpr char kHorizontal = '\xCD';   // ═
inline constexpr char kVertical = '\xBA';     // ║
inline constexpr char kShade = '\xB2';        // ▓
inline constexpr char kRule = '\xC4';         // ─
}  // namespace glyph

inline std::string Repeat(std::size_t count, char character) {
  return std::string(count, character);
}

}  // namespace lc::test
