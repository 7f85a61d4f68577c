#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_operation.h"
#include "platform/file_system.h"
#include "platform/system_error.h"
#include "platform/temporary_files.h"

namespace lc {

// The file services on Windows. "\" and "/" both separate components, and
// names are matched without regard to case by the file system itself. A
// path with a drive letter ("C:\BBS\") or a UNC path is used as it stands;
// another absolute one ("\..." or "/...") is taken from `rootDirectory`
// ("/": the current drive's root), a relative one from `currentDirectory`
// ("." : the process's current directory). Path bytes are code page 437.
// Win32 error codes are mapped to the DOS error numbers
// (win_error_mapping.h). Only disk files are files: a directory, a device
// (CON, NUL, COM1 ...) or a pipe is refused with 5, and is never truncated.
// Files are opened for reading with every sharing allowed, so that a log
// that the BBS holds open is read; a file held without sharing by another
// program gives 5. An empty path is not found (2).
class WinFileSystem final : public FileSystem {
 public:
  explicit WinFileSystem(std::string currentDirectory = ".", std::string rootDirectory = "/",
                         TemporaryFiles* temporaryFiles = nullptr);

  bool IsExistingFile(std::string_view path) override;
  [[nodiscard]] int OpenRead(std::string_view path, std::unique_ptr<FileHandle>& file) override;
  [[nodiscard]] int OpenReadWrite(std::string_view path,
                                  std::unique_ptr<FileHandle>& file) override;
  [[nodiscard]] int Create(std::string_view path, std::unique_ptr<FileHandle>& file) override;
  // A reparse point (a symbolic link) in the last place is refused with 5.
  [[nodiscard]] int OpenInPlace(std::string_view path, std::unique_ptr<FileHandle>& file) override;
  // Links followed; an empty path is the current directory.
  bool IsExistingDirectory(std::string_view path) override;

  // What the path names (links followed): a disk file, something else, or nothing.
  PathKind KindOf(std::string_view path) override;
  // The full path as the file system spells it (GetFinalPathNameByHandleW:
  // links followed, each name in its case on disk); a last component that
  // does not exist is kept as given. Never fails: a path that cannot be
  // resolved comes back made absolute.
  std::string CanonicalPath(std::string_view path) override;
  // The volume serial number and the file index (GetFileInformationByHandle).
  std::optional<FileIdentity> IdentityOf(std::string_view path) override;
  // A new file in the directory of `target`, open for writing, named "~",
  // the target's name, "." and eight hexadecimal digits, ".tmp" (unique:
  // CREATE_NEW never takes over a file that is there), with the attributes
  // of an existing `target` (read-only excepted). Nothing is created on a failure. While it exists
  // its full path is noted in `temporaryFiles` (when given), and it may be deleted while open, so
  // that an end of the run that does not unwind removes it; a successful Rename or Remove drops the
  // note.
  [[nodiscard]] int CreateBeside(std::string_view target, std::string& temporaryPath,
                                 std::unique_ptr<FileHandle>& file) override;
  // MoveFileExW with MOVEFILE_REPLACE_EXISTING: a link at `to` is replaced.
  [[nodiscard]] int Rename(std::string_view from, std::string_view to) override;
  [[nodiscard]] int Remove(std::string_view path) override;
  // A hard link (CreateHardLinkW) named as CreateBeside names its files, or
  // where the volume has none the file moved to that name (MoveFileExW);
  // noted in `temporaryFiles` with its target (a missing target as absent).
  [[nodiscard]] int SetAside(std::string_view target, std::string& asidePath) override;
  void ReleaseAsides() override;
  // GetLogicalDrives: the drives there are at the moment of asking.
  bool IsNativeDrive(char letter) override;
  int LastSystemError() const override { return lastError_.Code(); }

  // The Windows path that `path` resolves to (for tests and messages).
  std::string Resolve(std::string_view path) const;

 private:
  enum class Disposition { ReadOnly, ReadWrite, Create, InPlace };
  [[nodiscard]] int Open(std::string_view path, Disposition disposition,
                         std::unique_ptr<FileHandle>& file) const;
  // "~" + the name of `fullTarget` + "." + eight hexadecimal digits + ".tmp"
  // in its directory; a new name at each call.
  std::wstring NameBeside(const std::wstring& fullTarget);
  // Notes GetLastError() and gives back its error number for `operation`.
  [[nodiscard]] int Failed(FileOperation operation) const;
  // Notes `error` and gives back its error number for `operation`.
  [[nodiscard]] int FailedWith(unsigned long error, FileOperation operation) const;
  // Tries names beside `fullTarget` (NameBeside) until `make` makes one that
  // was not there: each is first noted with `note` (false: too many files
  // noted, 4) and forgotten again when `make` fails. `make` fails as a Win32
  // call does; a name that exists is tried again, any other error ends the
  // search. 0 with `madePath` set, or the error number.
  [[nodiscard]] int MakeBeside(const std::wstring& fullTarget,
                               const std::function<bool(const std::string&)>& note,
                               const std::function<bool(const std::wstring&)>& make,
                               std::string& madePath);

  std::string currentDirectory_;
  std::string rootDirectory_;
  TemporaryFiles* temporaryFiles_;
  std::uint32_t nameSeed_;
  mutable SystemErrorNote lastError_;
};

}  // namespace lc
