#include "io/drive_mapped_file_system.h"

#include <optional>

namespace lc {

DriveMappedFileSystem::DriveMappedFileSystem(FileSystem& inner, const DriveMap& drives)
    : inner_(inner), drives_(drives) {}

std::string DriveMappedFileSystem::Mapped(std::string_view path) {
  if (std::optional<std::string> resolved = drives_.Resolve(path)) return *std::move(resolved);
  if (DriveMap::DriveOf(path)) lastUnmappedPath_ = std::string(path);
  return std::string(path);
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

bool DriveMappedFileSystem::IsExistingDirectory(std::string_view path) {
  return inner_.IsExistingDirectory(Mapped(path));
}

std::string DriveMappedFileSystem::CanonicalPath(std::string_view path) {
  return inner_.CanonicalPath(Mapped(path));
}

}  // namespace lc
