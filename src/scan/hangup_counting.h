#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include "io/string_limit.h"
#include "shared/tally_table.h"

namespace lc {

struct ProgramState;

// Clears the current window (the whole screen at this point of the run) to
// light grey on black and empties the tally. Counts of empty slots stay as
// they were.
void ResetTally(ProgramState& state);

// Adds one hang-up for `name` (cut to 255 characters). Names are equal only
// with the same length and bytes. The last slot whose name equals it counts
// one more (so " " lands on the last empty slot, which stays empty and is
// never written); with no equal slot the name takes the next free one with a
// count of 1, unless all 25 are in use, in which case the hang-up is dropped
// and the table stays as it is. A count stops at 2147483647, never wrapping.
// Never fails. Returns false when the hang-up was dropped. Inline, with the
// tally's lookup: the scan records every hang-up it counts.
inline bool RecordHangup(HangupTally& tally, std::string_view name) {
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
