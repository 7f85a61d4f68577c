/*
 * Reads the BBS's directories out of its binary configuration record and checks that its current
 * log can be found. LoadBbsPaths needs the BBS directory and bulletin name already in
 * state.settings, and has to run before LocateSysopLog, which searches the log directory it
 * stores. Each of the two either updates ProgramState or ends the run through its own stop
 * function, which writes the screen message and hands StopProgram a diagnosis.
 */
#include "config/bbs_config.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/bbs_record_layout.h"
#include "config/file_search.h"
#include "config/program_config.h"
#include "console/colours.h"
#include "io/fault_places.h"
#include "io/record_file.h"
#include "platform/dos_error.h"
#include "shared/alerts.h"
#include "shared/run_files.h"

namespace lc {

namespace {

constexpr std::size_t kStringLimit = 255;

constexpr std::uint8_t kBlinkingLightRed = kBlink + kLightRed;

// Why RENEGADE.DAT could not be read: a record read that came back short
// says how much there was.
Diagnosis MissingBbsFileDiagnosis(ProgramState& state, std::uint64_t fileSize,
                                  std::size_t recordSize) {
  const IoFailure& failure = state.io.Cause();
  std::string why = FailureReason(failure);
  // Only the older layout can get here with a size to report, since the newer one is chosen for
  // files that hold its whole record: 5000 bytes gives "it has 5000 bytes, fewer than the 7031 of
  // its first record".
  if (failure.errorNumber == dos_error::kShortRecordRead) {
    why = "it has " + std::to_string(fileSize) + " bytes, fewer than the " +
          std::to_string(recordSize) + " of its first record";
  }
  return Diagnosis{"cannot read the BBS's configuration", FailedFile(failure), std::move(why),
                   "check line 1 of " + SettingsDirectory(state) + std::string(kSettingsFileName) +
                       ": the BBS directory, ending in a backslash"};
}

[[noreturn]] void StopOnMissingBbsFile(ProgramState& state, Diagnosis diagnosis) {
  Console& console = state.console;
  console.ClearWindow();
  Siren(console);
  console.MoveCursor(10, 11);
  console.SetForeground(kBlinkingLightRed);
  console.WriteLine("Cannot locate RENEGADE.DAT file. Check PATH in config file!");
  GuardAt(state.io, FaultPlace::BbsConfigMessage);
  console.MoveCursor(1, 23);
  StopProgram(1, std::move(diagnosis));
}

// Every place the search tried, as the record names it and as it was tried.
Diagnosis MissingSysopLogDiagnosis(ProgramState& state) {
  std::string tried;
  // The same list SearchFile walked, so the diagnosis cannot disagree with the search: for
  // "C:\LOGS;D:\OLD" it names the file as it stands, then under C:\LOGS, then under D:\OLD.
  for (const std::string& candidate :
       SearchCandidates(LogFileName(0), state.bbsPaths.logDirectory)) {
    if (!tried.empty()) tried += ", ";
    tried += PathAsTried(candidate, state.platform.files.CanonicalPath(candidate));
  }
  return Diagnosis{"SYSOP.LOG not found", std::move(tried), "no such file",
                   "check the log directory in the BBS's configuration"};
}

[[noreturn]] void StopOnMissingSysopLog(ProgramState& state) {
  Console& console = state.console;
  console.SetForeground(kWhite);
  Siren(console);
  console.WriteText("[");
  GuardAt(state.io, FaultPlace::SysopLogMessage);
  console.SetForeground(kLightRed);
  console.WriteText(" SYSOP.LOG ");
  GuardAt(state.io, FaultPlace::SysopLogMessage);
  console.SetForeground(kWhite);
  console.WriteText("]");
  GuardAt(state.io, FaultPlace::SysopLogMessage);
  console.SetForeground(kLightBlue);
  console.WriteLine(" NOT found in path!");
  GuardAt(state.io, FaultPlace::SysopLogMessage);
  StopProgram(1, MissingSysopLogDiagnosis(state));
}

// The record's directories name the BBS's drive as the BBS sees it; where
// RENEGADE.DAT was found tells where that drive lies here.
void InferDrives(ProgramState& state) {
  const std::string bbsDirectory = state.platform.files.CanonicalPath(state.settings.bbsDirectory);
  state.drives.Infer(bbsDirectory, state.bbsPaths.textDirectory);
  // The log directory may be a list whose entries lie on different drives, so each entry is
  // inferred by itself; the text directory is taken as one path.
  for (const std::string_view logDirectory : DirectoryListEntries(state.bbsPaths.logDirectory)) {
    state.drives.Infer(bbsDirectory, logDirectory);
  }
}

}  // namespace

void LoadBbsPaths(ProgramState& state) {
  const std::string path = state.settings.bbsDirectory + std::string(kBbsConfigFileName);

  RecordFile file(state.platform.files, state.io);
  std::vector<std::uint8_t> record;
  file.OpenRead(path);
  const std::uint64_t fileSize = file.SizeInBytes();
  // The size has to be known before the read, because it decides how many bytes make up the first
  // record.
  const BbsRecordLayout& layout = BbsRecordLayoutFor(fileSize);
  file.ReadRecord(layout.recordSize, record);
  file.Close();
  if (TakeIoError(state.io) != 0) {
    // The diagnosis is an argument, so it is built from the failure before the stop function
    // writes anything to the console.
    StopOnMissingBbsFile(state, MissingBbsFileDiagnosis(state, fileSize, layout.recordSize));
  }

  state.bbsFileSize = fileSize;
  state.bbsPaths = DecodeBbsRecord(record, layout);
  // Works from state.bbsPaths, so it has to follow the assignment above.
  InferDrives(state);
  std::string bulletinPath = state.bbsPaths.textDirectory + state.settings.bulletinName;
  // The directory is joined as it stands, so it must bring its own last separator. A directory of
  // 200 characters and a name of 100 make 300, and the cut drops the last 45 of the name.
  if (bulletinPath.size() > kStringLimit) bulletinPath.resize(kStringLimit);
  // From here on bulletinName is a path and no longer the bare name from the settings; a second
  // call would put the directory in front twice.
  state.settings.bulletinName = std::move(bulletinPath);
}

void LocateSysopLog(ProgramState& state) {
  if (SearchFile(state.platform.files, LogFileName(0), state.bbsPaths.logDirectory).empty()) {
    StopOnMissingSysopLog(state);
  }
  state.proceed = true;
}

}  // namespace lc
