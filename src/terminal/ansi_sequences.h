#pragma once

#include <string>
#include <string_view>

namespace lc::ansi {

// The ECMA-48 / VT100 control sequences the terminal view sends, by name.
// The Append* helpers add one sequence to `out`; all positions are 1-based.

inline constexpr std::string_view kEscape = "\x1b";
inline constexpr std::string_view kControlSequenceIntroducer = "\x1b[";
inline constexpr std::string_view kBell = "\a";
inline constexpr std::string_view kLineFeed = "\n";

// SGR 0: default colours, no blink.
inline constexpr std::string_view kResetAttributes = "\x1b[0m";
// ED 2: erases the whole display (the cursor stays).
inline constexpr std::string_view kEraseDisplay = "\x1b[2J";
// CAN, then a blank: finishes whatever a write cut off by the terminal left
// unfinished, an escape sequence (CAN cancels it) or the UTF-8 bytes of a
// character (the blank ends them; a terminal keeps a character's bytes
// pending across control codes). The blank is printed at the cursor, so this
// only goes before a redraw of the whole screen.
inline constexpr std::string_view kEndCutOffOutput = "\x18 ";
// DECSTBM without parameters: the scrolling region is the whole display again.
inline constexpr std::string_view kResetScrollRegion = "\x1b[r";
// DECTCEM.
inline constexpr std::string_view kHideCursor = "\x1b[?25l";
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
// DECAWM: with auto-wrap off, a glyph written in the last column never moves
// the cursor to the next line, so drawing never makes the terminal scroll.
inline constexpr std::string_view kAutoWrapOff = "\x1b[?7l";
inline constexpr std::string_view kAutoWrapOn = "\x1b[?7h";

// SGR parameters.
inline constexpr int kSgrReset = 0;
inline constexpr int kSgrBlink = 5;
inline constexpr int kSgrForeground = 30;        // + ANSI colour 0-7
inline constexpr int kSgrBrightForeground = 90;  // + ANSI colour 0-7
inline constexpr int kSgrBackground = 40;        // + ANSI colour 0-7
inline constexpr char kSgrFinal = 'm';
inline constexpr char kParameterSeparator = ';';

inline void AppendNumber(std::string& out, int value) {
  if (value >= 10) AppendNumber(out, value / 10);
  out.push_back(static_cast<char>('0' + value % 10));
}

// CUP: cursor to (row, column).
inline void AppendCursorPosition(std::string& out, int row, int column) {
  out += kControlSequenceIntroducer;
  AppendNumber(out, row);
  out.push_back(kParameterSeparator);
  AppendNumber(out, column);
  out.push_back('H');
}

// CUF: cursor `count` columns right.
inline void AppendCursorForward(std::string& out, int count) {
  out += kControlSequenceIntroducer;
  AppendNumber(out, count);
  out.push_back('C');
}

// DECSTBM: rows top to bottom become the scrolling region (the cursor goes home).
inline void AppendScrollRegion(std::string& out, int top, int bottom) {
  out += kControlSequenceIntroducer;
  AppendNumber(out, top);
  out.push_back(kParameterSeparator);
  AppendNumber(out, bottom);
  out.push_back('r');
}

}  // namespace lc::ansi
