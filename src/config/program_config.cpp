#include "config/program_config.h"

namespace lc {

void LocateSettings(ProgramState&) {}
void ReadSettings(ProgramState&) {}

}  // namespace lc
