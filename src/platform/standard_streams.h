#pragma once

namespace lc {

// Makes the process's standard streams safe to use. Called once at the start
// of the program, before any file is opened:
//  - each of descriptors 0, 1 and 2 that is closed is opened on /dev/null, so
//    that no file opened later takes its number (the run-time error line
//    would otherwise go into whatever took descriptor 1);
//  - SIGPIPE is ignored for the rest of the process's life: a write to a
//    standard stream whose reader has gone fails (EPIPE) and is dropped, and
//    the run still ends with its own exit code.
// Nothing is reported: a descriptor that cannot be opened stays closed.
void PrepareStandardStreams();

}  // namespace lc
