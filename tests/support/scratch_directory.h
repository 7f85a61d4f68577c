#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace lc::test {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes. Files are read and written as raw
// bytes.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  // `relative` may name subdirectories ("bbs/LOGS/SYSOP.LOG"); they are made.
  std::string PathOf(std::string_view relative) const;
  void WriteFile(std::string_view relative, std::string_view bytes) const;
  std::string ReadFile(std::string_view relative) const;
  bool Exists(std::string_view relative) const;
  void MakeDirectory(std::string_view relative) const;

 private:
  std::filesystem::path root_;
};

}  // namespace lc::test
