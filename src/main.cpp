#include "io/run_error_stop.h"
#include "platform/posix_platform.h"
#include "run/run_sequence.h"
#include "shared/program_state.h"

int main() {
  // A division by zero is reported from the signal handler, which cannot
  // build the line itself.
  lc::PosixPlatform services(lc::RunErrorLine(200, lc::FaultPlace::DivisionByZero));
  lc::ProgramState state(services.Services());
  return lc::RunProgram(state);
}
