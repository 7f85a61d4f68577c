/*
 * Formats a run-time error as a report line and throws it as the exit that ends the run.
 */
#include "platform/process_exit.h"

#include <cstdio>

namespace lc {

std::string RunErrorLine(int errorNumber, std::uint16_t segment, std::uint16_t offset) {
  char line[64];
  // The remainder keeps three digits: 1234 prints as 234.
  std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.\r\n", errorNumber % 1000,
                segment, offset);
  return line;
}

void ThrowRunError(int errorNumber, std::uint16_t segment, std::uint16_t offset) {
  throw ProcessExit{errorNumber, RunErrorLine(errorNumber, segment, offset)};
}

}  // namespace lc
