#pragma once

#include <cstdint>
#include <string_view>

#include "console/colours.h"
#include "console/console.h"
#include "terminal/screen_cells.h"

namespace lc {

// Draws the box (left, top)-(right, bottom) with a drop shadow two columns left
// and one row below it (▓ in 0x08 when shadowStyle is 1, otherwise spaces in
// 0x08, which show black), a double-line frame in window columns 1 to
// w = right - left and the title set into the top edge: "╔", n "═", three
// spaces, the title, two spaces, n "═", "╗" with n = (w - L) div 2 - 3, or
// w - 2 "═" for an empty title. When w - L is even, the first of the three
// spaces before the title gives way (for an empty title, one "═"), so "╗"
// always stands above the right-hand side. The box's last column stays a
// blank strip in the box colour.
//
// Afterwards the box is the current window, the attribute is the colour pair's
// foreground on its background (blinking for a foreground of 16 or more) and the cursor is at
// window column 2, row 2.
//
// Meant for left >= 3, bottom <= 24, bottom >= top + 1 and L <= w - 6. Outside
// those limits it never writes outside the screen and never fails: a longer
// title is cut to w - 6 characters, and a shadow rectangle off the screen is
// refused by SetWindow, so the shadow lands in the previous window.
void FramedWindow(Console& console, std::uint8_t shadowStyle, ScreenRect box, ColourPair colours,
                  std::string_view title);

}  // namespace lc
