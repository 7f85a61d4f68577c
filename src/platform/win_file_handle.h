#pragma once

#include "platform/file_operation.h"
#include "platform/file_system.h"
#include "platform/system_error.h"

namespace lc {

// One open Win32 file handle, owned. Errors are mapped to the DOS error
// numbers (win_error_mapping.h). Read and Write go on at a position the
// handle keeps itself, and ReadAt reads at its own offset (ReadFile with an
// OVERLAPPED offset, which would move the system's file pointer), so that
// positional reads move no position that Read or Write uses. Write stores every byte or fails: a
// write that stores nothing is 101. Sync flushes the file's buffers to the disk. Calls after Close
// fail with 103. The destructor closes a handle still open and ignores the result. Made with
// `emptyAtFirstWrite`, the first Write empties the file (SetEndOfFile at its start) before it
// writes.
class WinFileHandle final : public FileHandle {
 public:
  // `handle` is a Win32 HANDLE of a disk file.
  explicit WinFileHandle(void* handle, bool emptyAtFirstWrite = false);
  ~WinFileHandle() override;
  WinFileHandle(const WinFileHandle&) = delete;
  WinFileHandle& operator=(const WinFileHandle&) = delete;

  [[nodiscard]] int Read(std::uint8_t* buffer, std::size_t capacity, std::size_t& got) override;
  [[nodiscard]] int ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity,
                           std::size_t& got) override;
  [[nodiscard]] int Write(const std::uint8_t* data, std::size_t size) override;
  [[nodiscard]] int Size(std::uint64_t& bytes) override;
  [[nodiscard]] int Sync() override;
  [[nodiscard]] int Close() override;
  int LastSystemError() const override { return lastError_.Code(); }

 private:
  // Notes GetLastError() and gives back its error number for `operation`.
  [[nodiscard]] int Failed(FileOperation operation);

  void* handle_;
  bool emptyAtFirstWrite_;
  std::uint64_t position_ = 0;  // where Read and Write go on
  SystemErrorNote lastError_;
};

}  // namespace lc
