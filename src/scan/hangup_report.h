#pragma once

#include <string_view>

#include "console/console.h"

namespace lc {

// The progress panel's line for a counted hang-up, at the cursor:
// "     =[> " in light magenta, then the user's name and "hung up on the
// system!" in light cyan, and a line end. No blank is put between the name
// and "hung up": a name that fits keeps its own. The foreground stays light
// cyan.
void ReportHangup(Console& console, std::string_view user);

}  // namespace lc
