#pragma once

#include <string_view>

#include "scan/scan_shape.h"
#include "shared/run_files.h"

namespace lc {

struct ProgramState;

// Reads logs 0 to bbsPaths.olderLogCount in rising order, each from
// bbsPaths.logDirectory followed directly by its name (no separator added),
// with one ScanState for the whole scan. The progress panel must be the
// console's current window. For each log it writes the progress lines, puts
// every line through the line state machine, reports every hang-up that counts in the panel
// and records it in state.tally (one the full tally drops is noted in
// state.droppedNames), and closes the log before the next.
//
// Failures:
//  - a log that cannot be opened gets the missing-log message (with the
//    bell) and StopProgram(1); the logs before it have been scanned;
//  - a failed read or end-of-file test ends the run through RunErrorStop
//    (FaultPlace::LogRead), a failed close likewise (FaultPlace::LogClose),
//    so no failure stays pending into the next open.
// Expects no I/O error pending on entry (the tally file's creation is guarded).
//
// The lines are scanned a chunk at a time (ChunkScanner) and, once the logs
// read reach the shape's threshold, on threads of its own too
// (ChunkPipeline); the screen, the tally, which logs are opened and closed
// and in what order, and the reads that give the lines, come out the same
// whatever the shape. The logs are opened in order, each after the one
// before has been read to its end and closed; a log may be opened while
// the reports of the one before are still drawn, but its progress lines,
// and the failures above (the missing-log message of the log after it
// included), come in its turn: after every report of the log before.
// Nothing is opened after a failed read or close or a missing log. A stop
// (a break at the scan's ticks) during a log's reports may find the next log
// open and partly read: it unwinds as any stop, the open log closed by its
// file's destructor once no read of it is in flight. The logs are opened and
// closed, and the panel and tally written, on the calling thread only.
// Once the threads run, a log is read by reads at offsets from several
// threads at once, in any order, at the offsets and of the sizes of the
// reads alone; reads planned after a failed read, a short read or the end
// mark may be made as well, whose bytes are never used (reading a regular
// file changes nothing). Every thread is joined before this returns or a
// stop unwinds through it.
void ScanLogs(ProgramState& state);
// The same with a shape of the caller's.
void ScanLogs(ProgramState& state, const ScanShape& shape);

// True for a counted name that a longer one was cut to: 20 characters (the
// most a user line gives) that end in no blank, where a name that fits
// keeps the blank before " --" as its last character.
bool NameWasCut(std::string_view name);

}  // namespace lc
