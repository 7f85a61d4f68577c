#pragma once

#include "platform/file_operation.h"
#include "platform/file_system.h"
#include "platform/system_error.h"

namespace lc {

// One open POSIX file descriptor, owned. Errors are mapped to the DOS error
// numbers; EINTR is retried. ReadAt is pread. Sync is fsync; a failure is mapped as a
// write's (101 on a full disk). Write stores every byte or fails: a write that
// stores nothing or fails with ENOSPC, EDQUOT or EFBIG is 101. Calls after
// Close fail with 103. The destructor closes a descriptor still open and
// ignores the result. Made with `emptyAtFirstWrite`, the first Write
// truncates the file to nothing before it writes (a file written in place).
class PosixFileHandle final : public FileHandle {
 public:
  explicit PosixFileHandle(int descriptor, bool emptyAtFirstWrite = false);
  ~PosixFileHandle() override;
  PosixFileHandle(const PosixFileHandle&) = delete;
  PosixFileHandle& operator=(const PosixFileHandle&) = delete;

  [[nodiscard]] int Read(std::uint8_t* buffer, std::size_t capacity, std::size_t& got) override;
  [[nodiscard]] int ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity,
                           std::size_t& got) override;
  [[nodiscard]] int Write(const std::uint8_t* data, std::size_t size) override;
  [[nodiscard]] int Size(std::uint64_t& bytes) override;
  [[nodiscard]] int Sync() override;
  [[nodiscard]] int Close() override;
  int LastSystemError() const override { return lastError_.Code(); }

 private:
  // Notes errno and gives back its error number for `operation`.
  [[nodiscard]] int Failed(FileOperation operation);

  int descriptor_;
  bool emptyAtFirstWrite_;
  SystemErrorNote lastError_;
};

}  // namespace lc
