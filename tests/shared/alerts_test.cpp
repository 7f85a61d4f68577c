/*
 * Checks the ways a run is ended or announced: the alert box, the siren, the triple bell, the
 * plain stop and the run-time error stop, together with the pending I/O error behind the last. The
 * screen and sound tests share a console fixture whose recorded sounds, clock and terminal are
 * compared exactly, order included. Calls that end the run are wrapped in ExitOf, which hands the
 * stop back as an optional value, so a test can look at the exit code and the screen left behind.
 * The fault place tests go through the addresses that the error lines print.
 */
#include "shared/alerts.h"

#include <gtest/gtest.h>

#include <numeric>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "console/console_fixture.h"
#include "io/fault_places.h"
#include "platform/dos_error.h"

namespace lc::test {
namespace {

using namespace glyph;

// The window is left smaller than the screen and away from row 1, where the earlier text stands.
// An alert that cleared only the current window would leave that text behind.
class AlertBoxTest : public ConsoleTest {
 protected:
  // Something on the screen in other colours, to see the alert blank it.
  AlertBoxTest() {
    console.SetForeground(14);
    console.SetBackground(1);
    console.ClearWindow();
    console.WriteText("earlier text");
    console.SetWindow(4, 9, 77, 20);
  }
};

// With L characters of text the box takes L + 2 columns, and half of the rest, rounded down, stays
// free on its left. For L = 63 that is 80 - 65 = 15, so 7 columns are free on the left and 8 on
// the right: the box runs from 8 to 72. For L = 64 the 14 free columns split evenly.
TEST_F(AlertBoxTest, TheBoxIsCentredWithTheExtraColumnOnTheRight) {
  struct Case {
    std::string message;
    int left;   // X
    int right;  // X + L + 1
  };
  const std::vector<Case> cases{
      {"", 30, 50},                                // the suffix alone: L = 19
      {std::string(44, 'm'), 8, 72},               // L = 63
      {std::string(45, 'm'), 8, 73},               // L = 64
      {"Program file has been changed!", 15, 65},  // L = 49
      {std::string(58, 'm'), 1, 79},               // L = 77, the widest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("message of " + std::to_string(c.message.size()));
    // Every round builds the starting screen again, since the alert before it left its own colours
    // and the full window. The window has to be the whole screen before the clear, or cells
    // outside it would keep the last box.
    console.SetWindow(1, 1, 80, 25);
    console.SetForeground(14);
    console.SetBackground(1);
    console.ClearWindow();
    console.WriteText("earlier text");
    console.SetWindow(4, 9, 77, 20);
    const auto exit = ExitOf([&] { AlertBox(console, c.message, {}); });
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->code, 1);
    EXPECT_EQ(exit->standardOutputLine, "");

    const std::string text = c.message + " Linecutter v1.00 .";
    const int length = static_cast<int>(text.size());
    // Holds the table's columns to the text's real length, so a wrong row stops here and not in
    // the comparisons below.
    ASSERT_EQ(c.right - c.left - 1, length);
    EXPECT_EQ(Row(11, c.left, c.right), kTopLeft + Repeat(text.size(), kHorizontal) + kTopRight);
    EXPECT_EQ(Row(12, c.left, c.right), kVertical + text + kVertical);
    EXPECT_EQ(Row(13, c.left, c.right),
              kBottomLeft + Repeat(text.size(), kHorizontal) + kBottomRight);
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        // The box is bright white on red, 0x4F. Its characters were compared above, so the cell's
        // own character is put into the expected value and only the attribute counts here. Outside
        // the box the yellow foreground 14 remains on black, 0x0E.
        const bool box = row >= 11 && row <= 13 && column >= c.left && column <= c.right;
        // Black and empty; the foreground stays as it was.
        EXPECT_EQ(console.At(column, row),
                  (box ? Cell{console.At(column, row).character, 0x4F} : Cell{' ', 0x0E}))
            << column << "," << row;
      }
    }
    // The alert leaves the full window and the cursor at its top left, not below the box.
    EXPECT_EQ(console.CurrentWindow(), (ScreenRect{1, 1, 80, 25}));
    EXPECT_EQ(console.Cursor(), (CursorPosition{1, 1}));
  }
}

