#include "io/drive_map.h"

#include <algorithm>
#include <vector>

#include "platform/ascii_case.h"

namespace lc {

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiUpper(x) == AsciiUpper(y);
         });
}

// The names between separators, empty ones (doubled separators) left out;
// each a view into `path`.
std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (end > start) components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return components;
}

// The part of a drive-letter path after its colon with "." and ".." taken
// out as DOS takes them: ".." drops the directory before it and, at the
// drive's root, stays there, so the path never leaves its drive. Leading
// separators go; each name that stays keeps the separators after it.
std::string WithinDrive(std::string_view rest) {
  std::vector<std::string_view> kept;
  std::size_t start = 0;
  while (start < rest.size() && IsSeparator(rest[start])) ++start;
  while (start < rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::size_t after = end;
    while (after < rest.size() && IsSeparator(rest[after])) ++after;
    const std::string_view name = rest.substr(start, end - start);
    if (name == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (name != ".") {
      kept.push_back(rest.substr(start, after - start));
    }
    start = after;
  }
  std::string joined;
  for (const std::string_view part : kept) joined += part;
  return joined;
}

std::size_t Index(char letter) {
  return static_cast<std::size_t>(AsciiUpper(letter) - 'A');
}

}  // namespace

std::optional<char> DriveMap::DriveOf(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return std::nullopt;
  const char letter = AsciiUpper(path[0]);
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  return letter;
}

bool DriveMap::Map(char letter, std::string directory) {
  const std::optional<char> drive = DriveOf(std::string{letter, ':'});
  if (!drive) return false;
  std::optional<Drive>& slot = drives_[Index(*drive)];
  if (slot && slot->explicitlyMapped) return false;
  slot = Drive{std::move(directory), true, 0};
  return true;
}

void DriveMap::Infer(std::string_view bbsDirectory, std::string_view dosDirectory) {
  const std::optional<char> drive = DriveOf(dosDirectory);
  if (!drive) return;
  std::optional<Drive>& slot = drives_[Index(*drive)];
  if (slot && slot->explicitlyMapped) return;

  const std::vector<std::string_view> bbs = Components(bbsDirectory);
  const std::string dosPath = WithinDrive(dosDirectory.substr(2));
  const std::vector<std::string_view> dos = Components(dosPath);
  const std::size_t most = std::min(bbs.size(), dos.size());
  // The longest tail of the BBS directory that the DOS path begins with.
  for (std::size_t count = most; count > 0; --count) {
    const std::size_t first = bbs.size() - count;
    bool same = true;
    for (std::size_t i = 0; i < count && same; ++i)
      same = EqualIgnoringCase(bbs[first + i], dos[i]);
    if (!same) continue;
    if (slot && slot->matchedDirectories >= count) return;
    // Everything before the matched tail, as the BBS directory spells it.
    const auto rootLength = static_cast<std::size_t>(bbs[first].data() - bbsDirectory.data());
    slot = Drive{std::string(bbsDirectory.substr(0, rootLength)), false, count};
    return;
  }
}

std::optional<std::string> DriveMap::Resolve(std::string_view path) const {
  const std::optional<char> drive = DriveOf(path);
  if (!drive) return std::nullopt;
  const std::optional<Drive>& slot = drives_[Index(*drive)];
  if (!slot) return std::nullopt;
  std::string resolved = slot->root;
  if (resolved.empty() || !IsSeparator(resolved.back())) resolved += '/';
  resolved += WithinDrive(path.substr(2));
  return resolved;
}

}  // namespace lc
