#include "platform/temporary_files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

namespace lc {

namespace {

// unlink(2) on POSIX. On Windows the path's code page 437 bytes are
// converted on the stack for DeleteFileW (the console's control handler
// runs on a thread of its own, while the program may hold the file open:
// it is made shareable for deletion, and goes when its last handle closes).
void RemoveNoted(const char* path) {
#ifdef _WIN32
  constexpr UINT kCodePage437 = 437;
  wchar_t wide[TemporaryFiles::kMaxPath];
  if (::MultiByteToWideChar(kCodePage437, 0, path, -1, wide, TemporaryFiles::kMaxPath) > 0) {
    ::DeleteFileW(wide);
  }
#else
  ::unlink(path);
#endif
}

}  // namespace

static_assert(std::atomic<bool>::is_always_lock_free, "signal handlers need lock-free atomics");

bool TemporaryFiles::Register(std::string_view path) {
  if (path.size() >= kMaxPath) return false;
  for (Slot& slot : slots_) {
    if (slot.used.load()) continue;
    std::memcpy(slot.path, path.data(), path.size());
    slot.path[path.size()] = '\0';
    slot.used.store(true);
    return true;
  }
  return false;
}

void TemporaryFiles::Forget(std::string_view path) {
  for (Slot& slot : slots_) {
    if (slot.used.load() && std::string_view(slot.path) == path) {
      slot.used.store(false);
      return;
    }
  }
}

void TemporaryFiles::RemoveAll() {
  const int savedErrno = errno;
  for (Slot& slot : slots_) {
    if (slot.used.exchange(false)) RemoveNoted(slot.path);
  }
  errno = savedErrno;
}

}  // namespace lc
