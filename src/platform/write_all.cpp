/*
 * Loops over write(2), moving past the bytes each call took; a length of 0 returns 0 without a
 * call, whatever the descriptor.
 */
#include "platform/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace lc {

int WriteAllToDescriptor(int descriptor, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(descriptor, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return EIO;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return 0;
}

}  // namespace lc
