#include "console/screen_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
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

// Writes the run `first` to `last` of `row` in both models, as the console
// writes a text: characters numbered from `stamp` on, in one attribute.
void WriteNumberedRun(ScreenModel& model, PlainScreen& plain, int first, int row, int last,
                      int stamp) {
  const std::uint8_t attribute = Numbered(stamp).attribute;
  std::string text;
  for (int column = first; column <= last; ++column) {
    text.push_back(static_cast<char>(Numbered(stamp + column).character));
    plain.cells[CellIndex(column, row)] = Cell{Numbered(stamp + column).character, attribute};
  }
  const ScreenCells before = model.Cells();
  if (!model.WriteRun(first, row, text.data(), text.size(), attribute)) {
    // A run that the model does not store in one piece: nothing written,
    // and the console puts its cells one by one.
    ASSERT_EQ(model.Cells(), before);
    for (int column = first; column <= last; ++column) {
      model.Put(column, row, plain.cells[CellIndex(column, row)]);
    }
  }
}

TEST(ScreenModelTest, AScrolledPanelReadsLikeMovedRows) {
  ScreenModel model;
  PlainScreen plain;
  const ScreenRect panel{4, 9, 77, 20};
  for (int k = 0; k < 1000; ++k) {
    model.ScrollUp(panel, Cell{' ', 0x1F});
    plain.ScrollUp(panel, Cell{' ', 0x1F});
    WriteNumberedRun(model, plain, 6, 20, 6 + k % 30, k);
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
        WriteNumberedRun(model, plain, first, row, last, stamp);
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