TEST_F(AlertBoxTest, BeepsHalfASecondAt900HzOnTheEmptyScreenFirst) {
  // The stop is caught and dropped, as only the sounds matter here; uncaught, it would end the
  // test before they are compared.
  ExitOf([&] { AlertBox(console, "x", {}); });
  EXPECT_EQ(sounds, (SoundLog{{SoundEvent::Kind::Tone, 900},
                              {SoundEvent::Kind::Pause, 500},
                              {SoundEvent::Kind::Silence, 0}}));
  EXPECT_FALSE(speaker.Sounding());
}

TEST_F(AlertBoxTest, ABreakDuringTheBeepIsActedOnAtTheBoxsTopEdge) {
  // The break arrives while the screen is first cleared, before the beep;
  // the second clear is no write either, so the top edge on row 11 is the
  // first write, and "^C" follows where its line end left the cursor.
  terminal.BreakAtPresent(terminal.Presents() + 1);
  const auto exit = ExitOf([&] { AlertBox(console, "Program file has been changed!", {}); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, 255);
  // The beep is played in full although the break is already waiting.
  EXPECT_EQ(sounds, (SoundLog{{SoundEvent::Kind::Tone, 900},
                              {SoundEvent::Kind::Pause, 500},
                              {SoundEvent::Kind::Silence, 0}}));
  EXPECT_EQ(Row(11, 15, 65), kTopLeft + Repeat(49, kHorizontal) + kTopRight);
  // The box's text row was never written: "^C" stands in its place, in the box's colours, and the
  // row below is still blank.
  EXPECT_EQ(Row(12), "^C" + std::string(78, ' '));
  EXPECT_TRUE(RowAttribute(12, 1, 2, 0x4F));
  EXPECT_EQ(Row(13), std::string(80, ' '));
  EXPECT_EQ(console.Cursor(), (CursorPosition{1, 13}));
  EXPECT_EQ(terminal.Shown(), console.Cells());
}

// The 100 characters and the 19 of the suffix make 119, so the cut takes the whole suffix and part
// of the message. With its two sides the box is 79 wide, which leaves column 80 blank in each full
// row compared.
TEST_F(AlertBoxTest, ATextLongerThan77IsCutTo77) {
  const std::string message(100, 'q');
  const auto exit = ExitOf([&] { AlertBox(console, message, {}); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, 1);
  EXPECT_EQ(Row(11), kTopLeft + Repeat(77, kHorizontal) + kTopRight + " ");
  EXPECT_EQ(Row(12), kVertical + std::string(77, 'q') + kVertical + " ");
  EXPECT_EQ(Row(13), kBottomLeft + Repeat(77, kHorizontal) + kBottomRight + " ");
  EXPECT_EQ(Row(10), std::string(80, ' '));
  EXPECT_EQ(Row(14), std::string(80, ' '));
}

using SirenTest = ConsoleTest;

TEST_F(SirenTest, RisesFrom320To600HzAndEndsSilent) {
  Siren(console);
  // Each of the 281 pitches, both ends included, gives a tone and a pause, and one silence closes
  // the row. The size is asserted first because the loop indexes by it.
  ASSERT_EQ(sounds.size(), 2u * 281 + 1);
  std::uint32_t paused = 0;
  for (std::uint32_t k = 0; k < 281; ++k) {
    const std::uint32_t hertz = 320 + k;
    EXPECT_EQ(sounds[2 * k], (SoundEvent{SoundEvent::Kind::Tone, hertz}));
    // The division drops the remainder: 320 to 349 Hz pause 6 ms each, 350 to 399 Hz pause 7 ms,
    // and so on up to 12 ms at 600 Hz, 2442 ms in all.
    EXPECT_EQ(sounds[2 * k + 1], (SoundEvent{SoundEvent::Kind::Pause, hertz / 50}));
    paused += sounds[2 * k + 1].value;
  }
  EXPECT_EQ(sounds[1].value, 6u);
  EXPECT_EQ(sounds[2 * 280 + 1].value, 12u);
  EXPECT_EQ(paused, 2442u);
  EXPECT_EQ(clock.Elapsed(), 2442u);
  EXPECT_EQ(sounds.back(), (SoundEvent{SoundEvent::Kind::Silence, 0}));
  EXPECT_FALSE(speaker.Sounding());
}

using BellTripleTest = ConsoleTest;

// The cursor starts away from the corner so that a move would show. The count of presents rises by
// one, not three, which proves the single write.
TEST_F(BellTripleTest, ThreeBeepsInOneWriteAndNothingShown) {
  console.MoveCursor(7, 3);
  const ScreenCells before = console.Cells();
  const int presents = terminal.Presents();
  BellTriple(console);
  EXPECT_EQ(sounds, SoundLog(3, SoundEvent{SoundEvent::Kind::Beep, 0}));
  EXPECT_EQ(console.Cells(), before);
  EXPECT_EQ(console.Cursor(), (CursorPosition{7, 3}));
  EXPECT_EQ(terminal.Presents(), presents + 1);
}

TEST(StopProgram, EndsTheRunWithTheCodeAndNoReport) {
  for (const int code : {0, 1, 255}) {
    const auto exit = ExitOf([&] { StopProgram(code); });
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->code, code);
    EXPECT_EQ(exit->standardOutputLine, "");
  }
}

// Takes four bits at a time from the top and keeps leading zeros: 0x01AF gives "01AF".
std::string Hex4(std::uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
  return text;
}

TEST(RunErrorStop, ReportsTheNumberInThreeDigitsAndThePlace) {
  struct Case {
    int number;
    std::string digits;
    FaultPlace place;
  };
  const std::vector<Case> cases{
      {dos_error::kFileNotFound, "002", FaultPlace::TallyCreate},
      {dos_error::kFileNotOpen, "103", FaultPlace::SettingsDialogReadDirectory},
      {dos_error::kWriteProtected, "150", FaultPlace::SettingsCreate},
      {dos_error::kGeneralFailure, "162", FaultPlace::LogRead},
  };
  // The expected line below takes its address from AddressOf, as the stop may do too; the pattern
  // checks the layout without relying on it.
  const std::regex shape(R"(Runtime error \d{3} at [0-9A-F]{4}:[0-9A-F]{4}\.\r\n)");
  for (const Case& c : cases) {
    const auto exit = ExitOf([&] { RunErrorStop(c.number, c.place); });
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->code, c.number);
    const FaultAddress at = AddressOf(c.place);
    EXPECT_EQ(exit->standardOutputLine, "Runtime error " + c.digits + " at " + Hex4(at.segment) +
                                            ":" + Hex4(at.offset) + ".\r\n");
    EXPECT_TRUE(std::regex_match(exit->standardOutputLine, shape)) << exit->standardOutputLine;
  }
}

