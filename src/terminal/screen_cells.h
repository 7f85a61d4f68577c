#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace lc {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// One cell of the text screen: a code page 437 character byte and an
// attribute byte (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The 80 x 25 screen, row after row from the top; cell (column, row), both
// 1-based, is at index (row - 1) * 80 + (column - 1).
using ScreenCells = std::array<Cell, kScreenColumns * kScreenRows>;

inline constexpr int CellIndex(int column, int row) {
  return (row - 1) * kScreenColumns + (column - 1);
}

// A set of screen rows as the console and the terminal pass it: bit r - 1
// stands for row r.
inline constexpr std::uint32_t RowBit(int row) {
  return 1u << (row - 1);
}

// Rows `top` to `bottom` (none when bottom < top).
inline constexpr std::uint32_t RowSpan(int top, int bottom) {
  return ((2u << (bottom - 1)) - 1) & ~(RowBit(top) - 1);
}

// A rectangle in screen coordinates, 1-based and inclusive.
struct ScreenRect {
  std::uint8_t left;
  std::uint8_t top;
  std::uint8_t right;
  std::uint8_t bottom;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  // As one 32-bit comparison: the console compares its window with the
  // last scroll at every scroll.
  friend bool operator==(const ScreenRect& a, const ScreenRect& b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
  }
};
static_assert(sizeof(ScreenRect) == sizeof(std::uint32_t));

struct CursorPosition {
  std::uint8_t column;
  std::uint8_t row;
  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

}  // namespace lc
