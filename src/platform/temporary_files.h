#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lc {

// The files that exist while files are being replaced, so that a run ended
// by a signal whose handler exits at once leaves the old files as they
// were. Three kinds of note:
//  - a temporary file (Register before it is created; Forget once it is
//    renamed into place or removed), which RemoveAll unlinks;
//  - an old file set aside under a temporary name (RegisterAside), and a
//    target that had no old file (RegisterAbsent): while any is noted and
//    ReleaseAsides has not been called, RemoveAll first puts each file set
//    aside back in its place (rename) and unlinks each target that had none,
//    so that files replaced together are all new or all as they were;
//    afterwards a file set aside is a temporary file like any other.
// RemoveAll is async-signal-safe: a handler may call it at any moment, also
// while a note is added or dropped (a slot is published only when its paths
// are whole). On Windows the ends that do not unwind are the console's
// close, logoff and shutdown events and a crash; there RemoveAll renames
// with MoveFileExW and deletes with DeleteFileW. Owned by the platform's
// signal state (on Windows, its console state); no globals.
class TemporaryFiles {
 public:
  static constexpr std::size_t kSlots = 8;
  static constexpr std::size_t kMaxPath = 4096;

  // False (nothing noted) when every slot is taken or a path is too long.
  bool Register(std::string_view path);
  bool RegisterAside(std::string_view asidePath, std::string_view target);
  bool RegisterAbsent(std::string_view target);
  // Drops the note of `path` (a temporary file, a file set aside, or a
  // target noted absent).
  void Forget(std::string_view path);
  // The notes of absent targets are dropped; files set aside stay noted as
  // temporary files.
  void ReleaseAsides();
  void RemoveAll();

 private:
  enum class Kind : std::uint8_t { Temporary, Aside, Absent };
  struct Slot {
    std::atomic<bool> used{false};
    Kind kind = Kind::Temporary;
    char path[kMaxPath] = {};
    char restoreTo[kMaxPath] = {};
  };
  bool Note(Kind kind, std::string_view path, std::string_view restoreTo);

  Slot slots_[kSlots];
  // True from the first RegisterAside or RegisterAbsent to ReleaseAsides.
  std::atomic<bool> puttingBack_{false};
};

}  // namespace lc
