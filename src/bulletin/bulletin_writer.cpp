#include "bulletin/bulletin_writer.h"

#include "run/program_state.h"

namespace lc {

void BulletinWriter(ProgramState&) {}

}  // namespace lc
