#include "platform/posix_platform.h"
#include "run/program_state.h"
#include "run/run_sequence.h"

int main() {
  lc::PosixPlatform services;
  lc::ProgramState state(services.Services());
  return lc::RunProgram(state);
}
