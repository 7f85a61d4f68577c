#pragma once

#include "console/colours.h"
#include "console/console.h"
#include "console/title_screen.h"
#include "fakes/scripted_speaker.h"
#include "fakes/sound_log.h"
#include "io/io_state.h"
#include "platform/system_clock.h"
#include "platform/terminal.h"

namespace bench {

// A console on `terminal` and the real clock, set up as the scan leaves it
// for its reports: the screen cleared, the window the progress panel, blue
// behind the text.
struct PanelConsole {
  explicit PanelConsole(lc::Terminal& terminal) : console(terminal, speaker, clock, io) {
    console.StartConsole();
    console.ClearWindow();
    console.SetWindow(lc::ProgressPanel.left, lc::ProgressPanel.top, lc::ProgressPanel.right,
                      lc::ProgressPanel.bottom);
    console.SetBackground(lc::kBlue);
    console.ClearWindow();
  }

  lc::SoundLog sounds;
  lc::ScriptedSpeaker speaker{sounds};
  lc::SystemClock clock;
  lc::IoState io;
  lc::Console console;
};

}  // namespace bench
