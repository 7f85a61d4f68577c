#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forwarding_file_system.h"

namespace lc::test {

// A FileSystem that passes everything to another one and notes each
// operation on a file, in order: "open PATH", "create PATH", "read PATH N at
// O" (N the bytes asked for at offset O, a plain read's where the one before
// ended; "read PATH failed E at O" for a failure), "write PATH",
// "sync PATH", "close PATH", "create beside PATH", "rename FROM TO" and
// "remove PATH". For telling that two runs use the files the same way.
// Operations from several threads at once are noted one after the other, in
// the order in which they come.
class RecordingFileSystem final : public ForwardingFileSystem {
 public:
  explicit RecordingFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}

  // The operations noted, read while none is under way.
  const std::vector<std::string>& Operations() const { return operations_; }
  void Note(std::string operation);

  [[nodiscard]] int CreateBeside(std::string_view target, std::string& temporaryPath,
                                 std::unique_ptr<FileHandle>& file) override;
  [[nodiscard]] int Rename(std::string_view from, std::string_view to) override;
  [[nodiscard]] int Remove(std::string_view path) override;
  [[nodiscard]] int OpenRead(std::string_view path, std::unique_ptr<FileHandle>& file) override;
  [[nodiscard]] int OpenReadWrite(std::string_view path,
                                  std::unique_ptr<FileHandle>& file) override;
  [[nodiscard]] int Create(std::string_view path, std::unique_ptr<FileHandle>& file) override;

 private:
  [[nodiscard]] int Wrap(std::string_view what, std::string_view path, int error,
                         std::unique_ptr<FileHandle>& file);

  std::mutex mutex_;
  std::vector<std::string> operations_;  // under mutex_
};

}  // namespace lc::test
