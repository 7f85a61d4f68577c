#pragma once

#include <cstddef>
#include <string>

namespace lc {

// The system's strings hold at most 255 characters: a longer value, a text
// line read from a file among them, is cut to its first 255.
inline constexpr std::size_t kStringLimit = 255;

// Cuts `text` to its first kStringLimit characters.
inline void CutToStringLimit(std::string& text) {
  if (text.size() > kStringLimit) text.resize(kStringLimit);
}

}  // namespace lc
