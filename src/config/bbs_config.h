#pragma once

#include "run/program_state.h"

namespace lc {

// Reads the first record of bbsDirectory + "RENEGADE.DAT" into BbsPaths and
// puts the text directory in front of bulletinName; on any failure (an
// error pending from before included) shows its message and stops with exit
// code 1.
void LoadBbsPaths(ProgramState& state);

// Sets the proceed flag when SYSOP.LOG is found in the current directory or
// a directory of logDirectory; otherwise shows its message and stops with
// exit code 1.
void LocateSysopLog(ProgramState& state);

}  // namespace lc
