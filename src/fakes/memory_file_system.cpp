/*
 * Keeps each file as a string in a map and hands out handles that point straight at that string,
 * so what one handle writes is seen at once by other handles and by Find. Opening, creating and
 * removing check the names that are no files before anything else and return a DOS error code; the
 * handle is set only on success. CreateBeside and SetAside number their names from one shared
 * counter.
 */
#include "fakes/memory_file_system.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/ascii_case.h"
#include "platform/dos_error.h"

namespace lc {

namespace {

// Borrows the string of one map entry; bytes_ turns null at Close, after which each operation
// gives kFileNotOpen. The entry must not be erased while a handle still uses it.
class MemoryFileHandle final : public FileHandle {
 public:
  MemoryFileHandle(std::string& bytes, std::size_t readChunk, bool emptyAtFirstWrite = false)
      : bytes_(&bytes), readChunk_(readChunk), emptyAtFirstWrite_(emptyAtFirstWrite) {}

  [[nodiscard]] int Read(std::uint8_t* buffer, std::size_t capacity, std::size_t& got) override {
    got = 0;
    if (bytes_ == nullptr) return dos_error::kFileNotOpen;
    // The smallest of the three limits wins: with a large buffer, 10 bytes and a readChunk of 4
    // come as 4, 4 and 2. After that `got` is 0 with kNone, which is how the end of the file
    // shows.
    got = std::min({capacity, readChunk_, bytes_->size() - position_});
    std::memcpy(buffer, bytes_->data() + position_, got);
    position_ += got;
    return dos_error::kNone;
  }

  [[nodiscard]] int ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity,
                           std::size_t& got) override {
    got = 0;
    if (bytes_ == nullptr) return dos_error::kFileNotOpen;
    // Compared before the cast below, so a large offset cannot be cut down to one within the file.
    // position_ is left alone, so Read carries on where it was.
    if (offset >= bytes_->size()) return dos_error::kNone;
    const auto at = static_cast<std::size_t>(offset);
    got = std::min({capacity, readChunk_, bytes_->size() - at});
    std::memcpy(buffer, bytes_->data() + at, got);
    return dos_error::kNone;
  }

  [[nodiscard]] int Write(const std::uint8_t* data, std::size_t size) override {
    if (bytes_ == nullptr) return dos_error::kFileNotOpen;
    // The exchange clears the flag, so only the first write empties the file.
    if (std::exchange(emptyAtFirstWrite_, false)) bytes_->clear();
    // Overwrites what lies under the new bytes and appends the rest: 4 bytes written at position 3
    // of a 5-byte file replace 2 and leave 7.
    bytes_->replace(position_, std::min(size, bytes_->size() - position_),
                    reinterpret_cast<const char*>(data), size);
    position_ += size;
    return dos_error::kNone;
  }

  [[nodiscard]] int Size(std::uint64_t& bytes) override {
    bytes = bytes_ != nullptr ? bytes_->size() : 0;
    return bytes_ != nullptr ? dos_error::kNone : dos_error::kFileNotOpen;
  }

  [[nodiscard]] int Sync() override {
    return bytes_ != nullptr ? dos_error::kNone : dos_error::kFileNotOpen;
  }

  [[nodiscard]] int Close() override {
    if (bytes_ == nullptr) return dos_error::kFileNotOpen;
    bytes_ = nullptr;
    return dos_error::kNone;
  }

 private:
  std::string* bytes_;
  std::size_t readChunk_;
  std::size_t position_ = 0;
  bool emptyAtFirstWrite_;
};

}  // namespace

// A chunk of 0 would make every read look like the end of the file, so it becomes 1.
MemoryFileSystem::MemoryFileSystem(std::size_t readChunk)
    : readChunk_(std::max<std::size_t>(readChunk, 1)) {}

void MemoryFileSystem::Put(std::string name, std::string bytes) {
  files_[std::move(name)] = std::move(bytes);
}

void MemoryFileSystem::PutOther(std::string name) {
  // Erased first, so that the name is not a file as well, and while `name` still holds its text.
  files_.erase(name);
  others_.insert(std::move(name));
}

std::vector<std::string> MemoryFileSystem::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files_) names.push_back(name);
  return names;
}

bool MemoryFileSystem::IsOther(std::string_view path) const {
  return others_.find(path) != others_.end();
}

const std::string* MemoryFileSystem::Find(std::string_view name) const {
  const auto found = files_.find(name);
  return found != files_.end() ? &found->second : nullptr;
}

