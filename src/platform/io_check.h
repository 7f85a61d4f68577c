#pragma once

#include <cstdint>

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
  std::uint16_t segment;
  std::uint16_t offset;
};

inline constexpr IoCheck Tested{IoKind::Tested, 0, 0};
inline constexpr IoCheck Unguarded{IoKind::Unguarded, 0, 0};

}  // namespace lc
