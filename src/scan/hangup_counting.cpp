#include "scan/hangup_counting.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "console/colours.h"
#include "io/string_limit.h"
#include "shared/program_state.h"

namespace lc {

void ResetTally(ProgramState& state) {
  state.console.SetForeground(kLightGrey);
  state.console.SetBackground(kBlack);
  state.console.ClearWindow();
  state.tally.Clear();
  state.droppedNames = DroppedNames{};
}

bool RecordHangup(HangupTally& tally, std::string_view name) {
  name = name.substr(0, std::min(name.size(), kStringLimit));
  if (std::int32_t* count = tally.CountOf(name)) {
    if (*count < std::numeric_limits<std::int32_t>::max()) ++*count;
    return true;
  }
  // A 26th different name is dropped: the 25 counted stay as they are. " "
  // names no one: with every slot in use it lands nowhere, and no one's
  // hang-up is dropped.
  std::int32_t* count = tally.Add(name);
  if (count == nullptr) return name == kEmptySlotName;
  *count = 1;
  return true;
}

}  // namespace lc
