#pragma once

namespace lc {

struct ProgramState;

// Turns the tally file LCUT.DAT in the current directory (pairs of a name
// line and a count line, both taken as plain text) into the bulletin at
// state.settings.bulletinName (the bulletin base path): an ANSI-coloured
// copy + ".ANS" and a plain code page 437 copy + ".MSG" (each path cut to 79
// characters). One entry row per pair in file order; a name that is not
// empty and ends in no blank is written with one blank after it and one
// blank less of padding, so that "hung up" never runs into it; a file that
// ends after a name line gives that entry an empty count; no content of the
// tally file is an error. The stop says why in its diagnosis (the file, the
// system's reason).
//
// Both bulletins are replaced whole (ReplacingFileSystem): each is written to
// a new file beside it, synced and closed, and only then are both renamed
// into place as one unit, the .ANS first. A run that ends before that, by a
// failure, a stop or a break pending before the renames, removes the new
// files and leaves the old bulletins as they were; a failed second rename
// puts the old .ANS back. A directory that refuses new files for want of
// permission has its existing bulletins written in place instead.
//
// Opens LCUT.DAT (tested); then checks both bulletin paths: one that names
// something other than a file, the two reaching one file, or either reaching
// LCUT.CFG, LCUT.DAT, RENEGADE.DAT or a log of the run (as the same path, or
// as the same file through a link), is a bulletin that cannot be created.
// Then creates the .ANS and the .MSG, each tested. At the first failure (an
// error left pending by the writing of LCUT.DAT included) nothing further is
// opened, the siren sounds, "Unable to create Bulletin file. Check PATH in
// config!" is written with WriteLine at the cursor in the current window and
// colours, and the run stops with exit code 1. After the openings every read,
// end-of-file test, write, close and rename is guarded: a failure ends the
// run through RunErrorStop. Writes nothing to the screen when it succeeds;
// LCUT.DAT is never changed.
void BulletinWriter(ProgramState& state);

}  // namespace lc
