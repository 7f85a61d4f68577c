#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "terminal/screen_cells.h"

namespace lc {

struct TerminalSize {
  int rows;
  int columns;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// Turns frames of the 80 x 25 screen model into the bytes that bring a VT100 /
// ECMA-48 terminal with UTF-8 from the previous frame to the new one. Pure:
// it does no I/O, the caller writes the bytes.
//
// What a caller may rely on:
//  - After the bytes of a Render are written, the terminal shows every model
//    cell that fits on it (glyph, colours, blink) and its cursor stands at
//    the model's cursor (moved into the terminal when the terminal is smaller).
//  - Only cells that differ from what the terminal shows are sent. A window
//    scroll is replayed as a scroll of the terminal's rows (DECSTBM and line
//    feeds at the region's bottom) when that leaves fewer cells to draw; a
//    window narrower than the terminal is replayed the same way when the
//    cells beside it come out right or cheap to repair.
//  - Cells beyond a smaller terminal are not drawn, and nothing written
//    makes the terminal scroll (auto-wrap is expected off, see
//    ansi::kAutoWrapOff). On a larger terminal the first whole-screen clear
//    erases the whole terminal; everything else stays in its top-left 80 x 25.
//  - No cell's byte ever reaches the terminal as a control code: each is sent
//    as the UTF-8 form of its code page 437 glyph, code 0 as a space.
//  - Colours come in the PC's order and are sent in ANSI's: foreground 0-7 as
//    SGR 30-37, 8-15 as SGR 90-97, background as SGR 40-47, blink as SGR 5.
//  - The terminal is taken to blank the lines that a scroll brings in with
//    the background in force (back-colour erase, as xterm, VTE, the Linux
//    console, tmux and libvterm do); the whole-display erase is never relied
//    on for colour: every cell after it is drawn.
class TerminalRenderer {
 public:
  explicit TerminalRenderer(TerminalSize size = {kScreenRows, kScreenColumns});

  // Appends to `out` the bytes that show `cells`. `scrolls`, `dirtyRows` and
  // `wholeScreenCleared` are what Terminal::Present receives: the window
  // scrolls since the last frame, the rows that may have changed (bit r - 1
  // for row r) and whether the whole screen was cleared.
  void Render(const ScreenCells& cells, std::span<const ScreenRect> scrolls,
              std::uint32_t dirtyRows, bool wholeScreenCleared, CursorPosition cursor,
              std::string& out);

  // The terminal's content is lost or its size has changed: the next Render
  // or Redraw erases the terminal and draws every cell.
  void Invalidate(TerminalSize size);

  // Appends the bytes that show the last frame rendered again (after
  // Invalidate: in full).
  void Redraw(std::string& out);

  // The terminal's size as last given.
  TerminalSize Size() const { return size_; }

 private:
  int VisibleRows() const;
  int VisibleColumns() const;
  bool RowKnown(int row) const;
  bool RowMatches(const ScreenCells& cells, int row, int shownRow) const;
  int CellsToDraw(const ScreenCells& cells, int top, int bottom, int shift, std::uint8_t fill,
                  int enough) const;
  std::uint8_t FillFor(const ScreenCells& cells, int firstRow, int bottom) const;
  void ReplayScrolls(const ScreenCells& cells, std::span<const ScreenRect> scrolls,
                     std::uint32_t& rows, std::string& out);
  void ScrollRows(int top, int bottom, int count, std::uint8_t fill, std::string& out);
  void DrawRows(const ScreenCells& cells, std::uint32_t rows, std::string& out);
  void MoveTo(int column, int row, std::string& out);
  void SetPen(std::uint8_t attribute, std::string& out);
  void ResetPen(std::string& out);
  void WriteGlyph(int column, int row, std::uint8_t character, std::uint8_t attribute,
                  std::string& out);
  void EraseAll(std::string& out);

  TerminalSize size_;
  ScreenCells shown_{};      // what the terminal shows, in the rows it is known
  std::uint32_t staleRows_;  // rows whose look on the terminal is not known
  bool erasePending_ = false;
  bool wholeClearSeen_ = false;
  bool penKnown_ = false;
  std::uint8_t pen_ = 0;
  bool cursorKnown_ = false;
  int cursorColumn_ = 1;
  int cursorRow_ = 1;
  bool everRendered_ = false;
  ScreenCells lastFrame_{};
  CursorPosition lastCursor_{1, 1};
};

}  // namespace lc
