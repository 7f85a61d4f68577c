#pragma once

#include <atomic>
#include <string>

namespace lc {

// The operating system's own code for a failed file operation, kept beside
// the error number of dos_error.h that the operation returned: errno on
// POSIX, the Win32 error code on Windows. Several codes share one error
// number (a refused permission and a full inode table are both 5 on a
// create), so a caller that must tell them apart, or a report that gives the
// system's reason, reads the code. 0 means the refusal was the program's own
// (a directory where a file was asked for) or nothing has failed.
//
// One per file system and one per open file: every failing operation notes
// its code, a succeeding one leaves the last code as it was. Noting and
// reading are atomic, so a file read from several threads stays well defined.
class SystemErrorNote {
 public:
  // Notes `systemCode` and gives back `errorNumber`, for
  // `return note.Failed(DosErrorFromErrno(error, ...), error);`.
  int Failed(int errorNumber, int systemCode = 0) {
    code_.store(systemCode, std::memory_order_relaxed);
    return errorNumber;
  }
  int Code() const { return code_.load(std::memory_order_relaxed); }

 private:
  std::atomic<int> code_{0};
};

// The system's message for a code of SystemErrorNote ("Permission denied"),
// without a line end; empty for 0.
std::string SystemErrorText(int systemCode);

// True when the system refused for want of permission (EACCES or EPERM;
// ERROR_ACCESS_DENIED): a directory that admits no new file, say, as opposed
// to one whose disk is full.
bool IsPermissionRefusal(int systemCode);

}  // namespace lc
