#pragma once

#include <string>

namespace lc {

// The program's two settings, the lines of LCUT.CFG. Neither is validated,
// trimmed or changed in case. After LoadBbsPaths, bulletinName holds the
// bulletin base path (the text directory in front of the typed name).
struct ProgramSettings {
  std::string bbsDirectory;
  std::string bulletinName;
};

}  // namespace lc
