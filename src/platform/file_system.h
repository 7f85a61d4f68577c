#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lc {

// What a path names, symbolic links followed.
enum class PathKind : std::uint8_t { Missing, RegularFile, Other };

// One open file of the operating system. Every operation returns 0 or an
// error number of dos_error.h; none throws.
class FileHandle {
 public:
  virtual ~FileHandle() = default;
  // Reads up to `capacity` bytes; `got` is 0 at the end of the file.
  virtual int Read(std::uint8_t* buffer, std::size_t capacity, std::size_t& got) = 0;
  // Writes all `size` bytes or fails (a short write on a full disk is 101).
  virtual int Write(const std::uint8_t* data, std::size_t size) = 0;
  virtual int Size(std::uint64_t& bytes) = 0;
  // Makes the written bytes durable (fsync / FlushFileBuffers). 0 or an error number.
  virtual int Sync() = 0;
  // Closes the file; further calls on the handle are not made.
  virtual int Close() = 0;
  // The system's code for the last of these operations that failed
  // (system_error.h); 0 when none did or the refusal was the program's own.
  virtual int LastSystemError() const { return 0; }
};

// The file services. Paths are the system's strings: both "\" and "/" are
// separators, and a component that does not exist with its exact spelling is
// matched without regard to case. Only regular files are files: directories,
// devices, FIFOs and sockets are refused with 5. Paths are used as given; the
// callers cut them to 79 characters.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // True when the path names an existing regular file (links followed).
  virtual bool IsExistingFile(std::string_view path) = 0;
  virtual int OpenRead(std::string_view path, std::unique_ptr<FileHandle>& file) = 0;
  virtual int OpenReadWrite(std::string_view path, std::unique_ptr<FileHandle>& file) = 0;
  // Creates the file or empties an existing one, open for writing.
  virtual int Create(std::string_view path, std::unique_ptr<FileHandle>& file) = 0;
  // True when the path names an existing directory (links followed).
  virtual bool IsExistingDirectory(std::string_view path) = 0;
  virtual PathKind KindOf(std::string_view path) = 0;
  // The path as the operating system finds it: separators converted, names matched without regard
  // to case, made absolute; a last component that does not exist yet is kept as given. For telling
  // whether two paths name one file. Never fails (an unresolvable path comes back as given, made
  // absolute).
  virtual std::string CanonicalPath(std::string_view path) = 0;
  // Creates a new, uniquely named file in the directory of `target` (that file itself is not
  // touched), open for writing, with the mode of an existing `target` (and its owner when running
  // as root), else the mode a plain create gives. `temporaryPath` receives its full path (never cut
  // to 79 characters). Fails with an error number of dos_error.h; then nothing was created.
  virtual int CreateBeside(std::string_view target, std::string& temporaryPath,
                           std::unique_ptr<FileHandle>& file) = 0;
  // Puts `from` in place of `to` in one step (rename / MoveFileExW with MOVEFILE_REPLACE_EXISTING);
  // a symbolic link at `to` is replaced, never followed.
  virtual int Rename(std::string_view from, std::string_view to) = 0;
  virtual int Remove(std::string_view path) = 0;
  // True when `letter` (either case) names a drive of the system itself, so
  // that a path on it is found without a drive map (Windows: a drive that is
  // there now). POSIX has no drives: always false.
  virtual bool IsNativeDrive(char letter) = 0;
  // The system's code for the last operation that failed with an error
  // number (open, create, CreateBeside, rename, remove; system_error.h); 0
  // when none did or the refusal was the program's own. A failure on an open
  // file is the file's own (FileHandle::LastSystemError).
  virtual int LastSystemError() const { return 0; }
};

}  // namespace lc
