#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/io_check.h"
#include "io/io_state.h"
#include "platform/forwarding_file_system.h"

namespace lc {

// A file system whose Create replaces a file whole instead of emptying it.
//
// Create(target) makes a new file beside the target (CreateBeside: the old
// file's mode, else that of a plain create) and leaves the target as it is;
// closing that file syncs it first. Commit(target) then renames it into the
// target's place in one step, so a reader finds either the old file or the
// whole new one, and a symbolic link at the target is replaced, not written
// through. A target that exists and is not a regular file is refused with 5,
// as Create refuses it. When no new file can be made in the directory (5)
// but the target is an existing file, that file is emptied and written in
// place as a plain Create does, and Commit has nothing to do for it.
//
// Every file made beside and not committed is removed when the object is
// destroyed (a failure or a stop unwinding the run), so the old files stay
// as they were. Reading and every other operation pass through. Must outlive
// the files created through it; `inner` must outlive it.
class ReplacingFileSystem final : public ForwardingFileSystem {
 public:
  explicit ReplacingFileSystem(FileSystem& inner);
  ~ReplacingFileSystem() override;
  ReplacingFileSystem(const ReplacingFileSystem&) = delete;
  ReplacingFileSystem& operator=(const ReplacingFileSystem&) = delete;

  // Puts the closed new file made for `target` (the path as passed to
  // Create) in its place: 0, or the rename's error number, the target then
  // left as it was.
  int Commit(std::string_view target);
  // The same, the failure recorded in `io` and concluded with `check`.
  void Commit(std::string_view target, IoState& io, const IoCheck& check);

  int Create(std::string_view path, std::unique_ptr<FileHandle>& file) override;
  // 0 after Create's own refusal of a target that is not a regular file.
  int LastSystemError() const override { return refusedItself_ ? 0 : Inner().LastSystemError(); }

 private:
  struct Replacement {
    std::string target;
    std::string temporaryPath;
  };
  void Discard(std::string_view target);

  std::vector<Replacement> pending_;
  bool refusedItself_ = false;  // the last Create refused without asking the system
};

}  // namespace lc
