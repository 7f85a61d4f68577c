#include "terminal/end_position.h"

#include <algorithm>

namespace lc {

namespace {

constexpr std::uint8_t kBackgroundBits = 0x70;

// Code 0 shows as a blank too.
bool BlankOnBlack(const Cell& cell) {
  return (cell.character == ' ' || cell.character == 0) && (cell.attribute & kBackgroundBits) == 0;
}

}  // namespace

EndPosition EndPositionFor(const ScreenCells& cells, TerminalSize size) {
  const int row = std::clamp(static_cast<int>(size.rows), 1, kScreenRows);
  const int columns = std::clamp(static_cast<int>(size.columns), 1, kScreenColumns);
  const auto first = cells.begin() + CellIndex(1, row);
  const bool blank = std::all_of(first, first + columns, BlankOnBlack);
  return EndPosition{row, !blank};
}

}  // namespace lc
