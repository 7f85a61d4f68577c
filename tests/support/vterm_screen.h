#pragma once

#include <string>
#include <string_view>

#include "terminal/screen_cells.h"

namespace lc::test {

// A real terminal emulator (libvterm) of a given size, fed with bytes and
// read back cell by cell. Colours are reported as the PC's colour numbers
// (0 black, 1 blue, 2 green, 3 cyan, 4 red, ... 15 white) so that they
// compare with the console's attribute bytes; the emulator's default
// foreground reads as 7 and its default background as 0.
struct VtermCell {
  std::string glyph;  // UTF-8; a blank cell reads as " "
  int foreground = 7;
  int background = 0;
  bool blink = false;
};

class VtermScreen {
 public:
  VtermScreen(int rows, int columns);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes);
  // 1-based, as the console counts.
  VtermCell At(int column, int row) const;
  // The glyphs of one row as UTF-8, trailing blanks kept.
  std::string RowText(int row) const;
  CursorPosition Cursor() const;
  int Rows() const;
  int Columns() const;

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace lc::test
