#pragma once

#include <cstddef>

namespace lc {

// Writes all `length` bytes to `descriptor`, retrying after EINTR and
// continuing after short writes; stops at the first other failure and
// returns its errno (EIO for a write of nothing), else 0. Async-signal-safe
// (only write(2)), so the signal handlers use it too.
int WriteAllToDescriptor(int descriptor, const char* bytes, std::size_t length);

}  // namespace lc
