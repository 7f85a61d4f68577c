#include "config/file_search.h"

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
  if (!EndsWithSeparator(directory)) candidate += '\\';
  candidate += name;
  if (candidate.size() > kStringLimit) candidate.resize(kStringLimit);
  return candidate;
}

}  // namespace

std::string SearchFile(FileSystem& files, std::string_view name, std::string_view directoryList) {
  std::string candidate(name.substr(0, kStringLimit));
  std::string_view rest = directoryList;
  for (;;) {
    if (files.IsExistingFile(candidate)) return candidate;
    if (rest.empty()) return {};
    const std::size_t end = rest.find(';');
    const std::string_view directory = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    candidate = Candidate(directory, name);
  }
}

}  // namespace lc
