#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lc {

struct ProgramState;

// One user name and its hang-ups in this run. An empty slot's name is " ".
struct TallyEntry {
  std::string name = " ";
  std::int32_t count = 0;
};

// Up to 25 different names, in the order in which each was first counted;
// slots 1 to nameCount (indices 0 to nameCount - 1) are in use.
struct HangupTally {
  static constexpr int kSlots = 25;
  std::array<TallyEntry, kSlots> slots;
  int nameCount = 0;
};

// Clears the screen to light grey on black and empties the tally.
void ResetTally(ProgramState& state);

// Adds one hang-up for `name` (the last equal slot, else the next free one;
// a 26th different name is dropped). Never fails.
void RecordHangup(HangupTally& tally, std::string_view name);

// Creates or empties LCUT.DAT in the current directory (guarded).
void CreateTallyFile(ProgramState& state);

// Writes a name line and a count line for every slot in use and closes
// LCUT.DAT (unguarded: a failure stays pending for the bulletin writer).
void WriteTallyFile(ProgramState& state);

}  // namespace lc
