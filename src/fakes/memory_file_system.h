#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace lc {

// Files held in memory, for tests and fuzzing: names are matched exactly and
// there are no directories. A missing file is not found (2). Reads return at
// most `readChunk` bytes at a time, so that a reader meets every buffer
// boundary that short reads can give. Files opened through it must not
// outlive it.
class MemoryFileSystem final : public FileSystem {
 public:
  explicit MemoryFileSystem(std::size_t readChunk = std::numeric_limits<std::size_t>::max());

  void Put(std::string name, std::string bytes);
  // The contents of the file, or nullptr when there is none.
  const std::string* Find(std::string_view name) const;

  bool IsExistingFile(std::string_view path) override;
  int OpenRead(std::string_view path, std::unique_ptr<FileHandle>& file) override;
  int OpenReadWrite(std::string_view path, std::unique_ptr<FileHandle>& file) override;
  int Create(std::string_view path, std::unique_ptr<FileHandle>& file) override;
  // There are no directories; a path is its own canonical form.
  bool IsExistingDirectory(std::string_view path) override;
  std::string CanonicalPath(std::string_view path) override;

 private:
  std::map<std::string, std::string, std::less<>> files_;
  std::size_t readChunk_;
};

}  // namespace lc
