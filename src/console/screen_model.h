#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/few_bytes.h"
#include "terminal/screen_cells.h"

namespace lc {

// The console's 80 x 25 cells, kept so that writing a text and scrolling a
// rectangle up by a row cost a few stores of 16 bytes:
//  - the characters and the attributes are two planes of 2000 bytes, so a
//    text's characters are copied as they are and its attribute filled in,
//    with no byte spread into a cell;
//  - the rows of one rectangle, the scroll area, may be stored in rotated
//    order: a scroll turns the rotation on by one and writes only the row
//    that comes in at the bottom, moving no cell.
// Every read sees each cell in its place: At, and Cells, which puts the
// planes together, reading through the rotation, for the rows changed since
// it was last asked (a matter of a microsecond that the console pays once a
// frame).
//
// Cells outside the rectangle written, filled or scrolled never change.
class ScreenModel {
 public:
  ScreenModel();

  // Cell (column, row), both 1-based.
  Cell At(int column, int row) const;
  // Characters and the attribute they are written in, one of the runs that
  // WriteRuns puts one after another.
  struct TextRun {
    const char* text;
    std::size_t count;
    std::uint8_t attribute;
  };
  // Writes the runs one after another from (column, row) on, within the row
  // (1 to 80 characters in all), and returns true; or writes nothing and
  // returns false when they reach both into the columns of rows that scrolls
  // have rotated and out of them, whose cells are not stored one after
  // another: those are written one by one (Put). Inline, as Put: the console
  // writes runs at every write, and calls nothing for it.
  template <std::size_t Runs>
  bool WriteRuns(int column, int row, const TextRun (&runs)[Runs]) {
    std::size_t count = 0;
#pragma GCC unroll 8
    for (const TextRun& run : runs) count += run.count;
    const int index = RunIndex(column, row, column + static_cast<int>(count) - 1);
    if (index < 0) return false;
    std::uint8_t* at = &planes_[static_cast<std::size_t>(index)];
#pragma GCC unroll 8
    for (const TextRun& run : runs) {
      const std::uint64_t attributes[2] = {kEveryByte * run.attribute, kEveryByte * run.attribute};
      ForFewBytes(run.count, [&](std::size_t offset, auto size) {
        std::memcpy(at + offset, run.text + offset, size);
        std::memcpy(at + kAttributes + offset, attributes, size);
      });
      at += run.count;
    }
    unjoinedRows_ |= RowBit(row);
    return true;
  }
  bool WriteRun(int column, int row, const char* text, std::size_t count, std::uint8_t attribute) {
    const TextRun run[] = {{text, count, attribute}};
    return WriteRuns(column, row, run);
  }
  void Put(int column, int row, Cell cell) {
    std::uint8_t* at = &planes_[RunIndex(column, row, column)];
    at[0] = cell.character;
    at[kAttributes] = cell.attribute;
    unjoinedRows_ |= RowBit(row);
  }
  // Gives every cell of `rect` the value `cell`.
  void Fill(ScreenRect rect, Cell cell);
  // Moves the rows of `rect` up by one: its top row's content is lost and
  // its bottom row becomes `blank`. Inline: the scan's panel scrolls at
  // every report.
  void ScrollUp(ScreenRect rect, Cell blank) {
    if (rect != area_) Rearea(rect);
    unjoinedRows_ |= RowSpan(rect.top, rect.bottom);
    // The stored row of the top row, whose content is lost, becomes the
    // bottom row: with the rows rotated by shift_ it is shift_ rows below.
    FillRow(CellIndex(area_.left, area_.top) + rotation_.offset, area_.Width(), blank);
    if (++shift_ == area_.Height()) {
      Rotate(0);
    } else {
      // Rotate(shift_), step by step.
      rotation_.rows = static_cast<unsigned>(area_.Height());
      --rotation_.unwrappedRows;
      rotation_.offset += kScreenColumns;
      rotation_.wrappedOffset += kScreenColumns;
    }
  }
  // Copies `pairs` (character, attribute) pairs onto the screen from row 1,
  // column 1 (at most the whole screen).
  void Copy(const std::uint8_t* block, std::size_t pairs);
  // The whole screen, row after row; valid until the next call.
  const ScreenCells& Cells() const;

