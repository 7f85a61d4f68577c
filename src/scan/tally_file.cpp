/*
 * Empties the tally's file, then later fills it with the used slots, through one TextFile in the
 * shared state that stays open between the two calls.
 */
#include "scan/tally_file.h"

#include <charconv>

#include "io/fault_places.h"
#include "shared/program_state.h"
#include "shared/run_files.h"

namespace lc {

void CreateTallyFile(ProgramState& state) {
  state.tallyFile.Create(kTallyFileName, Guarded(FaultPlace::TallyCreate));
}

void WriteTallyFile(ProgramState& state) {
  TextFile& file = state.tallyFile;
  for (const TallyEntry& entry : state.tally.Slots()) {
    if (entry.name == kEmptySlotName) continue;
    // The longest 32-bit count, -2147483648, takes 11 characters, so the conversion always fits.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, entry.count).ptr;
    file.WriteLine(entry.name, Unguarded);
    file.WriteLine(std::string_view(digits, static_cast<std::size_t>(end - digits)), Unguarded);
  }
  file.Close(Unguarded);
}

}  // namespace lc
