/*
 * Changes the tally's slots and their lookup together, so that a search never follows an outdated
 * slot number.
 */
#include "shared/tally_table.h"

#include <cassert>

namespace lc {

void HangupTally::Clear() {
  nameCount_ = 0;
  for (TallyEntry& entry : slots_) entry.name = std::string(kEmptySlotName);
  lookup_.fill(0);
}

std::int32_t* HangupTally::Add(std::string_view name) {
  assert(CountOf(name) == nullptr);
  if (nameCount_ >= kSlots) return nullptr;
  TallyEntry& entry = slots_[static_cast<std::size_t>(nameCount_)];
  ++nameCount_;
  entry.name.assign(name);
  // Already raised, nameCount_ is the slot's index + 1, never the 0 of a free place.
  lookup_[PlaceOf(name)] = static_cast<std::uint8_t>(nameCount_);
  return &entry.count;
}

}  // namespace lc
