#include "platform/win_error_mapping.h"

#include "platform/dos_error.h"

namespace lc {

namespace {

// Win32's own names for the codes, which keep DOS's numbers.
constexpr std::uint32_t kFileNotFound = 2;
constexpr std::uint32_t kPathNotFound = 3;
constexpr std::uint32_t kTooManyOpenFiles = 4;
constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint32_t kInvalidDrive = 15;
constexpr std::uint32_t kWriteProtect = 19;
constexpr std::uint32_t kGenFailure = 31;
constexpr std::uint32_t kSharingViolation = 32;
constexpr std::uint32_t kLockViolation = 33;
constexpr std::uint32_t kHandleDiskFull = 39;
constexpr std::uint32_t kFileExists = 80;
constexpr std::uint32_t kDiskFull = 112;
constexpr std::uint32_t kInvalidName = 123;
constexpr std::uint32_t kBadPathname = 161;
constexpr std::uint32_t kAlreadyExists = 183;
constexpr std::uint32_t kFilenameExceedsRange = 206;
constexpr std::uint32_t kDirectory = 267;

// DOS reports the critical errors 19-31 as 150-162.
constexpr int kCriticalErrorOffset = dos_error::kWriteProtected - static_cast<int>(kWriteProtect);

}  // namespace

int DosErrorFromWin32(std::uint32_t error, FileOperation operation) {
  if (error >= kWriteProtect && error <= kGenFailure) {
    return static_cast<int>(error) + kCriticalErrorOffset;
  }
  switch (error) {
    case 0:
      return dos_error::kNone;
    case kFileNotFound:
      return dos_error::kFileNotFound;
    case kPathNotFound:
    case kInvalidDrive:
    case kInvalidName:
    case kBadPathname:
    case kFilenameExceedsRange:
    case kDirectory:
      return dos_error::kPathNotFound;
    case kTooManyOpenFiles:
      return dos_error::kTooManyOpenFiles;
    case kAccessDenied:
    case kSharingViolation:
    case kLockViolation:
    case kFileExists:
    case kAlreadyExists:
      return dos_error::kAccessDenied;
    case kHandleDiskFull:
    case kDiskFull:
      if (operation == FileOperation::Write || operation == FileOperation::Close) {
        return dos_error::kDiskFull;
      }
      return operation == FileOperation::Open ? dos_error::kAccessDenied
                                              : dos_error::kGeneralFailure;
    default:
      return dos_error::kGeneralFailure;
  }
}

}  // namespace lc
