#include "platform/win_speaker.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/win_console_state.h"
#include "platform/win_terminal.h"

namespace lc {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Beep blocks for its whole span: the speaker's worker must never hold up
// the caller, whatever the tones do.
TEST(WinSpeakerTest, TonesNeverWaitForTheWorker) {
  WinConsoleState console;
  WinTerminal terminal(console);
  const auto start = steady_clock::now();
  {
    WinSpeaker speaker(terminal);
    for (std::uint16_t hertz = 500; hertz <= 2000; hertz += 100) speaker.StartTone(hertz);
    speaker.StopTone();
    speaker.StartTone(900);
  }  // still sounding: the destructor ends the tone and the worker
  const auto taken = std::chrono::duration_cast<milliseconds>(steady_clock::now() - start);
  EXPECT_LT(taken.count(), 20 * WinSpeaker::kStepMilliseconds) << "at most a few steps";
}

}  // namespace
}  // namespace lc
