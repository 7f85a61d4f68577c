#include "platform/posix_platform.h"
#include "platform/process_exit.h"
#include "run/fault_places.h"
#include "run/program_state.h"
#include "run/run_sequence.h"

int main() {
  // A division by zero is reported from the signal handler, which cannot
  // build the line itself.
  const lc::FaultAddress divide = lc::AddressOf(lc::FaultPlace::DivisionByZero);
  lc::PosixPlatform services(lc::RunErrorLine(200, divide.segment, divide.offset));
  lc::ProgramState state(services.Services());
  return lc::RunProgram(state);
}
