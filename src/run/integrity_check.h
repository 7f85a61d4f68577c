#pragma once

#include "shared/program_state.h"

namespace lc {

// The start-up check of the program's own file, shown in the "VIRUS CHECK"
// framed window. A changed file, a missing seal or an unreadable file ends
// the run through the alert box with exit code 1; otherwise it returns with
// white on red as the current colours.
void CheckProgramIntegrity(ProgramState& state);

}  // namespace lc
