/*
 * Builds the fixed top and bottom of two versions of one bulletin picture, as vectors of lines in
 * the order they are to be written. Small helpers repeat glyphs and glue pieces together, and each
 * call builds a fresh vector from constants, with no shared state. The plain version spells out
 * every column, while the ANSI version skips blanks with cursor moves, so a change to a row's
 * width has to be made in both.
 */
#include "bulletin/bulletin_lines.h"

#include <initializer_list>

#include "bulletin/bulletin_logo.h"

namespace lc {

namespace {

// These are single code page 437 bytes, so one byte fills one column and a repeat count is also a
// width.
constexpr char kUpperHalf = '\xDF';
constexpr char kLowerHalf = '\xDC';
constexpr char kHorizontal = '\xC4';

// The views may point at temporaries such as the result of Run, which live until the calling
// expression ends; the text is copied into the new string before then.
std::string Join(std::initializer_list<std::string_view> parts) {
  std::string line;
  for (std::string_view part : parts) line += part;
  return line;
}

std::string Run(char glyph, std::size_t count) {
  return std::string(count, glyph);
}
std::string Blanks(std::size_t count) {
  return std::string(count, ' ');
}

// Columns `first` to `last` (1-based, inclusive) of logo row `row`.
std::string_view LogoColumns(std::size_t row, std::size_t first, std::size_t last) {
  // For example, row 2, columns 18 to 34 becomes kLogoRows[1].substr(17, 17). A `first` more than
  // one past the row's end makes substr throw, while a `last` beyond it only shortens the piece.
  return kLogoRows[row - 1].substr(first - 1, last - first + 1);
}

// The panel row without text, just under the title and just above the bottom edge.
std::string MsgBlankPanelRow() {
  return Join({"  \xDB \xB3      \xDB", Blanks(56), "\xDB      \xB3 \xDB"});
}
// The skip leaves the cells as they were, so the row looks blank only because the header clears
// the screen first. The left edge takes 12 columns and the skip 56, which puts the right edge at
// column 69, as in the plain row.
std::string AnsBlankPanelRow() {
  // The interior's 56 columns are skipped, not written.
  return "  \x1B[37;47m\xDB \xB3      \x1B[30;40m\xDB\x1B[56C"
         "\x1B[37m\xDB\x1B[47m      \x1B[30m\xB3 \xDB\x1B[40m";
}

}  // namespace

std::vector<std::string> MsgHeaderLines() {
  // Every panel row from the frame's top down adds up to 78 columns, for example 2 + 1 + 74 + 1
  // for the top edge.
  return {
      "@!",
      Join({"       .      \xFA     ", Run(kLowerHalf, 39), "   \xFA \xF9 .     \xFA"}),
      Join({"  \xFA", Blanks(13), ".", Blanks(8), kLogoRows[0], Blanks(11), ".    ."}),
      Join({"      \xFA    \xF9    \xFA", Blanks(8), kLogoRows[1], "   .  \xFA"}),
      Join({"       .      \xFA", Blanks(10), kLogoRows[2], Blanks(10), "."}),
      Join({"  \xFA", Blanks(13), ".   ", Run(kUpperHalf, 39), "      \xF9         \xFA"}),
      "   .        \xF9     \xB3   Version 1.00 Std. for Renegade BBS    \xB3     .      \xFA",
      Join({Blanks(18), "\xB3 ", kNoticeText, " \xB3\xFA", Blanks(13), "."}),
      Join({"  \xFA", Blanks(13), ".\xFA", Blanks(10), "\xFA", Blanks(13), ".       \xFA",
            Blanks(10), "\xFA", Blanks(13), "."}),
      Join({"  \xDB", Run(kUpperHalf, 74), "\xDB"}),
      Join({"  \xDB \xDA", Run(kHorizontal, 70), "  \xDB"}),
      Join({"  \xDB \xB3      \xDB", Run(kUpperHalf, 56), "\xDB      \xB3 \xDB"}),
      "  \xDB \xB3      \xDB Members who risk deletion for dropping carrier:        "
      "\xDB      \xB3 \xDB",
      MsgBlankPanelRow(),
  };
}

std::vector<std::string> MsgFooterLines() {
  return {
      MsgBlankPanelRow(),
      Join({"  \xDB \xB3      \xDB", Run(kLowerHalf, 56), "\xDB      \xB3 \xDB"}),
      Join({"  \xDB  ", Run(kHorizontal, 70), "\xD9 \xDB"}),
      Join({"  \xDB", Run(kLowerHalf, 74), "\xDB"}),
      std::string(kClosingLine),
  };
}

std::vector<std::string> AnsHeaderLines() {
  // A line starting with cursor-up finishes the row above it, so such pairs must stay adjacent and
  // in order. Its forward count equals the columns the first half filled: the frame's top draws 3
  // + 62 = 65, then skips 65 and adds 12 + 1 to reach 78. That first half is exactly 77 bytes with
  // its escapes, so nothing more fits. The 61-column skip after the notice likewise needs a
  // 39-character kNoticeText, since 18 + 2 + 39 + 2 = 61.
  return {
      "@!\x1B[2J",
      Join({"\x1B[7C\x1B[0m.\x1B[6C\x1B[1;30m\xFA\x1B[5C\x1B[37m", Run(kLowerHalf, 39),
            "   \x1B[30m"}),
      "\x1B[A\x1B[62C\xFA \x1B[37m\xF9 \x1B[0m.\x1B[5C\x1B[1;30m\xFA",
      Join({"  \xFA\x1B[13C\x1B[0m.   \x1B[47m     \x1B[34m", kLogoRows[0], "\x1B[11C\x1B[40m"}),
      "\x1B[A\x1B[70C\x1B[37;40m.    .",
      Join({"\x1B[6C\x1B[1;30m\xFA    \x1B[37m\xF9    \x1B[30m\xFA   \x1B[47m     \x1B[0;34;47m",
            LogoColumns(2, 1, 17), "\x1B[40m"}),
      Join({"\x1B[A\x1B[42C\x1B[47m", LogoColumns(2, 18, 34),
            "\x1B[3C\x1B[37;40m.  \x1B[1;30m\xFA"}),
      Join({"\x1B[7C\x1B[0m.\x1B[6C\x1B[1;30m\xFA\x1B[5C\x1B[47m     \x1B[0;34;47m",
            LogoColumns(3, 1, 27), "\x1B[40m"}),
      Join({"\x1B[A\x1B[52C\x1B[47m", LogoColumns(3, 28, 34), "\x1B[10C\x1B[37;40m."}),
      Join({"  \x1B[1;30m\xFA\x1B[13C\x1B[0m.   \x1B[1;30m", Run(kUpperHalf, 39), "\x1B[6C"}),
      "\x1B[A\x1B[65C\x1B[37m\xF9\x1B[9C\x1B[30m\xFA",
      "   \x1B[0m.\x1B[8C\x1B[1m\xF9\x1B[5C\x1B[34;44m\xB3   \x1B[33mVersion \x1B[0;44m1.00 "
      "\x1B[1;33mStd. fo\x1B[40m",
      "\x1B[A\x1B[42C\x1B[44mr Renegade BBS    \x1B[34m\xB3\x1B[5C\x1B[0m.\x1B[6C\x1B[1;30m\xFA",
      Join({"\x1B[18C\x1B[34;44m\xB3 \x1B[37m", kNoticeText, " \x1B[34m\xB3\x1B[40m"}),
      "\x1B[A\x1B[61C\x1B[30;40m\xFA\x1B[13C\x1B[0m.",
      "  \x1B[1;30m\xFA\x1B[13C\x1B[0m.\x1B[1;30m\xFA\x1B[10C\xFA\x1B[13C\x1B[0m."
      "\x1B[7C\x1B[1;30m\xFA\x1B[10C\xFA\x1B[13C\x1B[0m.",
      Join({"  \x1B[1;47m\xDB", Run(kUpperHalf, 62), "\x1B[40m"}),
      Join({"\x1B[A\x1B[65C\x1B[47m", Run(kUpperHalf, 12), "\x1B[30m\xDB\x1B[40m"}),
      Join({"  \x1B[37;47m\xDB \xDA", Run(kHorizontal, 59), "\x1B[40m"}),
      Join({"\x1B[A\x1B[64C\x1B[47m", Run(kHorizontal, 11), "  \x1B[30m\xDB\x1B[40m"}),
      Join({"  \x1B[37;47m\xDB \xB3      \x1B[30;40m\xDB", Run(kUpperHalf, 49)}),
      Join({"\x1B[A\x1B[61C", Run(kUpperHalf, 7),
            "\x1B[37m\xDB\x1B[47m      \x1B[30m\xB3 \xDB\x1B[40m"}),
      "  \x1B[37;47m\xDB \xB3      \x1B[30;40m\xDB "
      "\x1B[0;36mMembers who risk deletion for dropping ca",
      "\x1B[A\x1B[54Crrier:\x1B[8C\x1B[1;37m\xDB\x1B[47m      \x1B[30m\xB3 \xDB\x1B[40m",
      AnsBlankPanelRow(),
  };
}

std::vector<std::string> AnsFooterLines() {
  // The splits again match the plain rows: 44 + 12 = 56 for the panel's edge, 54 + 16 = 70 for the
  // line below it and 56 + 18 = 74 for the frame. The last picture row ends with a full colour
  // reset, so the panel's colours do not carry on past it.
  return {
      AnsBlankPanelRow(),
      Join({"  \x1B[37;47m\xDB \xB3      \x1B[30;40m\xDB\x1B[37m", Run(kLowerHalf, 44)}),
      Join({"\x1B[A\x1B[56C", Run(kLowerHalf, 12), "\xDB\x1B[47m      \x1B[30m\xB3 \xDB\x1B[40m"}),
      Join({"  \x1B[37;47m\xDB  \x1B[30m", Run(kHorizontal, 54), "\x1B[40m"}),
      Join({"\x1B[A\x1B[59C\x1B[47m", Run(kHorizontal, 16), "\xD9 \xDB\x1B[40m"}),
      Join({"  \x1B[37;47m\xDB\x1B[30m", Run(kLowerHalf, 56), "\x1B[40m"}),
      Join({"\x1B[A\x1B[59C\x1B[47m", Run(kLowerHalf, 18), "\xDB\x1B[0m"}),
      std::string(kClosingLine),
  };
}

std::string_view PluralSuffix(std::string_view countText) {
  // The text is compared, not a number, so "01" or " 1" would take the plural. The padding after
  // "time." makes up for the missing "s" and keeps the right edge in place.
  return countText == "1" ? " time.  " : " times. ";
}

}  // namespace lc
