/*
 * Drives a run from start-up to exit code. RunPhases installs the handlers, starts the console and
 * calls the phases, which pass their results on through the shared ProgramState. A stop travels as
 * a ProcessExit exception up to RunProgram, which closes the console first and only then writes
 * the report line, the diagnosis and the notes.
 */
#include "run/run_sequence.h"

#include "bulletin/bulletin_writer.h"
#include "config/bbs_config.h"
#include "config/program_config.h"
#include "console/colours.h"
#include "console/title_screen.h"
#include "io/process_exit.h"
#include "run/integrity_check.h"
#include "run/run_notes.h"
#include "scan/hangup_tally.h"
#include "scan/log_scanner.h"
#include "scan/tally_file.h"
#include "shared/alerts.h"

namespace lc {

namespace {

// The completion line's parts and the closing notice's three colour runs.
constexpr std::string_view kMakersMark = "[the Linecutter project]";
// The three runs make 23 + 10 + 44 = 77 characters, so the notice fits one row of 80.
constexpr std::string_view kClosingNoticeFirst = "   Thank you for using ";
constexpr std::string_view kClosingNoticeSecond = "Linecutter";
constexpr std::string_view kClosingNoticeThird = ". Keep your lines clear of dropped carriers!";

void RunPhases(ProgramState& state) {
  Console& console = state.console;
  state.platform.process.InstallHandlers();
  console.StartConsole();
  console.ClearWindow();
  CheckProgramIntegrity(state);
  console.SetWindow(1, 1, 80, 25);
  LocateSettings(state);
  // Without proceed only ReadSettings and ScanPhase are passed over; the two calls between them
  // are made either way.
  if (state.proceed) ReadSettings(state);
  LoadBbsPaths(state);
  LocateSysopLog(state);
  if (state.proceed) ScanPhase(state);
  StopProgram(0);
}

// The two steps every way out of the run shares: the console's channels
// are closed and the signal handlers put back.
void EndRun(ProgramState& state) {
  state.console.CloseConsole();
  state.platform.process.RestoreHandlers();
}

}  // namespace

int RunProgram(ProgramState& state) {
  ProcessExit exit{0, {}, {}};
  try {
    RunPhases(state);
  } catch (const ProcessExit& stop) {
    exit = stop;
  } catch (...) {
    // An unforeseen failure still leaves the terminal as it was found.
    EndRun(state);
    // The exception goes on to the caller, so no report line or notes are written.
    throw;
  }
  // Must come before the writes below, which are meant for the restored terminal, not the
  // program's screen.
  EndRun(state);
  if (!exit.standardOutputLine.empty()) {
    state.platform.process.WriteStandardOutputLine(exit.standardOutputLine);
  }
  if (exit.code != 0) state.platform.process.WriteStandardErrorLine(exit.diagnosis.Line());
  for (const std::string& note : RunNotes(state, exit.code)) {
    state.platform.process.WriteStandardErrorLine(note);
  }
  return exit.code;
}

void ScanPhase(ProgramState& state) {
  state.console.ClearWindow();
  ResetTally(state);
  ShowTitleScreen(state.console);
  // The tally file is created before the scan but written only after it, once the counts are
  // final.
  CreateTallyFile(state);
  ScanLogs(state);
  WriteTallyFile(state);
  BulletinWriter(state);
  ShowCompletion(state.console);
}

void ShowCompletion(Console& console) {
  console.SetWindow(1, 23, 80, 25);
  console.SetForeground(kLightMagenta);
  console.SetBackground(kBlack);
  console.ClearWindow();
  console.WriteLine();
  console.WriteLine("             Linecutter v1.00 " + std::string(kMakersMark) +
                    " completed successfully.");
  console.SetForeground(kWhite);
  console.WriteText(kClosingNoticeFirst);
  console.SetForeground(kLightCyan);
  console.WriteText(kClosingNoticeSecond);
  console.SetForeground(kWhite);
  console.WriteLine(kClosingNoticeThird);
}

}  // namespace lc
