/*
 * Finds a name in a directory whatever the case of its ASCII letters, reading each directory once
 * and answering from the kept listing afterwards. A listing is one string of zero-terminated names
 * and a list of offsets into it, sorted by upper-case form for binary search. Added enters a new
 * name in a listing already kept, which Find would otherwise not see.
 */
#include "platform/directory_listings.h"

#include <dirent.h>

#include <algorithm>

#include "platform/ascii_case.h"

namespace lc {

namespace {

// Orders by upper-case form; names alike in that form by their own bytes.
int CompareFolded(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t k = 0; k < common; ++k) {
    // Unsigned, so that bytes above 0x7F sort after ASCII whether or not char is signed.
    const auto x = static_cast<unsigned char>(AsciiUpper(a[k]));
    const auto y = static_cast<unsigned char>(AsciiUpper(b[k]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

bool Before(std::string_view a, std::string_view b) {
  const int folded = CompareFolded(a, b);
  // The tie-break fixes the order of names alike: "README" stands before "readme".
  return folded != 0 ? folded < 0 : a < b;
}

// One key for a directory however many slashes end it.
std::string_view Key(std::string_view directory) {
  while (directory.size() > 1 && directory.back() == '/') directory.remove_suffix(1);
  return directory;
}

}  // namespace

std::string_view DirectoryListings::Listing::NameAt(std::uint32_t offset) const {
  return std::string_view(names.data() + offset);
}

std::vector<std::uint32_t>::const_iterator DirectoryListings::Listing::LowerBound(
    std::string_view name) const {
  // Comparing upper-case forms alone agrees with the finer order of the sort, and lands on the
  // first of several names alike.
  return std::lower_bound(order.begin(), order.end(), name,
                          [this](std::uint32_t offset, std::string_view wanted) {
                            return CompareFolded(NameAt(offset), wanted) < 0;
                          });
}

std::optional<DirectoryListings::Listing> DirectoryListings::List(const std::string& directory) {
  DIR* stream = ::opendir(directory.c_str());
  if (stream == nullptr) return std::nullopt;
  Listing listing;
  while (const dirent* entry = ::readdir(stream)) {
    // The offset is taken before the name is appended. Offsets stay good when the string moves as
    // it grows; pointers would not.
    listing.order.push_back(static_cast<std::uint32_t>(listing.names.size()));
    listing.names += entry->d_name;
    listing.names.push_back('\0');
  }
  ::closedir(stream);
  std::sort(listing.order.begin(), listing.order.end(),
            [&listing](std::uint32_t a, std::uint32_t b) {
              return Before(listing.NameAt(a), listing.NameAt(b));
            });
  return listing;
}

std::optional<std::string> DirectoryListings::Find(const std::string& directory,
                                                   std::string_view name) {
  auto found = listings_.find(Key(directory));
  if (found == listings_.end()) {
    std::optional<Listing> listing = List(directory);
    // Nothing is kept for a directory that cannot be opened, so the next Find tries again.
    if (!listing) return std::nullopt;
    found = listings_.emplace(std::string(Key(directory)), std::move(*listing)).first;
  }
  const Listing& listing = found->second;
  const auto first = listing.LowerBound(name);
  if (first == listing.order.end() || CompareFolded(listing.NameAt(*first), name) != 0) {
    return std::nullopt;
  }
  return std::string(listing.NameAt(*first));
}

void DirectoryListings::Added(const std::string& directory, std::string_view name) {
  const auto found = listings_.find(Key(directory));
  // A directory not yet listed will show the name when it is read. A zero byte inside a name would
  // end it early in NameAt.
  if (found == listings_.end() || name.find('\0') != std::string_view::npos) return;
  Listing& listing = found->second;
  auto place = listing.LowerBound(name);
  while (place != listing.order.end() && CompareFolded(listing.NameAt(*place), name) == 0) {
    if (listing.NameAt(*place) == name) return;
    // Stops at the first name alike that sorts later: "Readme" goes between "README" and "readme".
    if (!Before(listing.NameAt(*place), name)) break;
    ++place;
  }
  const auto offset = static_cast<std::uint32_t>(listing.names.size());
  listing.names += name;
  listing.names.push_back('\0');
  // Appending to names left order alone, so place is still valid.
  listing.order.insert(place, offset);
}

}  // namespace lc
