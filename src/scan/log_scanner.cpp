#include "scan/log_scanner.h"

#include "run/program_state.h"

namespace lc {

std::string StripColourCodes(std::string_view line) { return std::string(line); }
bool ScanLine(ScanState&, std::string_view) { return false; }
void ScanLogs(ProgramState&) {}

}  // namespace lc
