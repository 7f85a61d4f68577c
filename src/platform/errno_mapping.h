#pragma once

#include "platform/file_operation.h"

namespace lc {

// The error number (dos_error.h) for a POSIX errno:
//   ENOENT 2 (3 when `directoryPartExists` is false); ENOTDIR, ENAMETOOLONG,
//   ELOOP 3; EMFILE, ENFILE 4; EACCES, EPERM, EISDIR, EEXIST, ETXTBSY, EBUSY 5;
//   EROFS 150; ENXIO, ENODEV, ENOMEDIUM 152; ENOSPC, EDQUOT, EFBIG 101 on a
//   write or close, ENOSPC and EDQUOT 5 on an open; anything else 162.
// EINTR is never passed here: callers retry it.
[[nodiscard]] int DosErrorFromErrno(int errnoValue, FileOperation operation,
                                    bool directoryPartExists = true);

}  // namespace lc
