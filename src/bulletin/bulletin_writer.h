#pragma once

namespace lc {

struct ProgramState;

// Turns the tally file LCUT.DAT in the current directory (pairs of a name
// line and a count line, both taken as plain text) into the bulletin at
// state.settings.bulletinName (the bulletin base path): an ANSI-coloured
// copy + ".ANS" and a plain code page 437 copy + ".MSG", both created anew.
// One entry row per pair in file order; a file that ends after a name line
// gives that entry an empty count; no content of the tally file is an error.
//
// Opens LCUT.DAT, then the .ANS, then the .MSG, each tested: at the first
// failure (an error left pending by the writing of LCUT.DAT included)
// nothing further is opened, the siren sounds, "Unable to create Bulletin
// file. Check PATH in config!" is written with WriteLine at the cursor in the
// current window and colours, and the run stops with exit code 1. After the
// openings every read, end-of-file test, write and close is guarded: a
// failure ends the run through RunErrorStop, leaving the bulletin incomplete.
// Writes nothing to the screen when it succeeds; LCUT.DAT is never changed.
void BulletinWriter(ProgramState& state);

}  // namespace lc
