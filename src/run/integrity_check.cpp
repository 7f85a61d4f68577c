/*
 * Compares the loaded image's CRC with the seal recorded in it while a framed window tells the
 * user so, and passes a mismatch to the alert box.
 */
#include "run/integrity_check.h"

#include "console/colours.h"
#include "console/framed_window.h"
#include "run/program_seal.h"
#include "shared/alerts.h"

namespace lc {

void CheckProgramIntegrity(ProgramState& state) {
  Console& console = state.console;
  FramedWindow(console, 1, {20, 8, 60, 12}, {kWhite, kRed}, "VIRUS CHECK");
  console.WriteText("Checking for changes in code...");
  // An unsealed build fails at its flag, before a CRC is computed.
  if (!ProgramSealIntact(state.platform.process, ThisImagesSeal())) {
    AlertBox(console, "Program file has been changed!",
             Diagnosis{"the start-up check failed", "the program's code as loaded",
                       "it does not match the seal that its build recorded",
                       "install linecutter again from its package or build"});
  }
}

}  // namespace lc
