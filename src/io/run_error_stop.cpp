#include "io/run_error_stop.h"

#include <cstdio>

#include "io/process_exit.h"

namespace lc {

std::string RunErrorLine(int errorNumber, FaultPlace place) {
  const FaultAddress address = AddressOf(place);
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.\r\n", errorNumber % 1000,
                address.segment, address.offset);
  return line;
}

void RunErrorStop(int errorNumber, FaultPlace place) {
  throw ProcessExit{errorNumber, RunErrorLine(errorNumber, place)};
}

}  // namespace lc
