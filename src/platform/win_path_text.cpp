/*
 * Converts paths between code page 437 and UTF-16; a failed conversion gives an empty string, just
 * as an empty path does.
 */
#include "platform/win_path_text.h"

#include <windows.h>

namespace lc {

namespace {

constexpr UINT kCodePage437 = 437;

}  // namespace

std::wstring WidePath(std::string_view path) {
  if (path.empty()) return {};
  const int length = static_cast<int>(path.size());
  // Each byte of this code page becomes one UTF-16 unit, so the lengths match.
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  const int made = ::MultiByteToWideChar(kCodePage437, 0, path.data(), length, wide.data(), length);
  wide.resize(made > 0 ? static_cast<std::size_t>(made) : 0);
  return wide;
}

std::string NarrowPath(std::wstring_view path) {
  if (path.empty()) return {};
  const int length = static_cast<int>(path.size());
  std::string narrow(static_cast<std::size_t>(length) * 2, '\0');
  // The length is passed explicitly, so no closing null is counted in the result.
  const int made = ::WideCharToMultiByte(kCodePage437, 0, path.data(), length, narrow.data(),
                                         static_cast<int>(narrow.size()), "?", nullptr);
  narrow.resize(made > 0 ? static_cast<std::size_t>(made) : 0);
  return narrow;
}

}  // namespace lc
