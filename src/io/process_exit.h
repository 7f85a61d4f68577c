#pragma once

#include <string>

#include "io/diagnosis.h"

namespace lc {

// Thrown to end the run: it unwinds to the program's entry, which restores
// the terminal, writes `standardOutputLine` (when not empty) to standard
// output, the line of `diagnosis` to standard error when `code` is not 0,
// and returns `code` as the exit code. Deliberately not derived from
// std::exception, so that no generic handler swallows it.
struct ProcessExit {
  int code;
  std::string standardOutputLine;
  Diagnosis diagnosis;
};

}  // namespace lc