TEST(RunErrorStop, AGuardedCheckOfAPlaceReportsThatPlace) {
  IoState io;
  io.Fail(dos_error::kWriteProtected);
  const auto exit = ExitOf([&] { io.Conclude(Guarded(FaultPlace::SettingsCreate)); });
  ASSERT_TRUE(exit.has_value());
  // The same stop made directly gives the line to compare with, so no address has to be written
  // here.
  const auto expected = ExitOf([&] { RunErrorStop(150, FaultPlace::SettingsCreate); });
  EXPECT_EQ(exit->code, 150);
  EXPECT_EQ(exit->standardOutputLine, expected->standardOutputLine);
  // The pending error is cleared even though the check ends in a stop.
  EXPECT_EQ(io.pendingIoError, 0);
}

TEST(FaultPlaces, EveryPlaceHasItsOwnAddress) {
  std::set<std::pair<std::uint16_t, std::uint16_t>> seen;
  int places = 0;
  // Tries every value from 0 to 255, named or not, and takes the address 0:0 as the sign of a
  // value that is no place. A new place is thus covered without being listed here.
  for (int value = 0; value <= 255; ++value) {
    const auto place = static_cast<FaultPlace>(value);
    if (place == FaultPlace::DivisionByZero) continue;
    const FaultAddress at = AddressOf(place);
    if (at.segment == 0 && at.offset == 0) continue;  // not a place
    ++places;
    EXPECT_TRUE(seen.insert({at.segment, at.offset}).second) << "place " << value;
    const IoCheck check = Guarded(place);
    EXPECT_EQ(check.kind, IoKind::Guarded);
    EXPECT_EQ(check.place, place);
  }
  // Without a lower bound the test would pass with nothing checked if every address came back as
  // 0:0.
  EXPECT_GE(places, 15);
}

// The last call shows that an error is handed out once: taking it leaves zero for the next caller.
TEST(TakeIoError, ReturnsThePendingErrorAndClearsIt) {
  IoState io;
  EXPECT_EQ(TakeIoError(io), 0);
  io.Fail(dos_error::kAccessDenied);
  EXPECT_EQ(TakeIoError(io), dos_error::kAccessDenied);
  EXPECT_EQ(io.pendingIoError, 0);
  EXPECT_EQ(TakeIoError(io), 0);
}

}  // namespace
}  // namespace lc::test
