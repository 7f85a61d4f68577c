/*
 * Checks where the cursor is left when the program ends and whether a new line is needed there.
 * Each EndCase puts at most one cell on a blank screen and asks EndPositionFor for the row and the
 * new-line flag. The row is the last one visible, at most 25, and the flag is set when a visible
 * cell of that row is not blank on black. EndSequenceTest then checks the bytes that carry out
 * such a position.
 */
#include "terminal/end_position.h"

#include <gtest/gtest.h>

namespace lc {
namespace {

struct EndCase {
  const char* what;
  int row;  // of the cell changed, 0 for none
  int column;
  Cell cell;
  TerminalSize size;
  int endRow;
  bool newLine;
};

// GoogleTest finds this by its name and the argument's type, and prints the case's text instead of
// its raw bytes when a test fails.
void PrintTo(const EndCase& c, std::ostream* out) {
  *out << c.what;
}

class EndPositionTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndPositionTest, LeavesTheCursorBelowThePicture) {
  const EndCase& c = GetParam();
  ScreenCells cells{};  // blanks, light grey on black
  if (c.row != 0) cells[CellIndex(c.column, c.row)] = c.cell;
  const EndPosition end = EndPositionFor(cells, c.size);
  EXPECT_EQ(end.row, c.endRow);
  EXPECT_EQ(end.newLine, c.newLine);
}

// Rows come first, then columns, as in the sizes written out in the cases below.
constexpr TerminalSize k80x25{25, 80};

// The tests are named by index, because GoogleTest allows no spaces or punctuation in a name and
// the descriptions have both.
INSTANTIATE_TEST_SUITE_P(
    Rows, EndPositionTest,
    ::testing::Values(
        EndCase{"a blank last row", 0, 0, {}, k80x25, 25, false},
        EndCase{"white on black blanks count as blank", 25, 1, {' ', 0x0F}, k80x25, 25, false},
        EndCase{"code 0 shows as a blank", 25, 40, {0, 0x07}, k80x25, 25, false},
        EndCase{"a blank on blue is the panel", 25, 80, {' ', 0x1F}, k80x25, 25, true},
        EndCase{"a character on black", 25, 1, {'A', 0x07}, k80x25, 25, true},
        EndCase{"a row above does not matter", 24, 1, {'A', 0x4F}, k80x25, 25, false},
        EndCase{"a taller terminal: still row 25", 25, 2, {'x', 0x07}, {30, 100}, 25, true},
        EndCase{"a shorter terminal: its last row", 20, 5, {'x', 0x07}, {20, 60}, 20, true},
        EndCase{"a shorter terminal, row 25 unseen", 25, 5, {'x', 0x07}, {20, 60}, 20, false},
        EndCase{"a narrower terminal: cells beyond it unseen",
                20,
                61,
                {'x', 0x17},
                {20, 60},
                20,
                false}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::to_string(info.index); });

TEST(EndSequenceTest, MovesToTheRowAndAddsTheNewLineWhenAsked) {
  char bytes[kEndSequenceLimit];
  // The result of EndSequence marks where the bytes end, so the comparison does not rely on a
  // terminating zero.
  EXPECT_EQ(std::string_view(bytes, EndSequence({25, false}, bytes)), "\x1b[25;1H");
  EXPECT_EQ(std::string_view(bytes, EndSequence({25, true}, bytes)), "\x1b[25;1H\r\n");
  EXPECT_EQ(std::string_view(bytes, EndSequence({9, true}, bytes)), "\x1b[9;1H\r\n");
}

}  // namespace
}  // namespace lc
