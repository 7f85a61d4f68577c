#include "config/file_search.h"

#include "io/string_limit.h"

namespace lc {

namespace {

bool EndsWithSeparator(std::string_view directory) {
  if (directory.empty()) return false;
  const char last = directory.back();
  return last == ':' || last == '\\' || last == '/';
}

std::string Candidate(std::string_view directory, std::string_view name) {
  std::string candidate(directory);
  if (!EndsWithSeparator(directory)) candidate += '\\';
  candidate += name;
  CutToStringLimit(candidate);
  return candidate;
}

}  // namespace

std::string SearchFile(FileSystem& files, std::string_view name, std::string_view directoryList) {
  std::string candidate(name.substr(0, kStringLimit));
  if (files.IsExistingFile(candidate)) return candidate;
  for (const std::string_view directory : DirectoryListEntries(directoryList)) {
    candidate = Candidate(directory, name);
    if (files.IsExistingFile(candidate)) return candidate;
  }
  return {};
}

std::vector<std::string_view> DirectoryListEntries(std::string_view directoryList) {
  std::vector<std::string_view> entries;
  while (!directoryList.empty()) {
    const std::size_t end = directoryList.find(';');
    entries.push_back(directoryList.substr(0, end));
    if (end == std::string_view::npos) break;
    directoryList.remove_prefix(end + 1);
  }
  return entries;
}

}  // namespace lc
