#pragma once

#include <cstddef>

namespace lc {

// Writes all `length` bytes to `handle` (a Win32 HANDLE) with WriteFile,
// continuing after short writes; false at the first failure or a write of
// nothing (the rest is then left unwritten).
bool WriteAllToHandle(void* handle, const char* bytes, std::size_t length);

}  // namespace lc
