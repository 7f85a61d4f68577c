#include "platform/temporary_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lc {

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
    if (slot.used.exchange(false)) ::unlink(slot.path);
  }
  errno = savedErrno;
}

}  // namespace lc
