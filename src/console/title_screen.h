#pragma once

#include <array>
#include <cstdint>

#include "console/console.h"

namespace lc {

// The title image: 8 rows of 80 (character, attribute) pairs.
inline constexpr std::size_t kTitleImageBytes = 1280;
const std::array<std::uint8_t, kTitleImageBytes>& TitleImage();

// The progress panel's rectangle.
inline constexpr ScreenRect ProgressPanel{4, 9, 77, 20};

// Expects the whole screen cleared to 0x07. Puts the title image on rows 1-8,
// the rule on row 21 and opens the blue progress panel: afterwards the panel
// is the current window, the attribute is 0x11 and the cursor is at (4, 9).
void ShowTitleScreen(Console& console);

}  // namespace lc
