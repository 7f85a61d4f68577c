#pragma once

#include <functional>
#include <string>

#include "platform/directory_listings.h"
#include "platform/file_operation.h"
#include "platform/file_system.h"
#include "platform/system_error.h"
#include "platform/temporary_files.h"

namespace lc {

// The file services on POSIX. A relative path is taken from
// `currentDirectory`, an absolute one ("\..." or "/...") from
// `rootDirectory` (the real root unless a test gives its own). "\" and "/"
// both separate components; a component that does not exist with its exact
// spelling is matched without regard to case (ASCII letters): all upper
// case, then all lower case, are tried first; only then is the directory
// listed, once per file system object, and the listing kept (the first
// match in byte order when several do). Files created through this object,
// and the names it renames files to, are added to the listings kept (a new
// file beside its target is not: no name is ever looked up in its
// spelling); other changes made while it lives are not
// seen by a listing. Creating a file whose name exists in another case
// replaces that file. errno is mapped to the DOS error numbers
// (errno_mapping.h): ENOENT is 2 when the directory part exists, else 3.
// A path naming anything but a regular file (links followed) is refused with
// 5 before it is opened, so a FIFO or a device is never opened (nor a FIFO
// waited on) and an existing directory is never truncated. An empty path is
// not found (2); as a directory it is the current one.
//
// CreateBeside names the new file "." + the target's name + "." + six random
// letters, in the target's directory, as the caller spelled that directory;
// it is created exclusively (never an existing file), with the target's mode
// (fchmod, so the umask does not cut it) and, running as root, its owner.
// While it exists its path is noted in `temporaryFiles` (when given), so
// that a signal that ends the run at once can remove it; a successful Rename
// or Remove drops the note.
//
// SetAside makes a hard link named as CreateBeside names its files (or,
// where the file system has no hard links, renames the file to that name)
// and notes it in `temporaryFiles` with the target it belongs to; a target
// with nothing there is noted as absent. ReleaseAsides ends the putting back
// there. OpenInPlace refuses a link in the last place (lstat, O_NOFOLLOW).
class PosixFileSystem final : public FileSystem {
 public:
  explicit PosixFileSystem(std::string currentDirectory = ".", std::string rootDirectory = "/",
                           TemporaryFiles* temporaryFiles = nullptr);

  bool IsExistingFile(std::string_view path) override;
  [[nodiscard]] int OpenRead(std::string_view path, std::unique_ptr<FileHandle>& file) override;
  [[nodiscard]] int OpenReadWrite(std::string_view path,
                                  std::unique_ptr<FileHandle>& file) override;
  [[nodiscard]] int Create(std::string_view path, std::unique_ptr<FileHandle>& file) override;
  [[nodiscard]] int OpenInPlace(std::string_view path, std::unique_ptr<FileHandle>& file) override;
  bool IsExistingDirectory(std::string_view path) override;
  // Resolve made absolute against the process's working directory, with
  // symbolic links and "." and ".." taken out as far as the path exists;
  // cut at a NUL byte. A link in the last place is kept, not followed (a
  // rename replaces it), unless the path ends with a separator.
  std::string CanonicalPath(std::string_view path) override;
  std::optional<FileIdentity> IdentityOf(std::string_view path) override;
  PathKind KindOf(std::string_view path) override;
  [[nodiscard]] int CreateBeside(std::string_view target, std::string& temporaryPath,
                                 std::unique_ptr<FileHandle>& file) override;
  [[nodiscard]] int Rename(std::string_view from, std::string_view to) override;
  [[nodiscard]] int Remove(std::string_view path) override;
  [[nodiscard]] int SetAside(std::string_view target, std::string& asidePath) override;
  void ReleaseAsides() override;
  bool IsNativeDrive(char letter) override;
  int LastSystemError() const override { return lastError_.Code(); }

  // The POSIX path that `path` resolves to (for tests and messages).
  std::string Resolve(std::string_view path) const;

 private:
  // With O_NOFOLLOW in `flags`, a link in the last place is refused with 5
  // and the file is emptied at its first write instead of by the open.
  [[nodiscard]] int Open(std::string_view path, int flags, std::unique_ptr<FileHandle>& file) const;
  // "." + the target's name + "." + six random letters, beside it.
  std::string NameBeside(const std::string& realTarget);
  // Tries names beside `realTarget` (NameBeside) until `make` makes one that
  // was not there: each is first noted with `note` (false: too many files
  // noted, 4) and forgotten again when `make` fails. `make` takes the full
  // path and gives 0 or an errno; EEXIST tries the next name, any other
  // errno ends the search as a failure of `operation`. 0 with `madePath` the
  // name in the caller's spelling of `target`'s directory, or the error
  // number.
  [[nodiscard]] int MakeBeside(std::string_view target, const std::string& realTarget,
                               const std::function<bool(const std::string&)>& note,
                               const std::function<int(const std::string&)>& make,
                               FileOperation operation, std::string& madePath);

  std::string currentDirectory_;
  std::string rootDirectory_;
  TemporaryFiles* temporaryFiles_;
  unsigned nameCounter_ = 0;
  // A cache: resolving a path reads and fills it.
  mutable DirectoryListings listings_;
  mutable SystemErrorNote lastError_;
};

}  // namespace lc
