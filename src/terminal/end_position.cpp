/*
 * Decides from the picture's last visible row where the cursor is left at the end, and spells that
 * place as terminal bytes.
 */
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
  // A size of 0 counts as 1 and a larger terminal as the picture's own size, so the cells read
  // stay inside the picture.
  const int row = std::clamp(static_cast<int>(size.rows), 1, kScreenRows);
  const int columns = std::clamp(static_cast<int>(size.columns), 1, kScreenColumns);
  const auto first = cells.begin() + CellIndex(1, row);
  const bool blank = std::all_of(first, first + columns, BlankOnBlack);
  return EndPosition{row, !blank};
}

std::size_t EndSequence(EndPosition end, char (&bytes)[kEndSequenceLimit]) {
  std::size_t length = 0;
  bytes[length++] = '\x1b';
  bytes[length++] = '[';
  // Row 25 gives two digits, row 7 one; with the new line the longest result is 9 bytes.
  if (end.row >= 10) bytes[length++] = static_cast<char>('0' + end.row / 10 % 10);
  bytes[length++] = static_cast<char>('0' + end.row % 10);
  for (const char c : {';', '1', 'H'}) bytes[length++] = c;
  if (end.newLine) {
    bytes[length++] = '\r';
    bytes[length++] = '\n';
  }
  return length;
}

}  // namespace lc
