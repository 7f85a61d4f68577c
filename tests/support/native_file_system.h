#pragma once

// The real file services of the system the tests run on, for tests that
// lay out files in a scratch directory.
#ifdef _WIN32
#include "platform/win_file_system.h"
#else
#include "platform/posix_file_system.h"
#endif

namespace lc::test {

#ifdef _WIN32
using NativeFileSystem = WinFileSystem;
#else
using NativeFileSystem = PosixFileSystem;
#endif

}  // namespace lc::test
