#include "scan/hangup_tally.h"

#include "run/program_state.h"

namespace lc {

void ResetTally(ProgramState&) {}
void RecordHangup(HangupTally&, std::string_view) {}
void CreateTallyFile(ProgramState&) {}
void WriteTallyFile(ProgramState&) {}

}  // namespace lc
