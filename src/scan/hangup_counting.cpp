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
}

void RecordHangup(HangupTally& tally, std::string_view name) {
  name = name.substr(0, std::min(name.size(), kStringLimit));
  if (std::int32_t* count = tally.CountOf(name)) {
    if (*count < std::numeric_limits<std::int32_t>::max()) ++*count;
    return;
  }
  // A 26th different name is dropped: the 25 counted stay as they are.
  if (std::int32_t* count = tally.Add(name)) *count = 1;
}

}  // namespace lc
