#pragma once

#include <string>
#include <vector>

#include "shared/program_state.h"

namespace lc {

// The lines (each with its line end) that the program writes to standard
// error once the terminal is put back, to say why a run went as it did:
//  - a run that did not complete (`exitCode` not 0) after a path with an
//    unmapped drive letter went to the file services: the last such path's
//    directory, its drive and the option that maps it;
//  - a complete run over a RENEGADE.DAT of 11422 bytes or more (the releases
//    that log no hang-ups) that counted none: why the bulletin lists nobody;
//  - a complete run whose full tally dropped hang-ups: how many, under how
//    many further names, and the first few of them;
//  - a complete run that counted names cut at 20 characters: those names;
//  - a terminal smaller than the screen's 80 x 25: its size.
// A complete run with none of these gets none, so a nightly job mails
// nothing.
std::vector<std::string> RunNotes(const ProgramState& state, int exitCode);

}  // namespace lc
