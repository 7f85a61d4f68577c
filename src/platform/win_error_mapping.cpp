/*
 * Turns Win32 error codes into the DOS error numbers the program works with, and into text for a
 * report. The number depends on the failed operation only for a full disk; the text and the
 * permission test work from the system's own code.
 */
#include "platform/win_error_mapping.h"

#include <windows.h>

#include <string>

#include "platform/dos_error.h"
#include "platform/system_error.h"

namespace lc {

namespace {

// DOS reports the critical errors 19-31 as 150-162.
constexpr int kCriticalErrorOffset =
    dos_error::kWriteProtected - static_cast<int>(ERROR_WRITE_PROTECT);

}  // namespace

int DosErrorFromWin32(std::uint32_t error, FileOperation operation) {
  // Codes in this range keep their order and are only shifted: 19 becomes 150, 23 becomes 154.
  // ERROR_SHARING_VIOLATION, 32, lies just past it and reaches the switch.
  if (error >= ERROR_WRITE_PROTECT && error <= ERROR_GEN_FAILURE) {
    return static_cast<int>(error) + kCriticalErrorOffset;
  }
  switch (error) {
    case 0:
      return dos_error::kNone;
    case ERROR_FILE_NOT_FOUND:
      return dos_error::kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return dos_error::kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return dos_error::kTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return dos_error::kAccessDenied;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      // A full disk is reported as such only where data is being written out; an open refused for
      // it reads as access denied.
      if (operation == FileOperation::Write || operation == FileOperation::Close) {
        return dos_error::kDiskFull;
      }
      return operation == FileOperation::Open ? dos_error::kAccessDenied
                                              : dos_error::kGeneralFailure;
    default:
      return dos_error::kGeneralFailure;
  }
}

std::string SystemErrorText(int systemCode) {
  if (systemCode == 0) return {};
  char buffer[512];
  DWORD length =
      ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(systemCode), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                       buffer, sizeof buffer, nullptr);
  // English is tried first; language 0 then lets the system choose among the languages it has.
  if (length == 0) {
    length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                              static_cast<DWORD>(systemCode), 0, buffer, sizeof buffer, nullptr);
  }
  if (length == 0) return "Windows error " + std::to_string(systemCode);
  // The system's messages end with a full stop and CR LF; a report adds its own punctuation.
  while (length > 0 && (buffer[length - 1] == '\r' || buffer[length - 1] == '\n' ||
                        buffer[length - 1] == ' ' || buffer[length - 1] == '.')) {
    // "Access is denied." with its CR LF goes from 19 characters to 16.
    --length;
  }
  return std::string(buffer, length);
}

bool IsPermissionRefusal(int systemCode) {
  return systemCode == static_cast<int>(ERROR_ACCESS_DENIED);
}

}  // namespace lc
