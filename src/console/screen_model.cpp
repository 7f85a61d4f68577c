#include "console/screen_model.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace lc {

static_assert(sizeof(Cell) == sizeof(std::uint16_t));

ScreenModel::ScreenModel() {
  cells_.fill(Cell{' ', 0x07});
}

bool ScreenModel::Rotated(int column, int row) const {
  return shift_ != 0 && row >= area_.top && row <= area_.bottom && column >= area_.left &&
         column <= area_.right;
}

int ScreenModel::StoredRow(int column, int row) const {
  return Rotated(column, row) ? RotatedRow(row) : row;
}

Cell ScreenModel::At(int column, int row) const {
  return cells_[CellIndex(column, StoredRow(column, row))];
}

void ScreenModel::Fill(ScreenRect rect, Cell cell) {
  // Filling the whole area leaves its rows alike, so their order no longer matters.
  if (rect == area_) {
    shift_ = 0;
  } else {
    Settle();
  }
  for (int row = rect.top; row <= rect.bottom; ++row) {
    FillCells(&cells_[CellIndex(rect.left, row)], rect.Width(), cell);
  }
}

void ScreenModel::Rearea(ScreenRect rect) {
  Settle();
  area_ = rect;
}

void ScreenModel::Copy(const std::uint8_t* block, std::size_t pairs) {
  Settle();
  pairs = std::min(pairs, cells_.size());
  for (std::size_t k = 0; k < pairs; ++k) cells_[k] = Cell{block[2 * k], block[2 * k + 1]};
}

const ScreenCells& ScreenModel::Cells() const {
  Settle();
  return cells_;
}

void ScreenModel::Settle() const {
  if (shift_ == 0) return;
  const int height = area_.Height();
  const int width = area_.Width();
  std::array<Cell, kScreenColumns * kScreenRows> ordered;
  for (int k = 0; k < height; ++k) {
    const int stored = area_.top + (k + shift_) % height;
    std::copy_n(&cells_[CellIndex(area_.left, stored)], width, &ordered[k * width]);
  }
  for (int k = 0; k < height; ++k) {
    std::copy_n(&ordered[k * width], width, &cells_[CellIndex(area_.left, area_.top + k)]);
  }
  shift_ = 0;
}

}  // namespace lc
