/*
 * Advances past however many bytes each WriteFile call took until none remain; a zero length
 * succeeds without a call.
 */
#include "platform/win_write_all.h"

#include <windows.h>

namespace lc {

bool WriteAllToHandle(void* handle, const char* bytes, std::size_t length) {
  while (length > 0) {
    DWORD written = 0;
    if (!::WriteFile(handle, bytes, static_cast<DWORD>(length), &written, nullptr) ||
        written == 0) {
      return false;
    }
    bytes += written;
    length -= written;
  }
  return true;
}

}  // namespace lc
