#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace lc {

// Looks for `name` first as it stands (the current directory), then in each
// entry of the ";"-separated `directoryList`, joining entry and name with "\"
// unless the entry already ends with ":", "\" or "/". An empty entry means
// the root; a ";" at the very end adds nothing. Returns the first candidate
// that names an existing file, as it was built, or "" when none does.
std::string SearchFile(FileSystem& files, std::string_view name, std::string_view directoryList);

}  // namespace lc
