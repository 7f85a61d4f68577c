#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace lc {

// Files held in memory, for tests and fuzzing: names are matched exactly and
// there are no directories. A missing file is not found (2). A name set by
// PutOther stands for something that is not a file (a device, say): opening,
// creating, renaming onto or removing it fails with 5. CanonicalPath gives the
// name as it stands; CreateBeside makes target + "." + a number, with no
// mode; SetAside copies the bytes to target + ".aside." + a number (nothing
// ends a run here without unwinding, so nothing is put back by itself);
// Rename moves the bytes, Remove drops them. Each file is its own identity.
// OpenInPlace opens an existing file, emptied at its first write. Reads (and
// reads at an offset, which may overlap while nothing writes) return at
// most `readChunk` bytes at a time, so that a reader meets every buffer
// boundary that short reads can give. Files opened through it must not
// outlive it.
class MemoryFileSystem final : public FileSystem {
 public:
  explicit MemoryFileSystem(std::size_t readChunk = std::numeric_limits<std::size_t>::max());

  void Put(std::string name, std::string bytes);
  void PutOther(std::string name);
  // The names of the files, in order.
  std::vector<std::string> Names() const;
  // The contents of the file, or nullptr when there is none.
  const std::string* Find(std::string_view name) const;

  bool IsExistingFile(std::string_view path) override;
  [[nodiscard]] int OpenRead(std::string_view path, std::unique_ptr<FileHandle>& file) override;
  [[nodiscard]] int OpenReadWrite(std::string_view path,
                                  std::unique_ptr<FileHandle>& file) override;
  [[nodiscard]] int Create(std::string_view path, std::unique_ptr<FileHandle>& file) override;
  [[nodiscard]] int OpenInPlace(std::string_view path, std::unique_ptr<FileHandle>& file) override;
  // There are no directories; a path is its own canonical form.
  bool IsExistingDirectory(std::string_view path) override;
  std::string CanonicalPath(std::string_view path) override;
  std::optional<FileIdentity> IdentityOf(std::string_view path) override;
  PathKind KindOf(std::string_view path) override;
  [[nodiscard]] int CreateBeside(std::string_view target, std::string& temporaryPath,
                                 std::unique_ptr<FileHandle>& file) override;
  [[nodiscard]] int Rename(std::string_view from, std::string_view to) override;
  [[nodiscard]] int Remove(std::string_view path) override;
  [[nodiscard]] int SetAside(std::string_view target, std::string& asidePath) override;
  void ReleaseAsides() override {}
  // True for the letters (upper case) in `nativeDrives`.
  bool IsNativeDrive(char letter) override;

  // The drive letters of the system it stands for: none, as on POSIX, unless
  // a test sets some.
  std::string nativeDrives;

 private:
  bool IsOther(std::string_view path) const;

  std::map<std::string, std::string, std::less<>> files_;
  std::set<std::string, std::less<>> others_;
  int temporaryCount_ = 0;
  std::size_t readChunk_;
};

}  // namespace lc
