/*
 * Builds the two texts that describe a failed operation: which file it was, and why it failed.
 */
#include "io/io_failure.h"

#include "platform/dos_error.h"
#include "platform/system_error.h"

namespace lc {

namespace {

// The views point at string literals, so they stay valid after the call.
std::string_view ErrorNumberText(int errorNumber) {
  switch (errorNumber) {
    case dos_error::kFileNotFound:
      return "file not found";
    case dos_error::kPathNotFound:
      return "path not found";
    case dos_error::kTooManyOpenFiles:
      return "too many open files";
    case dos_error::kAccessDenied:
      // With no code of the system's, the refusal was the program's own.
      return "not a regular file";
    case dos_error::kShortRecordRead:
      return "the file ends before its record does";
    case dos_error::kDiskFull:
      return "disk full";
    case dos_error::kFileNotOpen:
      return "file not open";
    case dos_error::kNotOpenForInput:
      return "file not open for reading";
    case dos_error::kNotOpenForOutput:
      return "file not open for writing";
    case dos_error::kWriteProtected:
      return "write-protected";
    case dos_error::kDriveNotReady:
      return "drive not ready";
    default:
      return "general failure";
  }
}

}  // namespace

std::string PathAsTried(std::string_view path, std::string_view localPath) {
  std::string text(path);
  // C:\A.LOG with the local path /srv/c/A.LOG gives "C:\A.LOG (tried as /srv/c/A.LOG)"; an equal
  // or empty local path adds nothing.
  if (!localPath.empty() && localPath != path) {
    text += " (tried as ";
    text += localPath;
    text += ")";
  }
  return text;
}

std::string FailedFile(const IoFailure& failure) {
  return PathAsTried(failure.path, failure.localPath);
}

std::string FailureReason(const IoFailure& failure) {
  // An empty system text moves on to the program's own reason. The error number comes last because
  // its default case has words for any number, so the result is never empty.
  if (std::string text = SystemErrorText(failure.systemCode); !text.empty()) return text;
  if (!failure.reason.empty()) return std::string(failure.reason);
  return std::string(ErrorNumberText(failure.errorNumber));
}

}  // namespace lc
