#include "scan/hangup_tally.h"

#include <algorithm>
#include <limits>

#include "console/colours.h"
#include "shared/program_state.h"

namespace lc {

namespace {

constexpr std::size_t kNameLimit = 255;

void CountOneMore(TallyEntry& entry) {
  if (entry.count < std::numeric_limits<std::int32_t>::max()) ++entry.count;
}

}  // namespace

void ResetTally(ProgramState& state) {
  state.console.SetForeground(kLightGrey);
  state.console.SetBackground(kBlack);
  state.console.ClearWindow();
  HangupTally& tally = state.tally;
  tally.nameCount = 0;
  for (TallyEntry& entry : tally.slots) entry.name = std::string(kEmptySlotName);
}

void RecordHangup(HangupTally& tally, std::string_view name) {
  name = name.substr(0, std::min(name.size(), kNameLimit));
  TallyEntry* match = nullptr;
  for (TallyEntry& entry : tally.slots) {
    if (entry.name == name) match = &entry;
  }
  if (match != nullptr) {
    CountOneMore(*match);
    match->name.assign(name);
    return;
  }
  // A 26th different name is dropped: the 25 counted stay as they are.
  if (tally.nameCount >= HangupTally::kSlots) return;
  TallyEntry& entry = tally.slots[static_cast<std::size_t>(tally.nameCount)];
  ++tally.nameCount;
  entry.name.assign(name);
  entry.count = 1;
}

}  // namespace lc
