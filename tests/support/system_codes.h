#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace lc::test {

// The system's own codes of a few failures, for faults injected with the
// code that the system itself would report (LastSystemError).
struct SystemCodes {
  int permissionDenied;  // a directory that admits no new file
  int notPermitted;      // an immutable file or directory
  int diskFull;          // no room, or no inode left
  int writeProtected;
};

#ifdef _WIN32
inline constexpr SystemCodes kSystemCodes{ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED, ERROR_DISK_FULL,
                                          ERROR_WRITE_PROTECT};
#else
inline constexpr SystemCodes kSystemCodes{EACCES, EPERM, ENOSPC, EROFS};
#endif

}  // namespace lc::test
