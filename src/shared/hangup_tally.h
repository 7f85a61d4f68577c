#pragma once

#include <array>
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
struct HangupTally {
  static constexpr int kSlots = 25;
  std::array<TallyEntry, kSlots> slots;
  int nameCount = 0;
};

}  // namespace lc
