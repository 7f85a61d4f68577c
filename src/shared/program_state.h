#pragma once

#include "console/console.h"
#include "io/io_state.h"
#include "io/text_file.h"
#include "platform/platform.h"
#include "shared/bbs_paths.h"
#include "shared/hangup_tally.h"
#include "shared/program_settings.h"

namespace lc {

// Everything one run shares between its phases. The program builds one in
// main(); every test builds a fresh one over scripted platform services.
struct ProgramState {
  explicit ProgramState(Platform& services)
      : platform(services),
        console(services.terminal, services.speaker, services.clock, io),
        settingsFile(services.files, io),
        tallyFile(services.files, io) {}

  Platform& platform;
  IoState io;
  Console console;
  bool proceed = false;  // set when LCUT.CFG or SYSOP.LOG is found; never cleared
  ProgramSettings settings;
  BbsPaths bbsPaths;
  HangupTally tally;
  TextFile settingsFile;  // LCUT.CFG stays open from ReadSettings to the end
  TextFile tallyFile;     // LCUT.DAT, from CreateTallyFile to WriteTallyFile
};

}  // namespace lc
