#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace lc {

// The hang-ups that the tally could not count because its 25 slots held
// other names: how many, under how many different names, and the first few
// of those names in the order they came, for the note after the run.
class DroppedNames {
 public:
  static constexpr std::size_t kNamesKept = 5;

  void Note(std::string_view name) {
    ++hangups_;
    if (!names_.emplace(name).second) return;
    if (firstNames_.size() < kNamesKept) firstNames_.emplace_back(name);
  }

  std::uint64_t Hangups() const { return hangups_; }
  std::size_t Names() const { return names_.size(); }
  const std::vector<std::string>& FirstNames() const { return firstNames_; }

 private:
  std::uint64_t hangups_ = 0;
  std::unordered_set<std::string> names_;
  std::vector<std::string> firstNames_;
};

}  // namespace lc
