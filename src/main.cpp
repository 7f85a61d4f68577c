#include <string>
#include <vector>

#include "io/run_error_stop.h"
#include "platform/posix_platform.h"
#include "run/command_line.h"
#include "shared/program_state.h"

int main(int argc, char** argv) {
  // A division by zero is reported from the signal handler, which cannot
  // build the line itself.
  lc::PosixPlatform services(lc::RunErrorLine(200, lc::FaultPlace::DivisionByZero));
  lc::ProgramState state(services.Services());
  return lc::RunCommandLine(std::vector<std::string>(argv, argv + argc), state);
}
