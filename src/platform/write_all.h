#pragma once

#include <cstddef>

namespace lc {

// Writes all `length` bytes to `descriptor`, retrying after EINTR and
// continuing after short writes; stops silently at the first other failure.
// Async-signal-safe (only write(2)), so the signal handlers use it too.
void WriteAllToDescriptor(int descriptor, const char* bytes, std::size_t length);

}  // namespace lc
