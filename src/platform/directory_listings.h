#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lc {

// The names in directories, each directory listed once and kept, for
// finding a name without regard to ASCII case. A directory that cannot be
// listed is not kept (the next Find tries again). Changes made by others
// after the listing are not seen; the program reports its own creations
// through Added. Not for use from several threads at once.
class DirectoryListings {
 public:
  // The entry of `directory` that equals `name` without regard to case, the
  // first in byte order when several do; nullopt when none does or the
  // directory cannot be listed.
  std::optional<std::string> Find(const std::string& directory, std::string_view name);
  // `name` has come to exist in `directory` (a file the program created);
  // a listing of it is brought up to date, a directory not listed yet is
  // left alone.
  void Added(const std::string& directory, std::string_view name);

 private:
  // The names back to back, each ended by a NUL, and their offsets in the
  // order of their upper-case forms (then of the names themselves): a few
  // bytes a name, so a directory of 100,000 files costs about 2 MB.
  struct Listing {
    std::string names;
    std::vector<std::uint32_t> order;
    std::string_view NameAt(std::uint32_t offset) const;
    // The first position in `order` whose name does not sort before `name` by upper-case form.
    std::vector<std::uint32_t>::const_iterator LowerBound(std::string_view name) const;
  };

  static std::optional<Listing> List(const std::string& directory);

  std::map<std::string, Listing, std::less<>> listings_;
};

}  // namespace lc
