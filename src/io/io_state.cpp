/*
 * Stops the run when a guarded operation ends with an error pending, whichever operation set it.
 */
#include "io/io_state.h"

#include "io/run_error_stop.h"

namespace lc {

void IoState::Conclude(const IoCheck& check) {
  if (check.kind == IoKind::Guarded && Pending()) RunErrorStop(Take(), check.place, cause_);
}

void GuardAt(IoState& io, FaultPlace place) {
  io.Conclude(Guarded(place));
}

int TakeIoError(IoState& io) {
  return io.Take();
}

}  // namespace lc
