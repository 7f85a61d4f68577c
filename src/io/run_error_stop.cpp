/*
 * Builds the line that names a runtime error and the fuller diagnosis of the same error, and ends
 * the run by throwing both in one ProcessExit. Both texts start from RunErrorName, so they show
 * the same number and address.
 */
#include "io/run_error_stop.h"

#include <cstdio>

#include "io/process_exit.h"

namespace lc {

std::string RunErrorName(int errorNumber, FaultPlace place) {
  const FaultAddress address = AddressOf(place);
  char name[48];
  // The remainder keeps the number to three digits: 1005 prints as 005.
  std::snprintf(name, sizeof name, "Runtime error %03d at %04X:%04X", errorNumber % 1000,
                address.segment, address.offset);
  return name;
}

std::string RunErrorLine(int errorNumber, FaultPlace place) {
  return RunErrorName(errorNumber, place) + ".\r\n";
}

Diagnosis RunErrorDiagnosis(int errorNumber, FaultPlace place, const IoFailure& failure) {
  std::string what = RunErrorName(errorNumber, place);
  if (!failure.operation.empty()) {
    // Appended, not joined with +, which GCC 12 wrongly warns of at -O3 (-Wrestrict).
    std::string named(failure.operation);
    // An operation "open" with error 2 gives "open failed (Runtime error 002 at SSSS:OOOO)".
    named += " failed (";
    named += what;
    named += ')';
    what = std::move(named);
  }
  IoFailure told = failure;
  if (told.errorNumber == 0) told.errorNumber = errorNumber;  // a failure of no file
  return Diagnosis{std::move(what), FailedFile(told), FailureReason(told), {}};
}

void RunErrorStop(int errorNumber, FaultPlace place, const IoFailure& failure) {
  throw ProcessExit{errorNumber, RunErrorLine(errorNumber, place),
                    RunErrorDiagnosis(errorNumber, place, failure)};
}

}  // namespace lc
