#pragma once

// The bulletins as their line tables lay them down, built here independently
// of the writer: table texts in UTF-8 with "\e" for the escape byte, turned
// into code page 437 by a converter of this file's own.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bulletin/bulletin_logo.h"

namespace lc::test {

// A tally file's pair of lines as the bulletin receives them.
struct TallyPair {
  std::string name;
  std::string count;
};

namespace expected {

// The code page 437 byte of each glyph that the tables use.
inline char GlyphByte(std::string_view glyph) {
  static constexpr std::pair<std::string_view, char> kGlyphs[] = {
      {"█", '\xDB'}, {"▀", '\xDF'}, {"▄", '\xDC'}, {"┌", '\xDA'}, {"│", '\xB3'},
      {"─", '\xC4'}, {"┘", '\xD9'}, {"·", '\xFA'}, {"∙", '\xF9'},
  };
  for (const auto& [utf8, byte] : kGlyphs) {
    if (utf8 == glyph) return byte;
  }
  ADD_FAILURE() << "no glyph " << glyph;
  return '?';
}

// Table text: ASCII as it stands, "\e" the escape byte, the glyphs above.
inline std::string T(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead == '\\' && i + 1 < text.size() && text[i + 1] == 'e') {
      bytes += '\x1B';
      i += 2;
    } else if (lead < 0x80) {
      bytes += text[i++];
    } else {
      const std::size_t length = lead >= 0xE0 ? 3 : 2;
      bytes += GlyphByte(text.substr(i, length));
      i += length;
    }
  }
  return bytes;
}

inline std::string N(std::size_t count, std::string_view glyph) {
  std::string run;
  for (std::size_t i = 0; i < count; ++i) run += T(glyph);
  return run;
}

inline std::string B(std::size_t count) {
  return std::string(count, ' ');
}

inline std::string Logo(std::size_t row) {
  return std::string(kLogoRows[row - 1]);
}
inline std::string Logo(std::size_t row, std::size_t first, std::size_t last) {
  return Logo(row).substr(first - 1, last - first + 1);
}

inline std::string Notice() {
  return std::string(kNoticeText);
}

inline std::vector<std::string> MsgHeader() {
  return {
      /* M1 */ T(R"(@!)"),
      /* M2 */ T(R"(       .      ·     )") + N(39, "▄") + T(R"(   · ∙ .     ·)"),
      /* M3 */ T(R"(  ·)") + B(13) + T(R"(.)") + B(8) + Logo(1) + B(11) + T(R"(.    .)"),
      /* M4 */ T(R"(      ·    ∙    ·)") + B(8) + Logo(2) + T(R"(   .  ·)"),
      /* M5 */ T(R"(       .      ·)") + B(10) + Logo(3) + B(10) + T(R"(.)"),
      /* M6 */ T(R"(  ·)") + B(13) + T(R"(.   )") + N(39, "▀") + T(R"(      ∙         ·)"),
      /* M7 */ T(R"(   .        ∙     │   Version 1.00 Std. for Renegade BBS    │     .      ·)"),
      /* M8 */ B(18) + T(R"(│ )") + Notice() + T(R"( │·)") + B(13) + T(R"(.)"),
      /* M9 */ T(R"(  ·)") + B(13) + T(R"(.·)") + B(10) + T(R"(·)") + B(13) + T(R"(.       ·)") +
          B(10) + T(R"(·)") + B(13) + T(R"(.)"),
      /* M10 */ T(R"(  █)") + N(74, "▀") + T(R"(█)"),
      /* M11 */ T(R"(  █ ┌)") + N(70, "─") + T(R"(  █)"),
      /* M12 */ T(R"(  █ │      █)") + N(56, "▀") + T(R"(█      │ █)"),
      /* M13 */
      T(R"(  █ │      █ Members who risk deletion for dropping carrier:        █      │ █)"),
      /* M14 */ T(R"(  █ │      █)") + B(56) + T(R"(█      │ █)"),
  };
}

