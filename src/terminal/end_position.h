#pragma once

#include <cstddef>

#include "terminal/screen_cells.h"
#include "terminal/terminal_renderer.h"

namespace lc {

// Where the cursor goes when the program ends on a terminal, so that what
// prints afterwards (the shell's prompt, a line on standard error) lands
// below the picture: the first column of the picture's last row shown (row
// 25, or the terminal's last on a smaller one) when every cell of it that
// the terminal shows is a blank on black, else a new line below that row.
struct EndPosition {
  int row;
  bool newLine;
};

EndPosition EndPositionFor(const ScreenCells& cells, TerminalSize size);

// The bytes that take the cursor there ("\e[" row ";1H", then CR LF for a
// new line) in `bytes`; their number. Allocates nothing and locks nothing,
// so a signal handler may call it.
inline constexpr std::size_t kEndSequenceLimit = 16;
std::size_t EndSequence(EndPosition end, char (&bytes)[kEndSequenceLimit]);

}  // namespace lc
