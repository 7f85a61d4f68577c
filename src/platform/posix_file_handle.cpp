/*
 * Wraps the system calls on one descriptor so that each outcome comes back as a DOS error number.
 * A negative descriptor_ marks the handle as closed, and the file operations test it before they
 * touch the system. System call failures normally pass through the private Failed, which leaves
 * the errno in lastError_ for LastSystemError, while data and counts travel through the reference
 * arguments.
 */
#include "platform/posix_file_handle.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_error.h"
#include "platform/errno_mapping.h"

namespace lc {

int PosixFileHandle::Failed(FileOperation operation) {
  // Copied before anything else is called, since a later call may overwrite errno.
  const int error = errno;
  return lastError_.Failed(DosErrorFromErrno(error, operation), error);
}

PosixFileHandle::PosixFileHandle(int descriptor, bool emptyAtFirstWrite)
    : descriptor_(descriptor), emptyAtFirstWrite_(emptyAtFirstWrite) {}

PosixFileHandle::~PosixFileHandle() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

int PosixFileHandle::Read(std::uint8_t* buffer, std::size_t capacity, std::size_t& got) {
  got = 0;
  if (descriptor_ < 0) return lastError_.Failed(dos_error::kFileNotOpen);
  for (;;) {
    const ssize_t count = ::read(descriptor_, buffer, capacity);
    // A count of 0 is success too: at end of file the caller sees kNone with got at 0.
    if (count >= 0) {
      got = static_cast<std::size_t>(count);
      return dos_error::kNone;
    }
    if (errno != EINTR) return Failed(FileOperation::Read);
  }
}

int PosixFileHandle::ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity,
                            std::size_t& got) {
  got = 0;
  if (descriptor_ < 0) return lastError_.Failed(dos_error::kFileNotOpen);
  for (;;) {
    // pread leaves the file position alone, so a following Read continues where the last one
    // stopped.
    const ssize_t count = ::pread(descriptor_, buffer, capacity, static_cast<off_t>(offset));
    if (count >= 0) {
      got = static_cast<std::size_t>(count);
      return dos_error::kNone;
    }
    if (errno != EINTR) return Failed(FileOperation::Read);
  }
}

int PosixFileHandle::Write(const std::uint8_t* data, std::size_t size) {
  if (descriptor_ < 0) return lastError_.Failed(dos_error::kFileNotOpen);
  if (emptyAtFirstWrite_) {
    while (::ftruncate(descriptor_, 0) != 0) {
      if (errno != EINTR) return Failed(FileOperation::Write);
    }
    // Cleared only after the truncation succeeds, so a Write after a failed one tries it again. A
    // Write of size 0 also empties the file.
    emptyAtFirstWrite_ = false;
  }
  while (size > 0) {
    const ssize_t count = ::write(descriptor_, data, size);
    if (count < 0) {
      if (errno == EINTR) continue;
      return Failed(FileOperation::Write);
    }
    if (count == 0) return lastError_.Failed(dos_error::kDiskFull, ENOSPC);
    // write may store only part: of 10 bytes with 4 stored, data moves on by 4 and the loop runs
    // again for 6.
    data += count;
    size -= static_cast<std::size_t>(count);
  }
  return dos_error::kNone;
}

int PosixFileHandle::Size(std::uint64_t& bytes) {
  bytes = 0;
  if (descriptor_ < 0) return lastError_.Failed(dos_error::kFileNotOpen);
  struct stat status {};
  if (::fstat(descriptor_, &status) != 0) return Failed(FileOperation::Read);
  bytes = static_cast<std::uint64_t>(status.st_size);
  return dos_error::kNone;
}

int PosixFileHandle::Sync() {
  if (descriptor_ < 0) return lastError_.Failed(dos_error::kFileNotOpen);
  while (::fsync(descriptor_) != 0) {
    if (errno != EINTR) return Failed(FileOperation::Write);
  }
  return dos_error::kNone;
}

int PosixFileHandle::Close() {
  if (descriptor_ < 0) return lastError_.Failed(dos_error::kFileNotOpen);
  const int descriptor = descriptor_;
  // Cleared before the close, whatever its result, so that the destructor cannot close the same
  // number a second time.
  descriptor_ = -1;
  // On Linux the descriptor is gone even when close reports EINTR, so it is
  // never retried: that could close a descriptor opened meanwhile.
  if (::close(descriptor) != 0 && errno != EINTR) return Failed(FileOperation::Close);
  return dos_error::kNone;
}

}  // namespace lc
