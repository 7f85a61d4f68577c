#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "io/run_error_stop.h"
#include "run/command_line.h"
#include "shared/program_state.h"

#ifdef _WIN32
#include "platform/win_platform.h"
using NativePlatform = lc::WinPlatform;
#else
#include "platform/posix_platform.h"
using NativePlatform = lc::PosixPlatform;
#endif

int main(int argc, char** argv) {
  // A division by zero is reported from the signal handler or exception
  // filter, which cannot build the line itself.
  NativePlatform services(lc::RunErrorLine(200, lc::FaultPlace::DivisionByZero));
  lc::ProgramState state(services.Services());
  const char* forcedScanPath = std::getenv(std::string(lc::kScanPathVariable).c_str());
  return lc::RunCommandLine(
      std::vector<std::string>(argv, argv + argc), state,
      forcedScanPath != nullptr ? std::optional<std::string>(forcedScanPath) : std::nullopt);
}
