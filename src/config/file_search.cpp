/*
 * Finds a file by building the full list of candidate paths first and then testing them in order,
 * so that callers can also report the places tried.
 */
#include "config/file_search.h"

#include <utility>

namespace lc {

namespace {

constexpr std::size_t kStringLimit = 255;

bool EndsWithSeparator(std::string_view directory) {
  if (directory.empty()) return false;
  const char last = directory.back();
  return last == ':' || last == '\\' || last == '/';
}

std::string Candidate(std::string_view directory, std::string_view name) {
  std::string candidate(directory);
  // "C:\LOGS" gets a backslash, while "C:" does not and so means the current directory of that
  // drive.
  if (!EndsWithSeparator(directory)) candidate += '\\';
  candidate += name;
  if (candidate.size() > kStringLimit) candidate.resize(kStringLimit);
  return candidate;
}

}  // namespace

std::string SearchFile(FileSystem& files, std::string_view name, std::string_view directoryList) {
  for (std::string& candidate : SearchCandidates(name, directoryList)) {
    // The list belongs to this loop alone, so the hit can be moved out of it.
    if (files.IsExistingFile(candidate)) return std::move(candidate);
  }
  return {};
}

std::vector<std::string> SearchCandidates(std::string_view name, std::string_view directoryList) {
  std::vector<std::string> candidates{std::string(name.substr(0, kStringLimit))};
  for (const std::string_view directory : DirectoryListEntries(directoryList)) {
    candidates.push_back(Candidate(directory, name));
  }
  return candidates;
}

std::vector<std::string_view> DirectoryListEntries(std::string_view directoryList) {
  std::vector<std::string_view> entries;
  while (!directoryList.empty()) {
    // "A;;B;" yields "A", "" and "B"; after the last ";" nothing is left and the loop ends.
    // Without a ";" the substr takes the whole rest.
    const std::size_t end = directoryList.find(';');
    entries.push_back(directoryList.substr(0, end));
    if (end == std::string_view::npos) break;
    directoryList.remove_prefix(end + 1);
  }
  return entries;
}

}  // namespace lc
