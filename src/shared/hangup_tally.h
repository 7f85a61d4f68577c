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

// Up to 25 different names, in the order in which each was first counted;
// slots 1 to nameCount (indices 0 to nameCount - 1) are in use, hold
// different names, none of them " ", and every slot above is empty.
//
// RecordHangup and ResetTally are the only writers of names; they keep
// `lookup`, which finds a name in use without comparing it with the others:
// slot + 1 of each name in use at the place its hash picks, or the next
// free place after it (0 marks a free place).
struct HangupTally {
  static constexpr int kSlots = 25;
  static constexpr std::size_t kLookupPlaces = 64;  // a power of two, well above kSlots
  std::array<TallyEntry, kSlots> slots;
  int nameCount = 0;
  std::array<std::uint8_t, kLookupPlaces> lookup{};
};

}  // namespace lc
