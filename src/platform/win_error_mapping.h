#pragma once

#include <cstdint>

#include "platform/file_operation.h"

namespace lc {

// The error number (dos_error.h) for a Win32 error code. Win32 keeps DOS's
// numbers, so most pass through:
//   2, 3, 4, 5 one to one; the critical errors 19-31 (write-protected 19,
//   drive not ready 21, ..., general failure 31) give 150-162; sharing and
//   lock violations (32, 33) 5; disk full (39, 112) 101 on a write or
//   close, 5 on an open or create (162 on a
//   read); a bad drive, name or directory name
//   (15, 123, 161, 206, 267) 3; a file that exists (80, 183) 5; too many
//   open files 4; anything else 162.
[[nodiscard]] int DosErrorFromWin32(std::uint32_t error, FileOperation operation);

}  // namespace lc
