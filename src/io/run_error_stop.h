#pragma once

#include <string>

#include "io/fault_places.h"

namespace lc {

// "Runtime error NNN at SSSS:OOOO." followed by CR LF: the error number in
// three digits and the address of `place`. The one place this line is built.
std::string RunErrorLine(int errorNumber, FaultPlace place);

// Ends the run with RunErrorLine on standard output and the error number as
// exit code (throws ProcessExit; the entry restores the terminal).
[[noreturn]] void RunErrorStop(int errorNumber, FaultPlace place);

}  // namespace lc
