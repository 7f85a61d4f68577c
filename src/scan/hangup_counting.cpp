/*
 * Sets the colours before clearing, as the window is cleared in them, then empties tally and
 * dropped names.
 */
#include "scan/hangup_counting.h"

#include "console/colours.h"
#include "shared/program_state.h"

namespace lc {

void ResetTally(ProgramState& state) {
  state.console.SetForeground(kLightGrey);
  state.console.SetBackground(kBlack);
  state.console.ClearWindow();
  state.tally.Clear();
  state.droppedNames = DroppedNames{};
}

}  // namespace lc
