#pragma once

#include <cstddef>

namespace lc {

// The system's strings hold at most 255 characters: a longer value, a text
// line read from a file among them, is cut to its first 255. The scan's
// kernels see it too, so this header includes no standard template.
inline constexpr std::size_t kStringLimit = 255;

}  // namespace lc
