#pragma once

#include <cstddef>
#include <string>

#include "terminal/screen_cells.h"

namespace lc::test {

// The characters (code page 437 bytes) of the cells from (first, row) to
// (last, row); empty when last is left of first.
inline std::string RowText(const ScreenCells& cells, int row, int first = 1,
                           int last = kScreenColumns) {
  std::string text;
  for (int column = first; column <= last; ++column) {
    text += static_cast<char>(cells[CellIndex(column, row)].character);
  }
  return text;
}

// The characters of `length` cells from (column, row).
inline std::string TextAt(const ScreenCells& cells, int column, int row, std::size_t length) {
  return RowText(cells, row, column, column + static_cast<int>(length) - 1);
}

}  // namespace lc::test
