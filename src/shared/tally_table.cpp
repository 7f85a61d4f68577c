#include "shared/tally_table.h"

#include <cassert>
#include <cstring>

#include "platform/few_bytes.h"

namespace lc {

namespace {

// The place in the lookup where the search for `name` starts, from its
// length and its first and last eight bytes: user names seldom share all
// three, and names that do only cost a step further each.
std::size_t LookupStart(std::string_view name, std::size_t places) {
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
bool SameName(const std::string& other, std::string_view name) {
  const std::size_t size = name.size();
  if (other.size() != size) return false;
  if (size < 8 || size > 16) return std::memcmp(other.data(), name.data(), size) == 0;
  return SameBytes(other.data(), name);
}

}  // namespace

void HangupTally::Clear() {
  nameCount_ = 0;
  for (TallyEntry& entry : slots_) entry.name = std::string(kEmptySlotName);
  lookup_.fill(0);
}

std::size_t HangupTally::PlaceOf(std::string_view name) const {
  std::size_t place = LookupStart(name, kLookupPlaces);
  while (lookup_[place] != 0 && !SameName(slots_[lookup_[place] - 1u].name, name)) {
    place = (place + 1) % kLookupPlaces;
  }
  return place;
}

std::int32_t* HangupTally::CountOf(std::string_view name) {
  // The slots in use hold different names other than " ", so the last slot
  // named " " is the last slot, empty while a slot is free.
  if (name == kEmptySlotName) return nameCount_ < kSlots ? &slots_.back().count : nullptr;
  const std::size_t place = PlaceOf(name);
  return lookup_[place] == 0 ? nullptr : &slots_[lookup_[place] - 1u].count;
}

std::int32_t* HangupTally::Add(std::string_view name) {
  assert(CountOf(name) == nullptr);
  if (nameCount_ >= kSlots) return nullptr;
  TallyEntry& entry = slots_[static_cast<std::size_t>(nameCount_)];
  ++nameCount_;
  entry.name.assign(name);
  lookup_[PlaceOf(name)] = static_cast<std::uint8_t>(nameCount_);
  return &entry.count;
}

}  // namespace lc
