/*
 * Reads and writes one owned Win32 handle at explicit 64-bit offsets, so the place to go on from
 * is held in the object. Read goes through ReadAt and Write loops over WriteFile, both working
 * from the same position. A failure is noted with its Win32 code where there is one, while the
 * caller gets the DOS number. Close clears the handle, which is what the other operations test
 * before they touch the system.
 */
#include "platform/win_file_handle.h"

#include <windows.h>

#include <algorithm>

#include "platform/dos_error.h"
#include "platform/win_error_mapping.h"

namespace lc {

namespace {

// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t kLargestTransfer = 1u << 30;

// Every transfer names its offset, so that the handle's own file pointer,
// which ReadFile moves even at an offset, is never relied on.
OVERLAPPED At(std::uint64_t offset) {
  // An offset of 0x100000005 becomes Offset 5 and OffsetHigh 1.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

}  // namespace

// Must come straight after the call that failed, since another Win32 call may overwrite the
// thread's last error.
int WinFileHandle::Failed(FileOperation operation) {
  const DWORD error = ::GetLastError();
  return lastError_.Failed(DosErrorFromWin32(error, operation), static_cast<int>(error));
}

WinFileHandle::WinFileHandle(void* handle, bool emptyAtFirstWrite)
    : handle_(handle), emptyAtFirstWrite_(emptyAtFirstWrite) {}

WinFileHandle::~WinFileHandle() {
  if (handle_ != nullptr) ::CloseHandle(handle_);
}

int WinFileHandle::Read(std::uint8_t* buffer, std::size_t capacity, std::size_t& got) {
  const int error = ReadAt(position_, buffer, capacity, got);
  // ReadAt sets `got` to 0 before anything can fail, so an error or the end of the file leaves the
  // position where it was.
  position_ += got;
  return error;
}

int WinFileHandle::ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity,
                          std::size_t& got) {
  got = 0;
  if (handle_ == nullptr) return lastError_.Failed(dos_error::kFileNotOpen);
  DWORD count = 0;
  // A capacity above 1 GiB gives a short read, so callers must go by `got`.
  const auto want = static_cast<DWORD>(std::min(capacity, kLargestTransfer));
  OVERLAPPED at = At(offset);
  if (!::ReadFile(handle_, buffer, want, &count, &at)) {
    const DWORD error = ::GetLastError();
    // With an explicit offset, ReadFile reports the end of the file as an error; here it is a
    // success with `got` 0.
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return dos_error::kNone;
    return lastError_.Failed(DosErrorFromWin32(error, FileOperation::Read),
                             static_cast<int>(error));
  }
  got = count;
  return dos_error::kNone;
}

int WinFileHandle::Write(const std::uint8_t* data, std::size_t size) {
  if (handle_ == nullptr) return lastError_.Failed(dos_error::kFileNotOpen);
  if (emptyAtFirstWrite_) {
    // SetEndOfFile cuts at the system's file pointer, which the offset transfers do not keep at a
    // known place.
    if (::SetFilePointer(handle_, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
        !::SetEndOfFile(handle_)) {
      return Failed(FileOperation::Write);
    }
    // Cleared only after the cut succeeded, so a failed one is tried again by the next Write.
    emptyAtFirstWrite_ = false;
    position_ = 0;
  }
  while (size > 0) {
    DWORD count = 0;
    const auto want = static_cast<DWORD>(std::min(size, kLargestTransfer));
    OVERLAPPED at = At(position_);
    if (!::WriteFile(handle_, data, want, &count, &at)) {
      return Failed(FileOperation::Write);
    }
    // A write that succeeds but stores nothing would otherwise keep this loop running for ever.
    if (count == 0) return lastError_.Failed(dos_error::kDiskFull, ERROR_DISK_FULL);
    position_ += count;
    data += count;
    size -= count;
  }
  return dos_error::kNone;
}

int WinFileHandle::Size(std::uint64_t& bytes) {
  bytes = 0;
  if (handle_ == nullptr) return lastError_.Failed(dos_error::kFileNotOpen);
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(handle_, &size)) {
    return Failed(FileOperation::Read);
  }
  bytes = static_cast<std::uint64_t>(size.QuadPart);
  return dos_error::kNone;
}

int WinFileHandle::Close() {
  if (handle_ == nullptr) return lastError_.Failed(dos_error::kFileNotOpen);
  void* const handle = handle_;
  // Forgotten before the close, so that a failed close is not repeated by the destructor.
  handle_ = nullptr;
  if (!::CloseHandle(handle)) return Failed(FileOperation::Close);
  return dos_error::kNone;
}

int WinFileHandle::Sync() {
  if (handle_ == nullptr) return lastError_.Failed(dos_error::kFileNotOpen);
  if (!::FlushFileBuffers(handle_)) {
    return Failed(FileOperation::Write);
  }
  return dos_error::kNone;
}

}  // namespace lc
