#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lc {

// What a path names, symbolic links followed.
enum class PathKind : std::uint8_t { Missing, RegularFile, Other };

// Which file a path finally names: the device (volume) and the file's number
// on it (st_dev and st_ino; the volume serial number and the file index).
// Two paths name one file exactly when their identities are equal.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

// One open file of the operating system. Every operation returns 0 or an
// error number of dos_error.h; none throws.
class FileHandle {
 public:
  virtual ~FileHandle() = default;
  // Reads up to `capacity` bytes; `got` is 0 at the end of the file.
  [[nodiscard]] virtual int Read(std::uint8_t* buffer, std::size_t capacity, std::size_t& got) = 0;
  // One read of up to `capacity` bytes at `offset` that moves no position of
  // the file: Read goes on where it was. `got` is 0 at or past the end. Calls
  // may come from several threads at once, as long as the handle is not
  // closed meanwhile; the error numbers are Read's.
  [[nodiscard]] virtual int ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity,
                                   std::size_t& got) = 0;
  // Writes all `size` bytes or fails (a short write on a full disk is 101).
  [[nodiscard]] virtual int Write(const std::uint8_t* data, std::size_t size) = 0;
  [[nodiscard]] virtual int Size(std::uint64_t& bytes) = 0;
  // Makes the written bytes durable (fsync / FlushFileBuffers). 0 or an error number.
  [[nodiscard]] virtual int Sync() = 0;
  // Closes the file; further calls on the handle are not made.
  [[nodiscard]] virtual int Close() = 0;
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
  [[nodiscard]] virtual int OpenRead(std::string_view path, std::unique_ptr<FileHandle>& file) = 0;
  [[nodiscard]] virtual int OpenReadWrite(std::string_view path,
                                          std::unique_ptr<FileHandle>& file) = 0;
  // Creates the file or empties an existing one, open for writing.
  [[nodiscard]] virtual int Create(std::string_view path, std::unique_ptr<FileHandle>& file) = 0;
  // Opens an existing regular file for writing it in place, whose path has
  // no symbolic link as its last component (O_NOFOLLOW; a link there, or a
  // missing file, is refused with 5 or 2). Nothing is changed at the
  // opening: the handle's first write empties the file first, so that two
  // files can both be opened before either is emptied.
  [[nodiscard]] virtual int OpenInPlace(std::string_view path,
                                        std::unique_ptr<FileHandle>& file) = 0;
  // True when the path names an existing directory (links followed).
  virtual bool IsExistingDirectory(std::string_view path) = 0;
  virtual PathKind KindOf(std::string_view path) = 0;
  // The path as the operating system finds it: separators converted, names matched without regard
  // to case, made absolute; a last component that does not exist yet is kept as given. For telling
  // whether two paths name one file. Never fails (an unresolvable path comes back as given, made
  // absolute).
  virtual std::string CanonicalPath(std::string_view path) = 0;
  // The identity of the file the path finally names (links followed), or
  // nullopt when it names nothing.
  virtual std::optional<FileIdentity> IdentityOf(std::string_view path) = 0;
  // Creates a new, uniquely named file in the directory of `target` (that file itself is not
  // touched), open for writing, with the mode of an existing `target` (and its owner when running
  // as root), else the mode a plain create gives. `temporaryPath` receives its full path (never cut
  // to 79 characters). Fails with an error number of dos_error.h; then nothing was created.
  [[nodiscard]] virtual int CreateBeside(std::string_view target, std::string& temporaryPath,
                                         std::unique_ptr<FileHandle>& file) = 0;
  // Puts `from` in place of `to` in one step (rename / MoveFileExW with MOVEFILE_REPLACE_EXISTING);
  // a symbolic link at `to` is replaced, never followed.
  [[nodiscard]] virtual int Rename(std::string_view from, std::string_view to) = 0;
  [[nodiscard]] virtual int Remove(std::string_view path) = 0;
  // Keeps what is at `target` (a file, or a symbolic link itself, never
  // followed) under a new, unique name beside it, so that it can be put back
  // with Rename(asidePath, target): a hard link, or where the file system
  // has none, the file moved away (the target then missing until a file is
  // renamed onto it). `asidePath` is "" when nothing is at `target`. Until
  // ReleaseAsides, a run ended by a signal without unwinding puts every file
  // set aside back in its place and removes a file renamed onto a target
  // that had none, so that files replaced together are either all new or
  // all as they were. 0, or an error number with nothing changed.
  [[nodiscard]] virtual int SetAside(std::string_view target, std::string& asidePath) = 0;
  // The replacements are complete: from now on the files set aside are only
  // removed (by Remove, or by a run ended by a signal), never put back.
  virtual void ReleaseAsides() = 0;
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
