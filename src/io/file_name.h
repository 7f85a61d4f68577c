#pragma once

#include <cstddef>
#include <string_view>

namespace lc {

// The name of a file that is opened or created is cut to its first 79
// characters, whatever the caller built.
inline constexpr std::size_t kMaxFileNameLength = 79;

inline std::string_view CutFileName(std::string_view path) {
  return path.substr(0, kMaxFileNameLength);
}

}  // namespace lc
