#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace lc {

// A chunk's bytes: the first `size` of `bytes`, which only grows, so that a
// chunk reused is not cleared again.
struct LogChunk {
  std::vector<char> bytes;
  std::size_t size = 0;

  std::string_view Text() const { return {bytes.data(), size}; }
  // Makes room for `size` bytes in all.
  void Reserve(std::size_t room) {
    if (bytes.size() < room) bytes.resize(room);
  }
};

}  // namespace lc
