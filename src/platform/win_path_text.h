#pragma once

#include <string>
#include <string_view>

namespace lc {

// Paths are the system's strings, bytes of code page 437 as DOS wrote them;
// Windows takes and gives UTF-16. Bytes and characters that the other side
// lacks become '?'.
std::wstring WidePath(std::string_view path);
std::string NarrowPath(std::wstring_view path);

}  // namespace lc
