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

PathKind DriveMappedFileSystem::KindOf(std::string_view path) {
  return inner_.KindOf(Mapped(path));
}

int DriveMappedFileSystem::CreateBeside(std::string_view target, std::string& temporaryPath,
                                        std::unique_ptr<FileHandle>& file) {
  return inner_.CreateBeside(Mapped(target), temporaryPath, file);
}

int DriveMappedFileSystem::Rename(std::string_view from, std::string_view to) {
  return inner_.Rename(Mapped(from), Mapped(to));
}

int DriveMappedFileSystem::Remove(std::string_view path) {
  return inner_.Remove(Mapped(path));
}

}  // namespace lc