inline std::vector<std::string> MsgFooter() {
  return {
      /* F1 */ T(R"(  █ │      █)") + B(56) + T(R"(█      │ █)"),
      /* F2 */ T(R"(  █ │      █)") + N(56, "▄") + T(R"(█      │ █)"),
      /* F3 */ T(R"(  █  )") + N(70, "─") + T(R"(┘ █)"),
      /* F4 */ T(R"(  █)") + N(74, "▄") + T(R"(█)"),
      /* F5 */ T(R"(@9)"),
  };
}

inline std::vector<std::string> AnsHeader() {
  return {
      /* A1 */ T(R"(@!\e[2J)"),
      /* A2 */ T(R"(\e[7C\e[0m.\e[6C\e[1;30m·\e[5C\e[37m)") + N(39, "▄") + T(R"(   \e[30m)"),
      /* A3 */ T(R"(\e[A\e[62C· \e[37m∙ \e[0m.\e[5C\e[1;30m·)"),
      /* A4 */ T(R"(  ·\e[13C\e[0m.   \e[47m     \e[34m)") + Logo(1) + T(R"(\e[11C\e[40m)"),
      /* A5 */ T(R"(\e[A\e[70C\e[37;40m.    .)"),
      /* A6 */ T(R"(\e[6C\e[1;30m·    \e[37m∙    \e[30m·   \e[47m     \e[0;34;47m)") +
          Logo(2, 1, 17) + T(R"(\e[40m)"),
      /* A7 */ T(R"(\e[A\e[42C\e[47m)") + Logo(2, 18, 34) + T(R"(\e[3C\e[37;40m.  \e[1;30m·)"),
      /* A8 */ T(R"(\e[7C\e[0m.\e[6C\e[1;30m·\e[5C\e[47m     \e[0;34;47m)") + Logo(3, 1, 27) +
          T(R"(\e[40m)"),
      /* A9 */ T(R"(\e[A\e[52C\e[47m)") + Logo(3, 28, 34) + T(R"(\e[10C\e[37;40m.)"),
      /* A10 */ T(R"(  \e[1;30m·\e[13C\e[0m.   \e[1;30m)") + N(39, "▀") + T(R"(\e[6C)"),
      /* A11 */ T(R"(\e[A\e[65C\e[37m∙\e[9C\e[30m·)"),
      /* A12 */
      T(R"(   \e[0m.\e[8C\e[1m∙\e[5C\e[34;44m│   \e[33mVersion \e[0;44m1.00 \e[1;33mStd. fo\e[40m)"),
      /* A13 */ T(R"(\e[A\e[42C\e[44mr Renegade BBS    \e[34m│\e[5C\e[0m.\e[6C\e[1;30m·)"),
      /* A14 */ T(R"(\e[18C\e[34;44m│ \e[37m)") + Notice() + T(R"( \e[34m│\e[40m)"),
      /* A15 */ T(R"(\e[A\e[61C\e[30;40m·\e[13C\e[0m.)"),
      /* A16 */
      T(R"(  \e[1;30m·\e[13C\e[0m.\e[1;30m·\e[10C·\e[13C\e[0m.\e[7C\e[1;30m·\e[10C·\e[13C\e[0m.)"),
      /* A17 */ T(R"(  \e[1;47m█)") + N(62, "▀") + T(R"(\e[40m)"),
      /* A18 */ T(R"(\e[A\e[65C\e[47m)") + N(12, "▀") + T(R"(\e[30m█\e[40m)"),
      /* A19 */ T(R"(  \e[37;47m█ ┌)") + N(59, "─") + T(R"(\e[40m)"),
      /* A20 */ T(R"(\e[A\e[64C\e[47m)") + N(11, "─") + T(R"(  \e[30m█\e[40m)"),
      /* A21 */ T(R"(  \e[37;47m█ │      \e[30;40m█)") + N(49, "▀"),
      /* A22 */ T(R"(\e[A\e[61C)") + N(7, "▀") + T(R"(\e[37m█\e[47m      \e[30m│ █\e[40m)"),
      /* A23 */
      T(R"(  \e[37;47m█ │      \e[30;40m█ \e[0;36mMembers who risk deletion for dropping ca)"),
      /* A24 */ T(R"(\e[A\e[54Crrier:\e[8C\e[1;37m█\e[47m      \e[30m│ █\e[40m)"),
      /* A25 */ T(R"(  \e[37;47m█ │      \e[30;40m█\e[56C\e[37m█\e[47m      \e[30m│ █\e[40m)"),
  };
}

