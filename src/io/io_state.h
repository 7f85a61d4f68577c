#pragma once

#include <utility>

#include "io/io_check.h"
#include "io/io_failure.h"

namespace lc {

// The pending I/O error: one error number, 0 when none. A failing file or
// console operation sets it; while it is not 0, text reads give an empty
// string, text writes do nothing and end-of-file tests answer "more to come".
// Opening, creating and closing are carried out regardless and only ever set
// it when they fail themselves.
class IoState {
 public:
  int pendingIoError = 0;

  bool Pending() const { return pendingIoError != 0; }
  // Records a failure with what it was (without `failure`, one of no file).
  // The first failure while none is pending is its cause: the failures that
  // follow it (a read of the file that did not open) say nothing new.
  void Fail(int errorNumber, IoFailure failure = {}) {
    if (!Pending()) {
      cause_ = std::move(failure);
      cause_.errorNumber = errorNumber;
    }
    pendingIoError = errorNumber;
  }
  // The failure that made the error pending; kept when the error is taken,
  // so that a tested operation's caller can name it.
  const IoFailure& Cause() const { return cause_; }

  // Returns the pending error and clears it.
  int Take() {
    const int error = pendingIoError;
    pendingIoError = 0;
    return error;
  }

  // Ends an operation of the given kind: for a guarded one with an error
  // pending, throws ProcessExit carrying the run-time error report and the
  // diagnosis of its cause (the error is taken). Other kinds return at once.
  void Conclude(const IoCheck& check);

 private:
  IoFailure cause_;
};

// The guard after console writes, which cannot fail themselves but, being
// guarded, end the run when an error is already pending.
void GuardAt(IoState& io, FaultPlace place);

// Returns the pending I/O error and clears it.
int TakeIoError(IoState& io);

}  // namespace lc
