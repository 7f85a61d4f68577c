#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lc {

struct ProgramState;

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
// Never fails.
void RecordHangup(HangupTally& tally, std::string_view name);

// Creates LCUT.DAT in the current directory, or empties it, through
// state.tallyFile. Guarded: a failure ends the run at once through
// RunErrorStop (FaultPlace::TallyCreate), so it never reaches the log scan.
void CreateTallyFile(ProgramState& state);

// Writes, for every slot whose name is not " " in slot order, the name line
// and the count line in decimal (CR LF each, nothing else), then closes the
// file; a tally with no names leaves it at 0 bytes. Unguarded: a failure
// stays pending for the bulletin writer's opening of the file to find.
void WriteTallyFile(ProgramState& state);

}  // namespace lc
