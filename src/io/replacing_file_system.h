#pragma once

#include <cstddef>
#include <initializer_list>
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
// as Create refuses it.
//
// Only when the directory refuses new files for want of permission (the
// system's own code of the failed CreateBeside, IsPermissionRefusal) and the
// target is an existing file is that file written in place instead
// (OpenInPlace: no link in its last place; emptied at its first write, so a
// caller that opens two files before writing either leaves both as they
// were when the second cannot be opened); Commit has nothing to do for it.
// Any other failure (a full disk, no inodes, a write-protected disk) is
// returned and the old file stays.
//
// CommitTogether puts several new files in place as one unit: each old one
// is first set aside (FileSystem::SetAside), then the new ones are renamed
// in; when a step fails, those already renamed get their old files back, and
// a run ended by a signal meanwhile puts them back as well. So the targets
// are either all new or all as they were.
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

  // Which step of a CommitTogether failed: the index of its target in the
  // list given, and the system's code of the failure (system_error.h).
  struct CommitFailure {
    std::size_t index = 0;
    int systemCode = 0;
  };
  // Puts the closed new files of `targets` in place as one unit (a target
  // with no new file, written in place, is left out): 0, or the error number
  // of the first step that failed, described in `failure`, every target then
  // as it was.
  int CommitTogether(const std::vector<std::string_view>& targets, CommitFailure& failure);
  // One target of a CommitTogether and the check its failure is concluded with.
  struct CommitStep {
    std::string_view target;
    IoCheck check;
  };
  // The same, a failure recorded in `io` (as a "replace" of its target) and
  // concluded with its step's check.
  void CommitTogether(std::initializer_list<CommitStep> steps, IoState& io);

  int Create(std::string_view path, std::unique_ptr<FileHandle>& file) override;
  // 0 after Create's own refusal of a target that is not a regular file.
  int LastSystemError() const override { return refusedItself_ ? 0 : Inner().LastSystemError(); }

 private:
  struct Replacement {
    std::string target;
    std::string temporaryPath;
  };
  void Discard(std::string_view target);
  std::vector<Replacement>::iterator Pending(std::string_view target);
  struct Swap {
    std::string target;
    std::string temporaryPath;
    std::string asidePath;  // "" when the target had no old file
    std::size_t index;      // in the list the caller gave
  };
  // Gives each old file of `swaps` back its place: those up to `renamed`
  // had the new file renamed onto them; the rest were only set aside.
  void PutBack(const std::vector<Swap>& swaps, std::size_t setAside, std::size_t renamed);
  void RemoveAsides(const std::vector<Swap>& swaps, std::size_t setAside);

  std::vector<Replacement> pending_;
  bool refusedItself_ = false;  // the last Create refused without asking the system
};

}  // namespace lc
