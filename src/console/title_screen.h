#pragma once

#include "console/console.h"
#include "console/title_image.h"
#include "terminal/screen_cells.h"

namespace lc {

// The progress panel: the blue window between the image's rule on row 8 and
// the rule on row 21, where the log scan writes its progress.
inline constexpr ScreenRect ProgressPanel{4, 9, 77, 20};

// The backdrop of the log scan. Expects the whole screen as the window,
// cleared in 0x07. Puts the title image on rows 1-8, the blue rule "─" on
// row 21, columns 3-78, and opens the progress panel in solid blue:
// afterwards the panel is the current window, the attribute is 0x11 (the
// caller sets a foreground before writing) and the cursor is at (4, 9).
void ShowTitleScreen(Console& console);

}  // namespace lc
