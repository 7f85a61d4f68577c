#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "terminal/screen_cells.h"

namespace lc {

// The console's 80 x 25 cells, kept so that scrolling a rectangle up by a
// row moves no cell. The rows of one rectangle, the scroll area, may be
// stored in rotated order: a scroll turns the rotation on by one and writes
// only the row that comes in at the bottom. Every read sees each cell in
// its place (At, and Cells, which puts the rows back in order first, a
// matter of a microsecond that the console pays once a frame).
//
// Cells outside the rectangle written, filled or scrolled never change.
class ScreenModel {
 public:
  ScreenModel();

  // Cell (column, row), both 1-based.
  Cell At(int column, int row) const;
  // The cells `column` to `right` of `row`, stored one after another, to be
  // written. Inline: the console asks for a run at every write.
  Cell* Run(int column, int row, int right) {
    // Only a run of a row of the area that reaches both into the area's
    // columns and out of them has no one stored row.
    if (shift_ == 0 || row < area_.top || row > area_.bottom) {
      return &cells_[CellIndex(column, row)];
    }
    if (column >= area_.left && right <= area_.right) {
      return &cells_[CellIndex(column, RotatedRow(row))];
    }
    if (right >= area_.left && column <= area_.right) Settle();
    return &cells_[CellIndex(column, row)];
  }
  // Gives every cell of `rect` the value `cell`.
  void Fill(ScreenRect rect, Cell cell);
  // Moves the rows of `rect` up by one: its top row's content is lost and
  // its bottom row becomes `blank`. Inline: the scan's panel scrolls at
  // every report.
  void ScrollUp(ScreenRect rect, Cell blank) {
    if (rect != area_) Rearea(rect);
    // The stored row of the top row, whose content is lost, becomes the
    // bottom row: with the rows rotated by shift_ it is top + shift_.
    FillCells(&cells_[CellIndex(rect.left, rect.top + shift_)], rect.Width(), blank);
    shift_ = shift_ + 1 == rect.Height() ? 0 : shift_ + 1;
  }
  // Copies `pairs` (character, attribute) pairs onto the screen from row 1,
  // column 1 (at most the whole screen).
  void Copy(const std::uint8_t* block, std::size_t pairs);
  // The whole screen, row after row.
  const ScreenCells& Cells() const;

 private:
  bool Rotated(int column, int row) const;
  int StoredRow(int column, int row) const;
  // The stored row of `row` of the area, with the area rotated.
  int RotatedRow(int row) const {
    // row - top and shift_ are both below the height: one subtraction wraps.
    const int rotated = row - area_.top + shift_;
    return area_.top + (rotated >= area_.Height() ? rotated - area_.Height() : rotated);
  }
  // Stores the scroll area's rows in order again.
  void Settle() const;
  // Makes `rect` the scroll area, its rows in order.
  void Rearea(ScreenRect rect);
  // Gives `count` cells from `at` the value `cell`, four at a time where it
  // can: a cell at a time costs a store each, and a panel scroll blanks a row.
  static void FillCells(Cell* at, int count, Cell cell) {
    std::uint16_t one = 0;
    std::memcpy(&one, &cell, sizeof one);
    const std::uint64_t four = std::uint64_t{0x0001000100010001} * one;
    int k = 0;
    for (; k + 4 <= count; k += 4) std::memcpy(static_cast<void*>(at + k), &four, sizeof four);
    for (; k < count; ++k) at[k] = cell;
  }

  // Settling reorders rows without changing what any read sees, so the
  // observers may do it.
  mutable ScreenCells cells_;
  mutable ScreenRect area_{1, 1, kScreenColumns, kScreenRows};
  // Row area_.top + k of the screen is stored in row area_.top + (k + shift_)
  // mod the area's height.
  mutable int shift_ = 0;
};

}  // namespace lc
