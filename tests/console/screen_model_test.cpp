#include "console/screen_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "support/test_random.h"
namespace lc::test {
namespace {

// The plain model: rows moved one by one on every scroll.
struct PlainScreen {
  PlainScreen() { cells.fill(Cell{' ', 0x07}); }
  void Fill(ScreenRect rect, Cell cell) {
    for (int row = rect.top; row <= rect.bottom; ++row) {
      for (int column = rect.left; column <= rect.right; ++column) {
        cells[CellIndex(column, row)] = cell;
      }
    }
  }
  void ScrollUp(ScreenRect rect, Cell blank) {
    for (int row = rect.top; row < rect.bottom; ++row) {
      for (int column = rect.left; column <= rect.right; ++column) {
        cells[CellIndex(column, row)] = cells[CellIndex(column, row + 1)];
      }
    }
    Fill(ScreenRect{rect.left, rect.bottom, rect.right, rect.bottom}, blank);
  }
  ScreenCells cells;
};

Cell Numbered(int n) {
  return Cell{static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)};
}

TEST(ScreenModelTest, AScrolledPanelReadsLikeMovedRows) {
  ScreenModel model;
  PlainScreen plain;
  const ScreenRect panel{4, 9, 77, 20};
  for (int k = 0; k < 1000; ++k) {
    model.ScrollUp(panel, Cell{' ', 0x1F});
    plain.ScrollUp(panel, Cell{' ', 0x1F});
    Cell* run = model.Run(6, 20, 6 + k % 30);
    for (int column = 6; column <= 6 + k % 30; ++column) {
      run[column - 6] = Numbered(k + column);
      plain.cells[CellIndex(column, 20)] = Numbered(k + column);
    }
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        ASSERT_EQ(model.At(column, row), plain.cells[CellIndex(column, row)])
            << k << ": " << column << "," << row;
      }
    }
  }
  EXPECT_EQ(model.Cells(), plain.cells);
}

// Random writes, fills, scrolls of a few rectangles, copies and reads, each
// checked against the plain model.
TEST(ScreenModelTest, EveryOperationMatchesThePlainModel) {
  TestRandom random(20261222);
  const ScreenRect rects[] = {{4, 9, 77, 20},  {1, 1, 80, 25},   {1, 23, 80, 25},
                              {11, 5, 70, 20}, {30, 12, 30, 12}, {1, 3, 40, 3}};
  ScreenModel model;
  PlainScreen plain;
  int stamp = 0;
  for (int step = 0; step < 20000; ++step) {
    const ScreenRect rect = rects[random.Below(std::size(rects))];
    const Cell cell = Numbered(++stamp);
    switch (random.Below(8)) {
      case 0:
        model.Fill(rect, cell);
        plain.Fill(rect, cell);
        break;
      case 1:
      case 2:
      case 3:
        model.ScrollUp(rect, cell);
        plain.ScrollUp(rect, cell);
        break;
      case 4: {
        std::vector<std::uint8_t> block(2 * random.Below(300));
        for (std::uint8_t& byte : block) byte = static_cast<std::uint8_t>(random.Next());
        model.Copy(block.data(), block.size() / 2);
        if (!block.empty()) std::memcpy(plain.cells.data(), block.data(), block.size());
        break;
      }
      case 5:
        ASSERT_EQ(model.Cells(), plain.cells) << step;
        break;
      default: {
        // A run inside one row of the rectangle, as the console writes.
        const int row = random.Between(rect.top, rect.bottom);
        const int first = random.Between(1, kScreenColumns);
        const int last = random.Between(first, kScreenColumns);
        Cell* run = model.Run(first, row, last);
        for (int column = first; column <= last; ++column) {
          run[column - first] = Numbered(stamp + column);
          plain.cells[CellIndex(column, row)] = Numbered(stamp + column);
        }
        break;
      }
    }
    const int column = random.Between(1, kScreenColumns);
    const int row = random.Between(1, kScreenRows);
    ASSERT_EQ(model.At(column, row), plain.cells[CellIndex(column, row)]) << step;
  }
  EXPECT_EQ(model.Cells(), plain.cells);
}

}  // namespace
}  // namespace lc::test
