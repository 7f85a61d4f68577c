#include "terminal/terminal_renderer.h"

#include <algorithm>
#include <cstring>

#include "terminal/ansi_sequences.h"
#include "terminal/cp437.h"

namespace lc {

namespace {

constexpr std::uint32_t kAllRows = (1u << kScreenRows) - 1;
// Bytes a replayed scroll costs beyond its line feeds: region, cursor
// position, region reset. A replay must save more cells than that.
constexpr int kReplayOverhead = 20;
// Up to this many unchanged cells between two changed ones on a row are
// written again rather than skipped with a cursor movement.
constexpr int kLongestRewrite = 4;
constexpr std::uint8_t kBlinkBit = 0x80;

// The PC numbers colours blue 1, green 2, red 4; ANSI red 1, green 2, blue 4.
int AnsiColour(int pcColour) {
  return ((pcColour & 1) << 2) | (pcColour & 2) | ((pcColour & 4) >> 2);
}

int ForegroundParameter(std::uint8_t attribute) {
  const int colour = attribute & 0x0F;
  return (colour < 8 ? ansi::kSgrForeground : ansi::kSgrBrightForeground) + AnsiColour(colour & 7);
}

int BackgroundParameter(std::uint8_t attribute) {
  return ansi::kSgrBackground + AnsiColour((attribute >> 4) & 7);
}

void AppendParameter(std::string& out, bool& first, int parameter) {
  if (!first) out.push_back(ansi::kParameterSeparator);
  first = false;
  ansi::AppendNumber(out, parameter);
}

}  // namespace

TerminalRenderer::TerminalRenderer(TerminalSize size) : size_(size), staleRows_(kAllRows) {}

int TerminalRenderer::VisibleRows() const {
  return std::clamp(size_.rows, 1, kScreenRows);
}

int TerminalRenderer::VisibleColumns() const {
  return std::clamp(size_.columns, 1, kScreenColumns);
}

void TerminalRenderer::Invalidate(TerminalSize size) {
  size_ = size;
  staleRows_ = kAllRows;
  erasePending_ = true;
  penKnown_ = false;
  cursorKnown_ = false;
}

void TerminalRenderer::Redraw(std::string& out) {
  const ScreenCells frame = lastFrame_;
  Render(frame, {}, kAllRows, false, lastCursor_, out);
}

void TerminalRenderer::Render(const ScreenCells& cells, std::span<const ScreenRect> scrolls,
                              std::uint32_t dirtyRows, bool wholeScreenCleared,
                              CursorPosition cursor, std::string& out) {
  const bool largerTerminal = size_.rows > kScreenRows || size_.columns > kScreenColumns;
  if (wholeScreenCleared && largerTerminal && !wholeClearSeen_) erasePending_ = true;
  if (wholeScreenCleared) wholeClearSeen_ = true;

  const std::size_t start = out.size();
  const bool fullRedraw = erasePending_;
  if (erasePending_) EraseAll(out);

  std::uint32_t rows = (dirtyRows | staleRows_) & kAllRows;
  ReplayScrolls(cells, scrolls, rows, out);
  DrawRows(cells, rows, out);
  MoveTo(std::min<int>(cursor.column, VisibleColumns()), std::min<int>(cursor.row, VisibleRows()),
         out);

  // A full redraw is long enough to be seen in passing; hide the cursor meanwhile.
  if (fullRedraw) {
    out.insert(start, ansi::kHideCursor);
    out += ansi::kShowCursor;
  }
  // Rows not marked dirty are unchanged since the last frame.
  const std::uint32_t changed = everRendered_ ? dirtyRows : kAllRows;
  for (int row = 1; row <= kScreenRows; ++row) {
    if ((changed & RowBit(row)) != 0) {
      std::copy_n(&cells[CellIndex(1, row)], kScreenColumns, &lastFrame_[CellIndex(1, row)]);
    }
  }
  everRendered_ = true;
  lastCursor_ = cursor;
}

void TerminalRenderer::EraseAll(std::string& out) {
  // Erased cells take the terminal's own colours: unknown, so all are drawn.
  ResetPen(out);
  out += ansi::kEraseDisplay;
  staleRows_ = kAllRows;
  erasePending_ = false;
}

bool TerminalRenderer::RowKnown(int row) const {
  return (staleRows_ & RowBit(row)) == 0;
}

// Whether terminal row `shownRow` shows exactly the visible cells of model row `row`.
bool TerminalRenderer::RowMatches(const ScreenCells& cells, int row, int shownRow) const {
  static_assert(sizeof(Cell) == 2, "cells compare as bytes");
  return RowKnown(shownRow) &&
         std::memcmp(&cells[CellIndex(1, row)], &shown_[CellIndex(1, shownRow)],
                     VisibleColumns() * sizeof(Cell)) == 0;
}

// The cells of rows top to bottom left to draw if the terminal's rows were
// first scrolled up by `shift`, the rows coming in from below blank in
// `fill`; counting stops once `enough` is reached.
int TerminalRenderer::CellsToDraw(const ScreenCells& cells, int top, int bottom, int shift,
                                  std::uint8_t fill, int enough) const {
  const Cell blank{' ', fill};
  int count = 0;
  for (int row = top; row <= bottom && count < enough; ++row) {
    const Cell* wanted = &cells[CellIndex(1, row)];
    if (row + shift > bottom) {
      count += static_cast<int>(std::count_if(wanted, wanted + VisibleColumns(),
                                              [&blank](const Cell& c) { return c != blank; }));
    } else if (!RowKnown(row + shift)) {
      count += VisibleColumns();
    } else if (!RowMatches(cells, row, row + shift)) {
      const Cell* shown = &shown_[CellIndex(1, row + shift)];
      for (int column = 0; column < VisibleColumns(); ++column) {
        if (wanted[column] != shown[column]) ++count;
      }
    }
  }
  return count;
}

// The attribute most of the cells scrolled in from below end up with, so that
// the fewest need drawing after the terminal blanks them. Never blinking: a
// blank's blink does not show, and terminals differ in whether they keep it.
std::uint8_t TerminalRenderer::FillFor(const ScreenCells& cells, int firstRow, int bottom) const {
  std::array<int, 128> counts{};
  for (int row = firstRow; row <= bottom; ++row) {
    for (int column = 1; column <= VisibleColumns(); ++column) {
      ++counts[cells[CellIndex(column, row)].attribute & 0x7F];
    }
  }
  return static_cast<std::uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

void TerminalRenderer::ReplayScrolls(const ScreenCells& cells, std::span<const ScreenRect> scrolls,
                                     std::uint32_t& rows, std::string& out) {
  std::size_t next = 0;
  while (next < scrolls.size()) {
    const ScreenRect rect = scrolls[next];
    int count = 0;
    while (next < scrolls.size() && scrolls[next] == rect) {
      ++count;
      ++next;
    }
    // The terminal scrolls whole rows: the rows of the window that it shows.
    const int top = rect.top;
    const int bottom = std::min<int>(rect.bottom, VisibleRows());
    if (bottom - top < 1 || count > bottom - top) continue;
    const std::uint8_t fill = FillFor(cells, bottom - count + 1, bottom);
    const int replayCost =
        CellsToDraw(cells, top, bottom, count, fill, kScreenColumns * kScreenRows) + count +
        kReplayOverhead;
    if (CellsToDraw(cells, top, bottom, 0, fill, replayCost + 1) <= replayCost) continue;
    ScrollRows(top, bottom, count, fill, out);
    rows |= RowSpan(top, bottom);
  }
}

void TerminalRenderer::ScrollRows(int top, int bottom, int count, std::uint8_t fill,
                                  std::string& out) {
  // Lines scrolled in are blank in the colours in force (back-colour erase).
  // On a wider terminal they reach beyond column 80, which must keep the
  // terminal's own blank: there they come in uncoloured and are drawn.
  const bool wider = size_.columns > kScreenColumns;
  if (wider) {
    ResetPen(out);
  } else {
    SetPen(fill, out);
  }
  ansi::AppendScrollRegion(out, top, bottom);
  ansi::AppendCursorPosition(out, bottom, 1);
  for (int i = 0; i < count; ++i) out += ansi::kLineFeed;
  out += ansi::kResetScrollRegion;
  cursorKnown_ = false;

  for (int row = top; row + count <= bottom; ++row) {
    std::copy_n(&shown_[CellIndex(1, row + count)], kScreenColumns, &shown_[CellIndex(1, row)]);
    if (RowKnown(row + count)) {
      staleRows_ &= ~RowBit(row);
    } else {
      staleRows_ |= RowBit(row);
    }
  }
  const int firstNew = bottom - count + 1;
  if (wider) {
    staleRows_ |= RowSpan(firstNew, bottom);
  } else {
    std::fill(&shown_[CellIndex(1, firstNew)], &shown_[CellIndex(1, bottom + 1)], Cell{' ', fill});
    staleRows_ &= ~RowSpan(firstNew, bottom);
  }
}

void TerminalRenderer::DrawRows(const ScreenCells& cells, std::uint32_t rows, std::string& out) {
  for (int row = 1; row <= VisibleRows(); ++row) {
    if ((rows & RowBit(row)) == 0 || RowMatches(cells, row, row)) continue;
    const bool known = RowKnown(row);
    staleRows_ &= ~RowBit(row);
    for (int column = 1; column <= VisibleColumns(); ++column) {
      const Cell& cell = cells[CellIndex(column, row)];
      if (known && shown_[CellIndex(column, row)] == cell) continue;
      MoveTo(column, row, out);
      WriteGlyph(column, row, cell.character, cell.attribute, out);
    }
  }
}

void TerminalRenderer::WriteGlyph(int column, int row, std::uint8_t character,
                                  std::uint8_t attribute, std::string& out) {
  SetPen(attribute, out);
  out += Cp437ToUtf8(character);
  shown_[CellIndex(column, row)] = Cell{character, attribute};
  // In the terminal's last column the cursor's next place differs between
  // terminals (it stays, or waits to wrap): position it afresh next time.
  if (column >= size_.columns) {
    cursorKnown_ = false;
  } else {
    cursorColumn_ = column + 1;
  }
}

void TerminalRenderer::MoveTo(int column, int row, std::string& out) {
  if (cursorKnown_ && cursorRow_ == row && cursorColumn_ == column) return;
  if (cursorKnown_ && cursorRow_ == row && cursorColumn_ < column) {
    const int gap = column - cursorColumn_;
    bool rewrite = gap <= kLongestRewrite && penKnown_;
    for (int c = cursorColumn_; rewrite && c < column; ++c) {
      rewrite = RowKnown(row) && shown_[CellIndex(c, row)].attribute == pen_;
    }
    if (rewrite) {
      for (int c = cursorColumn_; c < column; ++c) {
        out += Cp437ToUtf8(shown_[CellIndex(c, row)].character);
      }
    } else {
      ansi::AppendCursorForward(out, gap);
    }
  } else {
    ansi::AppendCursorPosition(out, row, column);
  }
  cursorKnown_ = true;
  cursorRow_ = row;
  cursorColumn_ = column;
}

void TerminalRenderer::SetPen(std::uint8_t attribute, std::string& out) {
  if (penKnown_ && pen_ == attribute) return;
  out += ansi::kControlSequenceIntroducer;
  bool first = true;
  const bool blink = (attribute & kBlinkBit) != 0;
  if (!penKnown_ || ((pen_ & kBlinkBit) != 0 && !blink)) {
    // Blink can only be switched off by a reset, which takes the colours too.
    AppendParameter(out, first, ansi::kSgrReset);
    if (blink) AppendParameter(out, first, ansi::kSgrBlink);
    AppendParameter(out, first, ForegroundParameter(attribute));
    AppendParameter(out, first, BackgroundParameter(attribute));
  } else {
    if (blink && (pen_ & kBlinkBit) == 0) AppendParameter(out, first, ansi::kSgrBlink);
    if ((pen_ & 0x0F) != (attribute & 0x0F)) {
      AppendParameter(out, first, ForegroundParameter(attribute));
    }
    if ((pen_ & 0x70) != (attribute & 0x70)) {
      AppendParameter(out, first, BackgroundParameter(attribute));
    }
  }
  out.push_back(ansi::kSgrFinal);
  penKnown_ = true;
  pen_ = attribute;
}

void TerminalRenderer::ResetPen(std::string& out) {
  out += ansi::kResetAttributes;
  penKnown_ = false;
}

}  // namespace lc
