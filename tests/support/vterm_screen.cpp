/*
 * Turns terminal output into what a viewer would see by running it through libvterm. Feed pushes
 * bytes into the emulator's state; At, RowText and Cursor read that state afterwards, so they
 * reflect everything fed so far. Callers count rows and columns from 1 and libvterm from 0, so At
 * and Cursor shift by one. Colours come back in the PC's order, ready to compare with attribute
 * bytes.
 */
#include "support/vterm_screen.h"

#ifdef LINECUTTER_HAVE_VTERM

#include <vterm.h>

namespace lc::test {

namespace {

// ANSI numbers colours red 1, green 2, blue 4; the PC blue 1, green 2, red 4.
int PcColour(int ansiIndex) {
  const int base = ansiIndex & 7;
  // Swaps bits 0 and 2 and keeps the green and bright bits: ANSI 1 (red) gives 4, ANSI 12 (bright
  // blue) gives 9.
  return (ansiIndex & 8) | ((base & 1) << 2) | (base & 2) | ((base & 4) >> 2);
}

// U+2550, for example, takes the three-byte branch and becomes E2 95 90.
void AppendUtf8(std::string& out, std::uint32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

int ColourNumber(const VTermColor& colour, int defaultNumber) {
  // Tested first, because a default colour also carries an ordinary colour value that would
  // otherwise be read as its number.
  if ((colour.type & (VTERM_COLOR_DEFAULT_FG | VTERM_COLOR_DEFAULT_BG)) != 0) return defaultNumber;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return PcColour(colour.indexed.idx);
  return -1;  // a colour given as RGB: never sent by the program
}

}  // namespace

struct VtermScreen::Impl {
  VTerm* terminal;
  VTermScreen* screen;
};

VtermScreen::VtermScreen(int rows, int columns) : impl_(new Impl{}) {
  impl_->terminal = vterm_new(rows, columns);
  vterm_set_utf8(impl_->terminal, 1);
  impl_->screen = vterm_obtain_screen(impl_->terminal);
  vterm_screen_reset(impl_->screen, 1);
}

VtermScreen::~VtermScreen() {
  // The screen belongs to the terminal and goes with it, so it is not freed separately.
  vterm_free(impl_->terminal);
  delete impl_;
}

void VtermScreen::Feed(std::string_view bytes) {
  vterm_input_write(impl_->terminal, bytes.data(), bytes.size());
}

VtermCell VtermScreen::At(int column, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(impl_->screen, VTermPos{row - 1, column - 1}, &cell);
  VtermCell result;
  result.glyph.clear();
  // A cell holds a base character and any combining ones; a zero ends the list early, and a blank
  // cell has zero at once.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    AppendUtf8(result.glyph, cell.chars[i]);
  }
  if (result.glyph.empty()) result.glyph = " ";
  result.foreground = ColourNumber(cell.fg, 7);
  result.background = ColourNumber(cell.bg, 0);
  result.blink = cell.attrs.blink != 0;
  return result;
}

std::string VtermScreen::RowText(int row) const {
  std::string text;
  for (int column = 1; column <= Columns(); ++column) text += At(column, row).glyph;
  return text;
}

CursorPosition VtermScreen::Cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(impl_->terminal), &position);
  // Column comes first here, while libvterm's position has the row first.
  return CursorPosition{static_cast<std::uint8_t>(position.col + 1),
                        static_cast<std::uint8_t>(position.row + 1)};
}

int VtermScreen::Rows() const {
  int rows = 0;
  int columns = 0;
  vterm_get_size(impl_->terminal, &rows, &columns);
  return rows;
}

int VtermScreen::Columns() const {
  int rows = 0;
  int columns = 0;
  vterm_get_size(impl_->terminal, &rows, &columns);
  return columns;
}

}  // namespace lc::test

#endif  // LINECUTTER_HAVE_VTERM
