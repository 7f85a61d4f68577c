#pragma once

#include <cstdint>
#include <string>

namespace lc {

// What the BBS's configuration record tells: where its logs and text files
// are, and how many older daily logs it keeps.
struct BbsPaths {
  std::string logDirectory;
  std::string textDirectory;
  std::uint8_t olderLogCount = 0;
};

}  // namespace lc
