#pragma once

#include "shared/program_state.h"

namespace lc {

// Runs the program's phases in their fixed order and returns the exit code:
// 0 after a complete run, 1 after a stop with the program's own message, 255
// after Ctrl-Break, otherwise the error number of a run-time error stop.
// Whatever way the run ends, the terminal is restored, the handlers are put
// back, the report line (if any) is written to standard output; a run that
// did not complete says why in one line on standard error ("linecutter:
// WHAT: WHERE: WHY; REMEDY"), and the notes of RunNotes follow there.
int RunProgram(ProgramState& state);

// The scan phase: title screen, log scan, tally file, bulletin, closing lines.
void ScanPhase(ProgramState& state);

// The closing lines on rows 23-25.
void ShowCompletion(Console& console);

}  // namespace lc
