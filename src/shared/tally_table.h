#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lc {

// The name that marks an empty slot.
inline constexpr std::string_view kEmptySlotName = " ";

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
  std::int32_t* CountOf(std::string_view name);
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
  std::size_t PlaceOf(std::string_view name) const;

  std::array<TallyEntry, kSlots> slots_;
  int nameCount_ = 0;
  std::array<std::uint8_t, kLookupPlaces> lookup_{};
};

}  // namespace lc