 private:
  static constexpr int kCells = kScreenColumns * kScreenRows;
  // The characters are planes_[0, kCells), the attributes the kCells after.
  static constexpr std::size_t kAttributes = kCells;
  static constexpr std::uint64_t kEveryByte = 0x0101010101010101;

  // The index in the characters' plane of the cells `column` to `right` of
  // `row`, stored one after another; -1 when they are not (never so for a
  // single cell).
  int RunIndex(int column, int row, int right) const {
    const int index = CellIndex(column, row);
    const auto fromTop = static_cast<unsigned>(row - rotation_.top);
    if (fromTop >= rotation_.rows) return index;
    if (column >= rotation_.left && right <= rotation_.right) {
      return index +
             (fromTop < rotation_.unwrappedRows ? rotation_.offset : rotation_.wrappedOffset);
    }
    // Only a run of a row of the area that reaches both into the area's
    // columns and out of them has no one stored row.
    return right >= rotation_.left && column <= rotation_.right ? -1 : index;
  }
  // Gives the `width` (1 to 80) cells stored from `index` on the value `cell`.
  void FillRow(int index, int width, Cell cell) {
    std::uint8_t* at = &planes_[index];
    const std::uint64_t characters[2] = {kEveryByte * cell.character, kEveryByte * cell.character};
    const std::uint64_t attributes[2] = {kEveryByte * cell.attribute, kEveryByte * cell.attribute};
    ForFewBytes(static_cast<std::size_t>(width), [&](std::size_t offset, auto size) {
      std::memcpy(at + offset, characters, size);
      std::memcpy(at + kAttributes + offset, attributes, size);
    });
  }
  // Makes `shift` the area's rotation.
  void Rotate(int shift) const {
    const int height = area_.Height();
    shift_ = shift;
    rotation_ = Rotation{area_.top,
                         shift == 0 ? 0u : static_cast<unsigned>(height),
                         area_.left,
                         area_.right,
                         static_cast<unsigned>(height - shift),
                         shift * kScreenColumns,
                         (shift - height) * kScreenColumns};
  }
  // Stores the scroll area's rows in order again.
  void Settle() const;
  // Puts the cells `column` to `right` of `row` (all within the rotated
  // columns, or none) together into cells_.
  void JoinRun(int column, int row, int right) const;
  // Makes `rect` the scroll area, its rows in order.
  void Rearea(ScreenRect rect);

  // Settling reorders rows without changing what any read sees, so the
  // observers may do it.
  mutable std::array<std::uint8_t, 2 * kCells> planes_;
  mutable ScreenRect area_{1, 1, kScreenColumns, kScreenRows};
  // Row area_.top + k of the screen is stored in row area_.top + (k + shift_)
  // mod the area's height.
  mutable int shift_ = 0;
  // The same in the terms that RunIndex reads: the `rows` rows from `top`
  // (none while shift_ is 0) keep the cells of the columns `left` to `right`
  // `offset` cells further on, or from `unwrappedRows` below `top` on,
  // `wrappedOffset` (the height's rows fewer).
  struct Rotation {
    int top;
    unsigned rows;
    int left;
    int right;
    unsigned unwrappedRows;
    int offset;
    int wrappedOffset;
  };
  mutable Rotation rotation_{};  // Rotate(0) of the first area, from the constructor
  // What Cells gave last, and the rows whose cells have changed since: only
  // those are put together again, as a frame shows the few rows a report
  // wrote while a test's terminal may be shown every write.
  mutable ScreenCells cells_;
  mutable std::uint32_t unjoinedRows_ = RowSpan(1, kScreenRows);
};

}  // namespace lc
