#pragma once

namespace lc {

struct ProgramState;

// Writes the bulletin base path + ".ANS" and + ".MSG" from LCUT.DAT. When
// one of the three files cannot be opened, sounds the siren, shows "Unable to
// create Bulletin file. Check PATH in config!" and stops with exit code 1;
// after the openings every operation is guarded.
void BulletinWriter(ProgramState& state);

}  // namespace lc
