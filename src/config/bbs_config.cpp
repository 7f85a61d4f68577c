#include "config/bbs_config.h"

namespace lc {

void LoadBbsPaths(ProgramState&) {}
void LocateSysopLog(ProgramState& state) { state.proceed = true; }

}  // namespace lc
