#pragma once

#include "shared/program_state.h"

namespace lc {

// Reads the first record of bbsDirectory + "RENEGADE.DAT" (the path cut to
// 79 characters). The file is opened for reading only, so a read-only file
// is read like any other. A file of 11392 bytes or more holds the newer
// layout in an 11392-byte record; a shorter one the older layout in a
// 7031-byte record. Open, read and close are carried out one after another
// and tested once together: any failure (a missing file or directory, a file
// shorter than its record, an error already pending from before) clears the
// current window, sounds the siren, writes the blinking message on row 11
// from column 10 (guarded), leaves the cursor at the start of row 23 and
// stops with exit code 1. Otherwise fills BbsPaths, keeps the file's size
// in bbsFileSize, puts the text directory in front of bulletinName (cut to
// 255 characters) and infers the drives of the text directory and of each
// entry of the log directory that the command line left unmapped, from the
// BBS directory made absolute (DriveMap::Infer).
void LoadBbsPaths(ProgramState& state);

// Sets the proceed flag when SYSOP.LOG is found in the current directory or
// a directory of logDirectory (read as a ";"-separated list). Otherwise
// writes the not-found message at the cursor on the current background with
// the siren before its first character (every write guarded) and stops with
// exit code 1.
void LocateSysopLog(ProgramState& state);

}  // namespace lc
