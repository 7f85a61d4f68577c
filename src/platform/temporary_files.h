#pragma once

#include <atomic>
#include <cstddef>
#include <string_view>

namespace lc {

// The temporary files that exist while a file is being replaced, so that a
// run ended by a signal whose handler exits at once still removes them.
// Register notes a path before its file is created; Forget drops it once the
// file is renamed into place or removed. RemoveAll unlinks every noted path
// and is async-signal-safe: a handler may call it at any moment, also while
// Register or Forget runs (a slot is published only when its path is whole).
// On Windows the ends that do not unwind are the console's close, logoff and
// shutdown events and a crash; there RemoveAll deletes with DeleteFileW.
// Owned by the platform's signal state (on Windows, its console state); no
// globals.
class TemporaryFiles {
 public:
  static constexpr std::size_t kSlots = 8;
  static constexpr std::size_t kMaxPath = 4096;

  // False (nothing noted) when every slot is taken or the path is too long.
  bool Register(std::string_view path);
  void Forget(std::string_view path);
  void RemoveAll();

 private:
  struct Slot {
    std::atomic<bool> used{false};
    char path[kMaxPath] = {};
  };
  Slot slots_[kSlots];
};

}  // namespace lc
