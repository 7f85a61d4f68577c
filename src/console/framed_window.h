#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace lc {

// Draws a box with a drop shadow (textured when shadowStyle is 1, plain black
// otherwise), a double-line frame in window columns 1 to right - left and a
// title set into the top edge. Afterwards the box is the current window, the
// attribute is foreground on background and the cursor is at window column
// 2, row 2. Arguments outside the layout's limits never draw outside the screen.
void FramedWindow(Console& console, std::uint8_t shadowStyle, std::uint8_t left, std::uint8_t top,
                  std::uint8_t right, std::uint8_t bottom, std::uint8_t background,
                  std::uint8_t foreground, std::string_view title);

}  // namespace lc
