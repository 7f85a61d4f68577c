#pragma once

#include <string>
#include <string_view>

namespace lc {

struct ProgramState;

// The state that follows the calls through the logs; it carries from one log
// into the next.
struct ScanState {
  bool userOnline = false;     // UserOnline
  bool newUserFlag = false;    // NewUserFlag
  std::string currentUser;     // CurrentUser, at most 20 characters
};

// Drops every 0x03 or "^" together with the character after it.
std::string StripColourCodes(std::string_view line);

// Puts one log line (as read, colour codes still in it) through the line
// state machine. Returns true when the line is a hang-up that counts: the
// caller reports it and records state.currentUser.
bool ScanLine(ScanState& state, std::string_view line);

// Reads SYSOP.LOG and SYSOP1.LOG to SYSOPn.LOG from the log directory,
// reporting progress and every counted hang-up in the progress panel and
// recording it in the tally; a log that cannot be opened stops the run with
// exit code 1.
void ScanLogs(ProgramState& state);

}  // namespace lc
