/*
 * Sounds the program's alarms on the console and ends a run by throwing, which is also how the
 * alert box leaves once its frame is drawn.
 */
#include "shared/alerts.h"

#include <cstdint>
#include <string>
#include <utility>

#include "console/colours.h"
#include "io/process_exit.h"

namespace lc {

namespace {

constexpr std::size_t kAlertTextLimit = 77;
constexpr char kDoubleTopLeft = '\xC9';
constexpr char kDoubleTopRight = '\xBB';
constexpr char kDoubleBottomLeft = '\xC8';
constexpr char kDoubleBottomRight = '\xBC';
constexpr char kDoubleHorizontal = '\xCD';
constexpr char kDoubleVertical = '\xBA';

}  // namespace

void AlertBox(Console& console, std::string_view message, Diagnosis diagnosis) {
  console.SetBackground(kBlack);
  console.SetWindow(1, 1, 80, 25);
  console.ClearWindow();

  console.StartTone(900);
  console.Pause(500);
  console.StopTone();

  std::string text(message);
  text += kAlertSuffix;
  if (text.size() > kAlertTextLimit) text.resize(kAlertTextLimit);
  const auto length = static_cast<int>(text.size());
  // A text of 40 gives x = 20: sides in columns 20 and 61, text from 21 to 60. The longest, 77,
  // gives x = 1 and leaves column 80 free.
  const auto x = static_cast<std::uint8_t>((80 - length) / 2);
  const std::string rule(text.size(), kDoubleHorizontal);

  // Cleared while the background is still black; red is set afterwards, so it colours only the
  // frame.
  console.ClearWindow();
  console.SetWindow(1, 11, 80, 13);
  console.SetBackground(kRed);
  console.SetForeground(kWhite);

  console.MoveCursor(x, 1);
  console.WriteLine(kDoubleTopLeft + rule + kDoubleTopRight);
  console.MoveCursor(x, 2);
  console.WriteText(kDoubleVertical);
  console.MoveCursor(static_cast<std::uint8_t>(x + 1), 2);
  console.WriteText(text);
  console.WriteLine(std::string(1, kDoubleVertical));
  console.MoveCursor(x, 3);
  // No line end here: this is the last of the window's three rows.
  console.WriteText(kDoubleBottomLeft + rule + kDoubleBottomRight);

  // Must come before StopProgram, which throws, so nothing after it runs.
  console.SetWindow(1, 1, 80, 25);
  StopProgram(1, std::move(diagnosis));
}

void Siren(Console& console) {
  // The frequency is a 16-bit signed count, as the sweep's range requires.
  for (std::int16_t frequency = 320; frequency <= 600; ++frequency) {
    console.StartTone(static_cast<std::uint16_t>(frequency));
    // Whole division: 6 ms at 320 Hz, 12 ms at 600 Hz, about 2.4 seconds over the 281 steps.
    console.Pause(static_cast<std::uint16_t>(frequency / 50));
  }
  console.StopTone();
}

void BellTriple(Console& console) {
  console.WriteText("\a\a\a");
}

void StopProgram(int exitCode, Diagnosis diagnosis) {
  throw ProcessExit{exitCode, {}, std::move(diagnosis)};
}

}  // namespace lc
