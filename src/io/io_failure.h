#pragma once

#include <string>
#include <string_view>

namespace lc {

// What a failed file or console operation was, kept beside the pending
// error number so that the line on standard error can name the file and the
// system's reason.
struct IoFailure {
  std::string_view operation;  // "open", "create", "read", "write", "close", "replace"; "" unknown
  std::string path;            // as the program built it (the BBS's or LCUT.CFG's spelling)
  std::string localPath;       // where the file services looked for it; "" when unknown
  int systemCode = 0;          // errno or the Win32 code (system_error.h); 0 when none
  std::string_view reason;     // the program's own reason, for a failure with no system code
  int errorNumber = 0;         // the error number it gave (set by IoState::Fail)
};

// The failure's file: its path and, where it differs, " (tried as " + the
// local path + ")"; "" for a failure with no file.
std::string FailedFile(const IoFailure& failure);

// The reason for the failure: the system's message for its code, else its
// own reason, else what its error number says ("file not found", "disk
// full").
std::string FailureReason(const IoFailure& failure);

// `path`, and " (tried as " + `localPath` + ")" when that is known and differs.
std::string PathAsTried(std::string_view path, std::string_view localPath);

}  // namespace lc
