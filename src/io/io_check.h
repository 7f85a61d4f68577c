#pragma once

#include <cstdint>

#include "io/fault_places.h"

namespace lc {

// How the caller of one file or console operation treats its failure.
//  - Guarded: a failure ends the run at once with the run-time error report,
//    naming the place (two groups of four hexadecimal digits).
//  - Unguarded: nothing looks; the failure stays pending.
// The kind is written at the call site: `file.WriteLine(text, Unguarded)`.
// A tested operation is a third kind, with a type of its own (TestedCheck).
enum class IoKind : std::uint8_t { Guarded, Unguarded };

struct IoCheck {
  IoKind kind;
  FaultPlace place;  // where a guarded operation's report says it failed
};

inline constexpr IoCheck Unguarded{IoKind::Unguarded, FaultPlace{}};

// A tested operation: the caller shows its own message on a failure. Such
// an operation takes the pending error itself and returns it, marked
// [[nodiscard]], so that a caller who forgets to look does not build; only
// the operations a caller tests (opening and creating a file) take it.
struct TestedCheck {};
inline constexpr TestedCheck Tested{};

// The IoCheck of a guarded operation at `place`.
constexpr IoCheck Guarded(FaultPlace place) {
  return IoCheck{IoKind::Guarded, place};
}

}  // namespace lc