bool MemoryFileSystem::IsExistingFile(std::string_view path) {
  return Find(path) != nullptr;
}

bool MemoryFileSystem::IsExistingDirectory(std::string_view) {
  return false;
}

std::string MemoryFileSystem::CanonicalPath(std::string_view path) {
  return std::string(path);
}

int MemoryFileSystem::OpenRead(std::string_view path, std::unique_ptr<FileHandle>& file) {
  if (IsOther(path)) return dos_error::kAccessDenied;
  const auto found = files_.find(path);
  if (found == files_.end()) return dos_error::kFileNotFound;
  file = std::make_unique<MemoryFileHandle>(found->second, readChunk_);
  return dos_error::kNone;
}

int MemoryFileSystem::OpenReadWrite(std::string_view path, std::unique_ptr<FileHandle>& file) {
  // The handle reads and writes either way, so one opening serves both.
  return OpenRead(path, file);
}

int MemoryFileSystem::Create(std::string_view path, std::unique_ptr<FileHandle>& file) {
  if (IsOther(path)) return dos_error::kAccessDenied;
  std::string& bytes = files_[std::string(path)];
  bytes.clear();
  file = std::make_unique<MemoryFileHandle>(bytes, readChunk_);
  return dos_error::kNone;
}

int MemoryFileSystem::OpenInPlace(std::string_view path, std::unique_ptr<FileHandle>& file) {
  if (IsOther(path)) return dos_error::kAccessDenied;
  const auto found = files_.find(path);
  if (found == files_.end()) return dos_error::kFileNotFound;
  file = std::make_unique<MemoryFileHandle>(found->second, readChunk_, true);
  return dos_error::kNone;
}

std::optional<FileIdentity> MemoryFileSystem::IdentityOf(std::string_view path) {
  const auto found = files_.find(path);
  if (found == files_.end()) return std::nullopt;
  // A file's bytes stay where they are for as long as it keeps its name.
  return FileIdentity{0, reinterpret_cast<std::uintptr_t>(&found->second)};
}

int MemoryFileSystem::SetAside(std::string_view target, std::string& asidePath) {
  asidePath.clear();
  if (IsOther(target)) return dos_error::kAccessDenied;
  const std::string* bytes = Find(target);
  // No file to copy counts as success, told apart by the empty asidePath.
  if (bytes == nullptr) return dos_error::kNone;
  do {
    asidePath = std::string(target) + ".aside." + std::to_string(++temporaryCount_);
  } while (Find(asidePath) != nullptr || IsOther(asidePath));
  // Adding an entry to a std::map moves no other, so `bytes` still points at the target's
  // contents.
  files_[asidePath] = *bytes;
  return dos_error::kNone;
}

PathKind MemoryFileSystem::KindOf(std::string_view path) {
  if (IsOther(path)) return PathKind::Other;
  return Find(path) != nullptr ? PathKind::RegularFile : PathKind::Missing;
}

int MemoryFileSystem::CreateBeside(std::string_view target, std::string& temporaryPath,
                                   std::unique_ptr<FileHandle>& file) {
  if (IsOther(target)) return dos_error::kAccessDenied;
  // The count runs on across both functions: after "A.aside.1" from SetAside, the next name here
  // is "A.2".
  do {
    temporaryPath = std::string(target) + "." + std::to_string(++temporaryCount_);
  } while (Find(temporaryPath) != nullptr || IsOther(temporaryPath));
  return Create(temporaryPath, file);
}

int MemoryFileSystem::Rename(std::string_view from, std::string_view to) {
  if (IsOther(from) || IsOther(to)) return dos_error::kAccessDenied;
  const auto found = files_.find(from);
  if (found == files_.end()) return dos_error::kFileNotFound;
  // Leaves the entry in place, so open handles and the identity survive a rename to the same name.
  if (from == to) return dos_error::kNone;
  std::string bytes = std::move(found->second);
  files_.erase(found);
  files_[std::string(to)] = std::move(bytes);
  return dos_error::kNone;
}

int MemoryFileSystem::Remove(std::string_view path) {
  if (IsOther(path)) return dos_error::kAccessDenied;
  const auto found = files_.find(path);
  if (found == files_.end()) return dos_error::kFileNotFound;
  files_.erase(found);
  return dos_error::kNone;
}

bool MemoryFileSystem::IsNativeDrive(char letter) {
  return nativeDrives.find(AsciiUpper(letter)) != std::string::npos;
}

}  // namespace lc
