/*
 * Turns an errno into the program's own error number through one switch, where the operation and
 * the presence of the directory part settle the codes that have more than one meaning. Two small
 * helpers work on the raw system code instead, for its text and for telling a refusal of
 * permission. Nothing here reads errno itself, so callers pass in the value they kept.
 */
#include "platform/errno_mapping.h"

#include <cerrno>
#include <cstring>

#include "platform/dos_error.h"
#include "platform/system_error.h"

namespace lc {

namespace {

// Close counts as writing because a file system may hold written data back and report a full disk
// only at the close.
bool IsWriteSide(FileOperation operation) {
  return operation == FileOperation::Write || operation == FileOperation::Close;
}

}  // namespace

int DosErrorFromErrno(int errnoValue, FileOperation operation, bool directoryPartExists) {
  switch (errnoValue) {
    case 0:
      return dos_error::kNone;
    case ENOENT:
      return directoryPartExists ? dos_error::kFileNotFound : dos_error::kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos_error::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos_error::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ETXTBSY:
    case EBUSY:
      return dos_error::kAccessDenied;
    case EROFS:
      return dos_error::kWriteProtected;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return dos_error::kDriveNotReady;
    case ENOSPC:
    case EDQUOT:
      return IsWriteSide(operation)             ? dos_error::kDiskFull
             : operation == FileOperation::Open ? dos_error::kAccessDenied
                                                : dos_error::kGeneralFailure;
    case EFBIG:
      return IsWriteSide(operation) ? dos_error::kDiskFull : dos_error::kGeneralFailure;
    default:
      return dos_error::kGeneralFailure;
  }
}

std::string SystemErrorText(int systemCode) {
  if (systemCode == 0) return {};
  // The buffer is local, but the returned std::string copies the text before it goes away.
  char buffer[256];
  // The GNU strerror_r, which may return its own static text instead of filling the buffer.
  return ::strerror_r(systemCode, buffer, sizeof buffer);
}

// Other codes, such as EISDIR and EBUSY, also map to 5; this looks at the raw code to tell them
// from a true lack of permission.
bool IsPermissionRefusal(int systemCode) {
  return systemCode == EACCES || systemCode == EPERM;
}

}  // namespace lc
