#include "scan/hangup_tally.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "console/colours.h"
#include "platform/few_bytes.h"
#include "shared/program_state.h"

namespace lc {

namespace {

constexpr std::size_t kNameLimit = 255;

void CountOneMore(TallyEntry& entry) {
  if (entry.count < std::numeric_limits<std::int32_t>::max()) ++entry.count;
}

// The place in the lookup where the search for `name` starts, from its
// length and its first and last eight bytes: user names seldom share all
// three, and names that do only cost a step further each.
std::size_t LookupStart(std::string_view name) {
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
  return static_cast<std::size_t>(hash >> 58) % HangupTally::kLookupPlaces;
}

// Whether `name` is `other`'s name: names of up to sixteen bytes, as user
// names mostly are, are compared as two words, which may overlap.
bool SameName(const std::string& other, std::string_view name) {
  const std::size_t size = name.size();
  if (other.size() != size) return false;
  if (size < 8 || size > 16) return std::memcmp(other.data(), name.data(), size) == 0;
  return SameBytes(other.data(), name);
}

std::size_t NextPlace(std::size_t place) {
  return (place + 1) % HangupTally::kLookupPlaces;
}

}  // namespace

void ResetTally(ProgramState& state) {
  state.console.SetForeground(kLightGrey);
  state.console.SetBackground(kBlack);
  state.console.ClearWindow();
  HangupTally& tally = state.tally;
  tally.nameCount = 0;
  for (TallyEntry& entry : tally.slots) entry.name = std::string(kEmptySlotName);
  tally.lookup.fill(0);
  state.droppedNames = DroppedNames{};
}

bool RecordHangup(HangupTally& tally, std::string_view name) {
  name = name.substr(0, std::min(name.size(), kNameLimit));
  // The slots in use hold different names other than " ", so the last equal
  // slot is the one in use that equals `name`, or for " " the last slot,
  // empty while a slot is free.
  if (name == kEmptySlotName) {
    if (tally.nameCount < HangupTally::kSlots) CountOneMore(tally.slots.back());
    return true;
  }
  std::size_t place = LookupStart(name);
  for (; tally.lookup[place] != 0; place = NextPlace(place)) {
    TallyEntry& entry = tally.slots[tally.lookup[place] - 1u];
    if (SameName(entry.name, name)) {
      CountOneMore(entry);
      return true;
    }
  }
  // A 26th different name is dropped: the 25 counted stay as they are.
  if (tally.nameCount >= HangupTally::kSlots) return false;
  TallyEntry& entry = tally.slots[static_cast<std::size_t>(tally.nameCount)];
  ++tally.nameCount;
  entry.name.assign(name);
  entry.count = 1;
  tally.lookup[place] = static_cast<std::uint8_t>(tally.nameCount);
  return true;
}

}  // namespace lc
