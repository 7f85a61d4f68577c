#pragma once

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/speaker.h"
#include "platform/terminal.h"

namespace lc {

// The platform services one run uses: the real ones in the program, scripted
// ones in tests.
struct Platform {
  FileSystem& files;
  Terminal& terminal;
  Speaker& speaker;
  Clock& clock;
  Process& process;
};

}  // namespace lc
