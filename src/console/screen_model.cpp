/*
 * Keeps characters and attributes in two planes, where scrolling rotates the stored rows of one
 * rectangle, and joins them into cells on demand. Fill and Copy write to stored positions, so they
 * first undo or drop the rotation, while At and Cells read through it. Changed rows are marked in
 * unjoinedRows_, and Cells rebuilds only those.
 */
#include "console/screen_model.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace lc {

ScreenModel::ScreenModel() {
  std::fill_n(planes_.begin(), kCells, ' ');
  std::fill_n(planes_.begin() + kAttributes, kCells, 0x07);
  Rotate(0);
}

Cell ScreenModel::At(int column, int row) const {
  const int index = RunIndex(column, row, column);
  return Cell{planes_[index], planes_[kAttributes + index]};
}

void ScreenModel::Fill(ScreenRect rect, Cell cell) {
  // Filling the whole area leaves its rows alike, so their order no longer matters.
  if (rect == area_) {
    Rotate(0);
  } else {
    // FillRow takes stored positions, so with rows still rotated the fill would land in the wrong
    // screen rows.
    Settle();
  }
  for (int row = rect.top; row <= rect.bottom; ++row) {
    FillRow(CellIndex(rect.left, row), rect.Width(), cell);
  }
  unjoinedRows_ |= RowSpan(rect.top, rect.bottom);
}

void ScreenModel::Rearea(ScreenRect rect) {
  // Must precede the change, as it reads the old area_; it returns early at shift 0, so Rotate
  // below still has to load the new bounds.
  Settle();
  area_ = rect;
  Rotate(0);
}

void ScreenModel::Copy(const std::uint8_t* block, std::size_t pairs) {
  Settle();
  pairs = std::min<std::size_t>(pairs, kCells);
  for (std::size_t k = 0; k < pairs; ++k) {
    planes_[k] = block[2 * k];
    planes_[kAttributes + k] = block[2 * k + 1];
  }
  // 81 pairs give 80 / 80 + 1 = 2, marking rows 1 and 2.
  if (pairs > 0) unjoinedRows_ |= RowSpan(1, static_cast<int>((pairs - 1) / kScreenColumns) + 1);
}

const ScreenCells& ScreenModel::Cells() const {
  // Read through the rotation, which stays: settling would move every row
  // of the scroll area at every frame.
  const int left = rotation_.left;
  const int right = rotation_.right;
  for (int row = 1; row <= kScreenRows; ++row) {
    if ((unjoinedRows_ & RowBit(row)) == 0) continue;
    // Split at the area's edges, because RunIndex gives -1 for a run crossing them in a rotated
    // row.
    if (left > 1) JoinRun(1, row, left - 1);
    JoinRun(left, row, right);
    if (right < kScreenColumns) JoinRun(right + 1, row, kScreenColumns);
  }
  unjoinedRows_ = 0;
  return cells_;
}

void ScreenModel::JoinRun(int column, int row, int right) const {
  const int to = CellIndex(column, row);
  const int from = RunIndex(column, row, right);
  for (int k = 0; k <= right - column; ++k) {
    cells_[static_cast<std::size_t>(to + k)] =
        Cell{planes_[static_cast<std::size_t>(from + k)], planes_[kAttributes + from + k]};
  }
}

void ScreenModel::Settle() const {
  if (shift_ == 0) return;
  const int height = area_.Height();
  const int width = area_.Width();
  for (const std::size_t plane : {std::size_t{0}, kAttributes}) {
    // Gathered in a buffer, since copying in place would overwrite rows still to be read. With
    // height 25 and shift_ 3, k = 22 wraps to stored row area_.top.
    std::array<std::uint8_t, kCells> ordered;
    for (int k = 0; k < height; ++k) {
      const int stored = area_.top + (k + shift_) % height;
      std::copy_n(&planes_[plane + CellIndex(area_.left, stored)], width, &ordered[k * width]);
    }
    for (int k = 0; k < height; ++k) {
      std::copy_n(&ordered[k * width], width,
                  &planes_[plane + CellIndex(area_.left, area_.top + k)]);
    }
  }
  Rotate(0);
}

}  // namespace lc
