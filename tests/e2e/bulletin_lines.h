#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lc::test {

// The lines of a bulletin or tally file, split at CR LF; `complete` tells whether the
// last line had its line end.
inline std::vector<std::string> SplitLines(std::string_view bytes, bool* complete = nullptr) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find("\r\n");
    if (end == std::string_view::npos) {
      lines.emplace_back(bytes);
      if (complete != nullptr) *complete = false;
      return lines;
    }
    lines.emplace_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 2);
  }
  if (complete != nullptr) *complete = true;
  return lines;
}

}  // namespace lc::test
