#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// Remembers the last path handed on with an unmapped drive that is not one
// of the system's own (IsNativeDrive), so that a run that then stops can say
// which drive wants mapping.
class DriveMappedFileSystem final : public FileSystem {
 public:
  DriveMappedFileSystem(FileSystem& inner, const DriveMap& drives);

  // The wrapped file services, for paths that are the system's own.
  FileSystem& Unmapped() { return inner_; }
  // The last path (as given) whose drive was neither mapped nor native, or "".
  const std::string& LastUnmappedPath() const { return lastUnmappedPath_; }

  bool IsExistingFile(std::string_view path) override;
  int OpenRead(std::string_view path, std::unique_ptr<FileHandle>& file) override;
  int OpenReadWrite(std::string_view path, std::unique_ptr<FileHandle>& file) override;
  int Create(std::string_view path, std::unique_ptr<FileHandle>& file) override;
  int OpenInPlace(std::string_view path, std::unique_ptr<FileHandle>& file) override;
  bool IsExistingDirectory(std::string_view path) override;
  std::string CanonicalPath(std::string_view path) override;
  std::optional<FileIdentity> IdentityOf(std::string_view path) override;
  PathKind KindOf(std::string_view path) override;
  // The temporary path comes back as the wrapped file services gave it, the
  // drive already resolved; Rename and Remove then pass it on as it stands,
  // never through the map again (on a system with drive letters it may begin
  // with the very letter that the map leads to itself).
  int CreateBeside(std::string_view target, std::string& temporaryPath,
                   std::unique_ptr<FileHandle>& file) override;
  int Rename(std::string_view from, std::string_view to) override;
  int Remove(std::string_view path) override;
  // The path of the file set aside, like a temporary path, is kept as given.
  int SetAside(std::string_view target, std::string& asidePath) override;
  void ReleaseAsides() override { inner_.ReleaseAsides(); }
  bool IsNativeDrive(char letter) override;
  int LastSystemError() const override { return inner_.LastSystemError(); }

 private:
  std::string Mapped(std::string_view path);
  // `path` as it stands when CreateBeside gave it back, else Mapped.
  std::string MappedUnlessBeside(std::string_view path);
  void ForgetBeside(std::string_view path);

  FileSystem& inner_;
  const DriveMap& drives_;
  std::string lastUnmappedPath_;
  // The temporary paths that CreateBeside and SetAside gave back and that
  // are still there.
  std::vector<std::string> besidePaths_;
};

}  // namespace lc
