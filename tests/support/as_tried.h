#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace lc::test {

// A file as the line on standard error names it: as the program built its
// path, and where the file services look for it on this system.
inline std::string AsTried(FileSystem& files, std::string_view named) {
  return std::string(named) + " (tried as " + files.CanonicalPath(named) + ")";
}

}  // namespace lc::test
