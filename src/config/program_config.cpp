/*
 * Obtains the program's two settings, from LCUT.CFG or from the SysOp. LocateSettings searches for
 * the file and, without a hit, shows a heading, asks the two questions and writes the answers out;
 * ReadSettings loads both values from the file. The two share state.settings, and the order of the
 * lines in the file is the only thing that tells the values apart.
 */
#include "config/program_config.h"

#include <string_view>

#include "config/file_search.h"
#include "console/colours.h"
#include "io/fault_places.h"
#include "io/process_exit.h"
#include "io/replacing_file_system.h"
#include "platform/dos_error.h"
#include "shared/alerts.h"
#include "shared/run_files.h"

namespace lc {

namespace {

// "\xE1" is the code page 437 sharp s that stands for the Greek beta.
constexpr std::string_view kDialogTitle =
    " LINECUTTER v0.05 \xE1"
    "eta ";
constexpr std::string_view kMakersNotice = "by the Linecutter project";

void ShowDialogHeading(ProgramState& state) {
  Console& console = state.console;
  console.SetForeground(kLightGrey);
  console.SetBackground(kBlack);
  console.ClearWindow();

  console.SetForeground(kLightGreen);
  console.WriteText("Renegade");
  console.SetForeground(kYellow);
  console.WriteText(kDialogTitle);
  console.SetForeground(kLightGreen);
  console.WriteLine(kMakersNotice);
  // One test covers the whole heading line, as an error from an earlier write stays pending until
  // it is tested.
  GuardAt(state.io, FaultPlace::SettingsDialogTitle);

  console.WriteLine();
  console.SetForeground(kLightRed);
  console.WriteLine("Config file not found! Creating one...");
  BellTriple(console);
  console.WriteLine();
  GuardAt(state.io, FaultPlace::SettingsDialogNotice);
}

// A first run with no keyboard (a nightly job's) cannot answer the dialog:
// its run-time error then says how to give the program its settings.
std::string ReadSetting(ProgramState& state, FaultPlace place) {
  try {
    return state.console.ReadLine(Guarded(place));
  } catch (ProcessExit& exit) {
    // Any other exit passes through with the diagnosis it came with.
    if (exit.code != dos_error::kFileNotOpen) throw;
    const std::string directory = SettingsDirectory(state);
    exit.diagnosis = Diagnosis{
        "cannot ask for the settings (" + RunErrorName(exit.code, place) + ")",
        PathAsTried(kSettingsFileName, directory + std::string(kSettingsFileName)),
        "not found, and no terminal to type them on",
        "run linecutter once on a terminal in " + directory +
            ", or write LCUT.CFG there with two lines: the BBS directory, ending in a backslash "
            "(C:\\RENEGADE\\), and the bulletin's name without extension (LOGON5)"};
    // Rethrows the same object, which was caught by reference, so the diagnosis set above travels
    // with it and the exit code is unchanged.
    throw;
  }
}

void AskForSettings(ProgramState& state) {
  Console& console = state.console;
  console.SetForeground(kWhite);
  console.SetBackground(kBlue);
  // Two rows of the screen, 5 and 6: the prompt takes the first and the answer is typed on the
  // second.
  console.SetWindow(1, 5, 80, 6);
  console.ClearWindow();

  console.WriteLine("Enter full path to RENEGADE.DAT file [eg. C:\\RBBS\\ ] :");
  GuardAt(state.io, FaultPlace::SettingsDialogPromptDirectory);
  console.SetForeground(kLightRed);
  // Kept exactly as typed. LoadBbsPaths puts the file name straight after it, so "C:\RBBS" without
  // its last backslash would become "C:\RBBSRENEGADE.DAT".
  state.settings.bbsDirectory = ReadSetting(state, FaultPlace::SettingsDialogReadDirectory);

  console.ClearWindow();
  console.SetForeground(kWhite);
  console.WriteLine("Enter name of bulletin without extension [eg. LOGON5 ] :");
  GuardAt(state.io, FaultPlace::SettingsDialogPromptBulletin);
  console.SetForeground(kLightRed);
  state.settings.bulletinName = ReadSetting(state, FaultPlace::SettingsDialogReadBulletin);

  // The background is still blue: the whole screen turns blue.
  console.SetWindow(1, 1, 80, 25);
  console.ClearWindow();
}

// Replaced whole: a run that fails on the way leaves no LCUT.CFG behind,
// so that the next run asks again.
void WriteSettingsFile(ProgramState& state) {
  // Declared before the file written through it, so that it is destroyed after it and can then
  // remove a new file that was never committed.
  ReplacingFileSystem replacing(state.platform.files);
  TextFile file(replacing, state.io);
  file.Create(kSettingsFileName, Guarded(FaultPlace::SettingsCreate));
  // Directory first, name second: ReadSettings tells them apart by this order.
  file.WriteLine(state.settings.bbsDirectory, Guarded(FaultPlace::SettingsWriteDirectory));
  file.WriteLine(state.settings.bulletinName, Guarded(FaultPlace::SettingsWriteBulletin));
  file.Close(Guarded(FaultPlace::SettingsClose));
  // Has to follow the close, so that only a complete file takes the name LCUT.CFG.
  replacing.Commit(kSettingsFileName, state.io, Guarded(FaultPlace::SettingsReplace));
}

// Unlike the dialog's writes, these are not tested: its one caller stops the run with exit code 1
// right afterwards.
void ShowSettingsNotFound(Console& console) {
  console.SetForeground(kWhite);
  console.WriteText("\a\a\a[");
  console.SetForeground(kLightRed);
  console.WriteText(" LCUT.CFG ");
  console.SetForeground(kWhite);
  console.WriteText("]");
  console.SetForeground(kLightBlue);
  console.WriteLine(" NOT found in current directory!");
}

}  // namespace

std::string SettingsDirectory(ProgramState& state) {
  std::string path = state.platform.files.CanonicalPath(kSettingsFileName);
  // Keeps everything up to and including the last separator: "C:\LC\LCUT.CFG" has it at index 5
  // and is cut to the 6 characters "C:\LC\". A path without a separator becomes empty, because
  // npos + 1 is 0.
  path.resize(path.find_last_of("\\/") + 1);
  return path;
}

void LocateSettings(ProgramState& state) {
  // The list has the single entry "\", which already ends in a separator, so the paths tried are
  // "LCUT.CFG" and "\LCUT.CFG".
  if (!SearchFile(state.platform.files, kSettingsFileName, "\\").empty()) {
    state.proceed = true;
    return;
  }
  ShowDialogHeading(state);
  AskForSettings(state);
  WriteSettingsFile(state);
}

void ReadSettings(ProgramState& state) {
  // Written with CR LF, but an editor on Unix writes LF alone.
  if (state.settingsFile.OpenRead(kSettingsFileName, Tested, TextFile::LineEnds::Any) != 0) {
    ShowSettingsNotFound(state.console);
    const IoFailure& failure = state.io.Cause();
    StopProgram(
        1, Diagnosis{"cannot open the settings file", FailedFile(failure), FailureReason(failure),
                     "run linecutter in the directory that holds its LCUT.CFG"});
  }
  // Reads in the order WriteSettingsFile writes. Swapping these two lines would exchange the
  // settings without raising an error.
  state.settings.bbsDirectory = state.settingsFile.ReadLine(Unguarded);
  state.settings.bulletinName = state.settingsFile.ReadLine(Unguarded);
}

}  // namespace lc
