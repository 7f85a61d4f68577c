#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/few_bytes.h"

namespace lc {

// The name that marks an empty slot.
inline constexpr std::string_view kEmptySlotName = " ";

namespace tally_lookup {

// The place in the lookup where the search for `name` starts, from its
// length and its first and last eight bytes: user names seldom share all
// three, and names that do only cost a step further each.
inline std::size_t LookupStart(std::string_view name, std::size_t places) {
  std::uint64_t head = 0;
  std::uint64_t tail = 0;
  if (name.size() >= sizeof head) {
    std::memcpy(&head, name.data(), sizeof head);
    std::memcpy(&tail, name.data() + name.size() - sizeof tail, sizeof tail);
  } else {
    for (const char byte : name) head = head << 8 | static_cast<std::uint8_t>(byte);
  }
  const std::uint64_t hash = head * 0x9E3779B97F4A7C15 ^ (tail + name.size()) * 0xC2B2AE3D27D4EB4F;
  // The top bits of a product depend on all the bits of its factors.
  return static_cast<std::size_t>(hash >> 58) % places;
}

// Whether `name` is `other`'s name: names of eight to sixteen bytes, as user
// names mostly are, are compared as two words, which may overlap.
inline bool SameName(const std::string& other, std::string_view name) {
  const std::size_t size = name.size();
  if (other.size() != size) return false;
  if (size < 8 || size > 16) return std::memcmp(other.data(), name.data(), size) == 0;
  return SameBytes(other.data(), name);
}

}  // namespace tally_lookup

// One user name and its hang-ups in this run. An empty slot's name is " ";
// its count means nothing and is never written.
struct TallyEntry {
  std::string name{kEmptySlotName};
  std::int32_t count = 0;
};

// The table of the run's hang-ups: up to 25 different names, in the order in
// which each was added. Slots 1 to NameCount() (indices 0 to NameCount() - 1)
// are in use, hold different names, none of them " ", and every slot above
// is empty. Names change only through Clear and Add, which keep a lookup in
// step with the slots, so a name in use is found without comparing it with
// the others. What counts as a hang-up, and how a count grows, is the
// counting's (scan/hangup_counting.h); this is the data.
class HangupTally {
 public:
  static constexpr int kSlots = 25;

  // Every slot empty; the counts stay as they were.
  void Clear();
  // The count of the last slot whose name is `name`, or null when none is:
  // for " " the last slot while it is empty.
  // Inline, with the lookup: the scan asks at every hang-up it counts.
  std::int32_t* CountOf(std::string_view name) {
    // The slots in use hold different names other than " ", so the last
    // slot named " " is the last slot, empty while a slot is free.
    if (name == kEmptySlotName) return nameCount_ < kSlots ? &slots_.back().count : nullptr;
    const std::size_t place = PlaceOf(name);
    return lookup_[place] == 0 ? nullptr : &slots_[lookup_[place] - 1u].count;
  }
  // Puts `name` into the next free slot and gives its count, or null (the
  // table unchanged) when all 25 are in use. No slot holds `name` yet (so it
  // is " " only when the table is full).
  std::int32_t* Add(std::string_view name);

  const std::array<TallyEntry, kSlots>& Slots() const { return slots_; }
  int NameCount() const { return nameCount_; }

 private:
  // Slot + 1 of each name in use at the place its hash picks, or at the next
  // free place after it (0 marks a free place).
  static constexpr std::size_t kLookupPlaces = 64;  // a power of two, well above kSlots
  // The place of `name` in the lookup, or of the free place where it would go.
  std::size_t PlaceOf(std::string_view name) const {
    std::size_t place = tally_lookup::LookupStart(name, kLookupPlaces);
    while (lookup_[place] != 0 && !tally_lookup::SameName(slots_[lookup_[place] - 1u].name, name)) {
      place = (place + 1) % kLookupPlaces;
    }
    return place;
  }

  std::array<TallyEntry, kSlots> slots_;
  int nameCount_ = 0;
  std::array<std::uint8_t, kLookupPlaces> lookup_{};
};

}  // namespace lc
