#pragma once

#include <cstdint>

#include "io/fault_places.h"

namespace lc {

// How the caller of one file or console operation treats its failure.
//  - Tested: the caller calls TakeIoError right after and shows its own message.
//  - Guarded: a failure ends the run at once with the run-time error report,
//    naming the place (two groups of four hexadecimal digits).
//  - Unguarded: nothing looks; the failure stays pending.
// The kind is written at the call site: `file.WriteLine(text, Unguarded)`.
enum class IoKind : std::uint8_t { Tested, Guarded, Unguarded };

struct IoCheck {
  IoKind kind;
  FaultPlace place;  // where a guarded operation's report says it failed
};

inline constexpr IoCheck Tested{IoKind::Tested, FaultPlace{}};
inline constexpr IoCheck Unguarded{IoKind::Unguarded, FaultPlace{}};

// The IoCheck of a guarded operation at `place`.
constexpr IoCheck Guarded(FaultPlace place) {
  return IoCheck{IoKind::Guarded, place};
}

}  // namespace lc
