#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "io/drive_map.h"
#include "platform/file_system.h"

namespace lc {

// The file services as the program's phases see them: a path that begins
// with a drive letter and a colon is resolved through the drive map before
// the wrapped file services get it; every other path, and one whose drive is
// not mapped, is handed on as it stands (so a system with drive letters of
// its own finds an unmapped drive itself). The callers cut their paths to 79
// characters first, so the cut applies to the path as the BBS gives it.
//
// Remembers the last path handed on with an unmapped drive, so that a run
// that then stops can say which drive wants mapping.
class DriveMappedFileSystem final : public FileSystem {
 public:
  DriveMappedFileSystem(FileSystem& inner, const DriveMap& drives);

  // The wrapped file services, for paths that are the system's own.
  FileSystem& Unmapped() { return inner_; }
  // The last path (as given) whose drive was not mapped, or "".
  const std::string& LastUnmappedPath() const { return lastUnmappedPath_; }

  bool IsExistingFile(std::string_view path) override;
  int OpenRead(std::string_view path, std::unique_ptr<FileHandle>& file) override;
  int OpenReadWrite(std::string_view path, std::unique_ptr<FileHandle>& file) override;
  int Create(std::string_view path, std::unique_ptr<FileHandle>& file) override;
  bool IsExistingDirectory(std::string_view path) override;
  std::string CanonicalPath(std::string_view path) override;

 private:
  std::string Mapped(std::string_view path);

  FileSystem& inner_;
  const DriveMap& drives_;
  std::string lastUnmappedPath_;
};

}  // namespace lc
