#pragma once

#include <string>

#include "shared/program_state.h"

namespace lc {

// Looks for LCUT.CFG in the current directory, then in the root. When found,
// sets the proceed flag and returns (the path is not kept). Otherwise runs the
// first-run dialog on the full screen: asks for the BBS directory and the
// bulletin's base name in a two-row blue window, turns the whole screen blue,
// fills the settings with the typed values and writes them to LCUT.CFG in the
// current directory, each line ending in CR LF; the proceed flag stays
// false. LCUT.CFG is replaced whole (written beside, synced, renamed into
// place), so a failed write leaves none and the next run asks again; a
// directory of that name is refused with 5. Every console write and read and
// every file operation of the dialog is guarded: a failure, or an error
// already pending, ends the run with the run-time error report (a run
// without a keyboard ends with error 103).
void LocateSettings(ProgramState& state);

// Opens LCUT.CFG in the current directory for reading and reads its first
// two lines into bbsDirectory and bulletinName (a line ending at CR LF, at a
// lone CR or at a lone LF), unguarded: a read failure
// stays pending for the next test. The file stays open in
// state.settingsFile until the program ends. When the open fails (or an
// error was pending), writes the not-found message with three beeps at the
// cursor on the current background and stops with exit code 1.
void ReadSettings(ProgramState& state);

// The directory where LCUT.CFG is read and written (the current one), as
// the file services find it, with its last separator; for the lines that
// tell the SysOp where to put the file.
std::string SettingsDirectory(ProgramState& state);

}  // namespace lc
