#pragma once

#include "shared/program_state.h"

namespace lc {

// The start-up check of the program's own code, shown in the "VIRUS CHECK"
// framed window: the seal the build recorded in the image against the CRC of
// the image as loaded (program_seal.h); no file is read. A changed image, an
// unsealed build or an image that cannot be walked ends the run through the
// alert box with exit code 1; otherwise it returns with white on red as the
// current colours.
void CheckProgramIntegrity(ProgramState& state);

}  // namespace lc
