#pragma once

#include <string>

#include "io/string_limit.h"

namespace lc {

// Cuts `text` to its first kStringLimit characters.
inline void CutToStringLimit(std::string& text) {
  if (text.size() > kStringLimit) text.resize(kStringLimit);
}

}  // namespace lc
