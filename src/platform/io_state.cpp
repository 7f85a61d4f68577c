/*
 * Passes a failure left pending by a Guarded operation to ThrowRunError with its place; other
 * kinds leave it pending.
 */
#include "platform/io_state.h"

#include "platform/process_exit.h"

namespace lc {

void IoState::Conclude(const IoCheck& check) {
  if (check.kind == IoKind::Guarded && Pending()) {
    ThrowRunError(Take(), check.segment, check.offset);
  }
}

}  // namespace lc
