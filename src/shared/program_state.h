#pragma once

#include <cstdint>
#include <optional>

#include "console/console.h"
#include "io/drive_map.h"
#include "io/drive_mapped_file_system.h"
#include "io/io_state.h"
#include "io/text_file.h"
#include "platform/platform.h"
#include "shared/bbs_paths.h"
#include "shared/dropped_names.h"
#include "shared/hangup_tally.h"
#include "shared/program_settings.h"
#include "shared/scan_path.h"

namespace lc {

// Everything one run shares between its phases. The program builds one in
// main(); every test builds a fresh one over scripted platform services.
// Its phases reach the files through the drive map: `platform.files` is
// `files`, over the file services that `services` gives.
struct ProgramState {
  explicit ProgramState(Platform& services)
      : files(services.files, drives),
        platform{files, services.terminal, services.speaker, services.clock, services.process},
        console(services.terminal, services.speaker, services.clock, io),
        settingsFile(files, io),
        tallyFile(files, io) {}
  ProgramState(const ProgramState&) = delete;
  ProgramState& operator=(const ProgramState&) = delete;

  DriveMap drives;  // from the command line, then inferred by LoadBbsPaths
  DriveMappedFileSystem files;
  Platform platform;
  IoState io;
  Console console;
  bool proceed = false;  // set when LCUT.CFG or SYSOP.LOG is found; never cleared
  ProgramSettings settings;
  BbsPaths bbsPaths;
  HangupTally tally;
  DroppedNames droppedNames;      // hang-ups the full tally could not count
  std::uint64_t bbsFileSize = 0;  // of RENEGADE.DAT, once LoadBbsPaths has read it
  // The scan's kernels, when LINECUTTER_SCAN_PATH chose them; else the
  // fastest this processor runs.
  std::optional<ScanPath> scanPath;
  TextFile settingsFile;  // LCUT.CFG stays open from ReadSettings to the end
  TextFile tallyFile;     // LCUT.DAT, from CreateTallyFile to WriteTallyFile
};

}  // namespace lc
