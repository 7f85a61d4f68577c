#pragma once

#include "run/program_state.h"

namespace lc {

// Sets the proceed flag when LCUT.CFG is found in the current directory or
// the root; otherwise runs the first-run dialog, which fills the settings and
// writes LCUT.CFG (every step guarded).
void LocateSettings(ProgramState& state);

// Reads the two lines of LCUT.CFG into the settings (reads unguarded), or
// shows the not-found message and stops with exit code 1.
void ReadSettings(ProgramState& state);

}  // namespace lc
