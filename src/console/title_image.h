#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace lc {

// The title image: 8 rows of 80 (character, attribute) pairs, row after row
// from the top, ready for PutCells. Rows 1-5 are a raised plate at columns
// 19-57 carrying the Linecutter logo on its light grey band (rows 2-4,
// columns 23-50); row 6 the version line, row 7 the notice line, row 8 the
// panel's upper rule.
inline constexpr std::size_t kTitleImageBytes = 1280;
const std::array<std::uint8_t, kTitleImageBytes>& TitleImage();

}  // namespace lc
