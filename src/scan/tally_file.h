#pragma once

namespace lc {

struct ProgramState;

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
