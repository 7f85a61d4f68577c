/*
 * Translates DOS drive letters in the paths of file calls, then hands the calls to the wrapped
 * file services and returns their results. Paths go through Mapped, except those that CreateBeside
 * and SetAside gave out: these are already resolved, so besidePaths_ remembers them, and Rename
 * and Remove pass them on untouched. A successful rename or removal drops the entry again.
 */
#include "io/drive_mapped_file_system.h"

#include <algorithm>
#include <optional>

namespace lc {

DriveMappedFileSystem::DriveMappedFileSystem(FileSystem& inner, const DriveMap& drives)
    : inner_(inner), drives_(drives) {}

std::string DriveMappedFileSystem::Mapped(std::string_view path) {
  // The map is asked first, so a mapped letter wins even where the system has a drive of that
  // letter.
  if (std::optional<std::string> resolved = drives_.Resolve(path)) return *std::move(resolved);
  if (const std::optional<char> drive = DriveMap::DriveOf(path);
      drive && !inner_.IsNativeDrive(*drive)) {
    // A later path that resolves does not clear this, so it may stem from an earlier call than the
    // last.
    lastUnmappedPath_ = std::string(path);
  }
  return std::string(path);
}

std::string DriveMappedFileSystem::MappedUnlessBeside(std::string_view path) {
  // The match is exact: a remembered path spelled differently goes through the map.
  if (std::find(besidePaths_.begin(), besidePaths_.end(), path) != besidePaths_.end()) {
    return std::string(path);
  }
  return Mapped(path);
}

void DriveMappedFileSystem::ForgetBeside(std::string_view path) {
  const auto found = std::find(besidePaths_.begin(), besidePaths_.end(), path);
  // Rename and Remove come here after every success, so a path that was never remembered must
  // change nothing.
  if (found != besidePaths_.end()) besidePaths_.erase(found);
}

bool DriveMappedFileSystem::IsExistingFile(std::string_view path) {
  return inner_.IsExistingFile(Mapped(path));
}

int DriveMappedFileSystem::OpenRead(std::string_view path, std::unique_ptr<FileHandle>& file) {
  return inner_.OpenRead(Mapped(path), file);
}

int DriveMappedFileSystem::OpenReadWrite(std::string_view path, std::unique_ptr<FileHandle>& file) {
  return inner_.OpenReadWrite(Mapped(path), file);
}

int DriveMappedFileSystem::Create(std::string_view path, std::unique_ptr<FileHandle>& file) {
  return inner_.Create(Mapped(path), file);
}

int DriveMappedFileSystem::OpenInPlace(std::string_view path, std::unique_ptr<FileHandle>& file) {
  return inner_.OpenInPlace(Mapped(path), file);
}

bool DriveMappedFileSystem::IsExistingDirectory(std::string_view path) {
  return inner_.IsExistingDirectory(Mapped(path));
}

std::string DriveMappedFileSystem::CanonicalPath(std::string_view path) {
  return inner_.CanonicalPath(Mapped(path));
}

std::optional<FileIdentity> DriveMappedFileSystem::IdentityOf(std::string_view path) {
  return inner_.IdentityOf(Mapped(path));
}

PathKind DriveMappedFileSystem::KindOf(std::string_view path) {
  return inner_.KindOf(Mapped(path));
}

int DriveMappedFileSystem::CreateBeside(std::string_view target, std::string& temporaryPath,
                                        std::unique_ptr<FileHandle>& file) {
  const int error = inner_.CreateBeside(Mapped(target), temporaryPath, file);
  if (error == 0) besidePaths_.push_back(temporaryPath);
  return error;
}

int DriveMappedFileSystem::Rename(std::string_view from, std::string_view to) {
  // Only the source is looked up among the remembered paths; the destination is always translated.
  const int error = inner_.Rename(MappedUnlessBeside(from), Mapped(to));
  if (error == 0) ForgetBeside(from);
  return error;
}

int DriveMappedFileSystem::Remove(std::string_view path) {
  const int error = inner_.Remove(MappedUnlessBeside(path));
  // After a failure the entry stays, so a second attempt still bypasses the map.
  if (error == 0) ForgetBeside(path);
  return error;
}

int DriveMappedFileSystem::SetAside(std::string_view target, std::string& asidePath) {
  const int error = inner_.SetAside(Mapped(target), asidePath);
  // Success with an empty path leaves no file to remember.
  if (error == 0 && !asidePath.empty()) besidePaths_.push_back(asidePath);
  return error;
}

bool DriveMappedFileSystem::IsNativeDrive(char letter) {
  return inner_.IsNativeDrive(letter);
}

}  // namespace lc
