#pragma once

#include <string>

#include "io/diagnosis.h"
#include "io/fault_places.h"
#include "io/io_failure.h"

namespace lc {

// "Runtime error NNN at SSSS:OOOO." followed by CR LF: the error number in
// three digits and the address of `place`. The one place this line is built.
std::string RunErrorLine(int errorNumber, FaultPlace place);
// The same without its full stop and line end, for a line that names the error.
std::string RunErrorName(int errorNumber, FaultPlace place);

// The same error told for standard error: WHAT is the operation that failed
// with the number and place of RunErrorLine, WHERE the file, WHY the reason.
Diagnosis RunErrorDiagnosis(int errorNumber, FaultPlace place, const IoFailure& failure);

// Ends the run with RunErrorLine on standard output, RunErrorDiagnosis on
// standard error and the error number as exit code (throws ProcessExit; the
// entry restores the terminal).
[[noreturn]] void RunErrorStop(int errorNumber, FaultPlace place, const IoFailure& failure = {});

}  // namespace lc
