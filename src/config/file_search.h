#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace lc {

// Looks for `name` first as it stands (the current directory), then in each
// entry of the ";"-separated `directoryList` in order, joining entry and name
// with "\" unless the entry already ends with ":", "\" or "/". An empty entry
// (a leading ";" or two in a row) means the root, "\" + name; a ";" at the
// very end adds nothing. A candidate is a hit when FileSystem::IsExistingFile
// says so: a directory is never a hit, and a candidate the file services
// reject is simply no hit. Returns the first hit as it was built (cut to 255
// characters like every string), or "" when there is none. Never fails.
std::string SearchFile(FileSystem& files, std::string_view name, std::string_view directoryList);

// The candidates SearchFile tries, in its order, each as it builds it.
std::vector<std::string> SearchCandidates(std::string_view name, std::string_view directoryList);

// The entries of a ";"-separated `directoryList` in order, as SearchFile
// reads them: an empty entry stays (the root), a ";" at the very end adds
// none, an empty list has none. Each a view into `directoryList`.
std::vector<std::string_view> DirectoryListEntries(std::string_view directoryList);

}  // namespace lc