inline std::vector<std::string> AnsFooter() {
  const std::string a25 = AnsHeader().back();
  return {
      /* G1 */ a25,
      /* G2 */ T(R"(  \e[37;47m█ │      \e[30;40m█\e[37m)") + N(44, "▄"),
      /* G3 */ T(R"(\e[A\e[56C)") + N(12, "▄") + T(R"(█\e[47m      \e[30m│ █\e[40m)"),
      /* G4 */ T(R"(  \e[37;47m█  \e[30m)") + N(54, "─") + T(R"(\e[40m)"),
      /* G5 */ T(R"(\e[A\e[59C\e[47m)") + N(16, "─") + T(R"(┘ █\e[40m)"),
      /* G6 */ T(R"(  \e[37;47m█\e[30m)") + N(56, "▄") + T(R"(\e[40m)"),
      /* G7 */ T(R"(\e[A\e[59C\e[47m)") + N(18, "▄") + T(R"(█\e[0m)"),
      /* G8 */ T(R"(@9)"),
  };
}

inline std::string Suffix(const std::string& count) {
  return count == "1" ? " time.  " : " times. ";
}

// A name that is not empty and does not end in a blank gets one after it,
// so that "hung up" never runs into it (a name cut at 20 characters).
inline std::string Name(const TallyPair& pair) {
  return pair.name.empty() || pair.name.back() == ' ' ? pair.name : pair.name + " ";
}

// 30 - the written name's length - (the count text's length - 1) blanks,
// none when that is not above zero.
inline std::string Pad(const TallyPair& pair) {
  const long pad =
      30 - static_cast<long>(Name(pair).size()) - (static_cast<long>(pair.count.size()) - 1);
  return pad > 0 ? B(static_cast<std::size_t>(pad)) : std::string();
}

inline std::string AnsEntry(const TallyPair& pair) {
  return T(R"(  \e[37;47m█ │      \e[30;40m█ \e[0;35m)") + " " + Name(pair) +
         T(R"(hung up on BBS \e[0;1m)") + pair.count + T(R"(\e[0;35m)") + Suffix(pair.count) +
         Pad(pair) + T(R"(\e[1;37m█\e[47m      \e[30m│ █\e[40m)");
}

inline std::string MsgEntry(const TallyPair& pair) {
  return T("  █ │      █") + " " + Name(pair) + "hung up on BBS " + pair.count +
         Suffix(pair.count) + Pad(pair) + T(" █      │ █");
}

inline std::string File(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

}  // namespace expected

// The whole .ANS and .MSG for the given pairs, in file order.
inline std::string ExpectedAns(const std::vector<TallyPair>& pairs) {
  std::vector<std::string> lines = expected::AnsHeader();
  for (const TallyPair& pair : pairs) lines.push_back(expected::AnsEntry(pair));
  for (const std::string& line : expected::AnsFooter()) lines.push_back(line);
  return expected::File(lines);
}

inline std::string ExpectedMsg(const std::vector<TallyPair>& pairs) {
  std::vector<std::string> lines = expected::MsgHeader();
  for (const TallyPair& pair : pairs) lines.push_back(expected::MsgEntry(pair));
  for (const std::string& line : expected::MsgFooter()) lines.push_back(line);
  return expected::File(lines);
}

}  // namespace lc::test
