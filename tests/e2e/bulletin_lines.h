#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lc::test {

// Lines of the bulletins that a whole run writes, built from their fixed
// layout in code page 437 (without line ends): the panel's rows around the
// entries and one entry row per user.
namespace bulletin {

inline std::string Run(int count, char glyph) {
  return std::string(static_cast<std::size_t>(count), glyph);
}

inline constexpr std::string_view kPanelLeft = "  \xDB \xB3      \xDB";
inline constexpr std::string_view kPanelRight = "\xDB      \xB3 \xDB";

inline std::string PlainSuffix(std::string_view count) {
  return count == "1" ? " time.  " : " times. ";
}

// 30 - the name's length - (the count text's length - 1) blanks, none when
// that is not above zero.
inline std::string Pad(std::string_view name, std::string_view count) {
  const long pad = 30 - static_cast<long>(name.size()) - (static_cast<long>(count.size()) - 1);
  return pad > 0 ? std::string(static_cast<std::size_t>(pad), ' ') : std::string();
}

inline std::string PlainEntry(std::string_view name, std::string_view count) {
  return std::string(kPanelLeft) + " " + std::string(name) + "hung up on BBS " +
         std::string(count) + PlainSuffix(count) + Pad(name, count) + " " +
         std::string(kPanelRight);
}

inline std::string AnsiEntry(std::string_view name, std::string_view count) {
  return "  \x1b[37;47m\xDB \xB3      \x1b[30;40m\xDB \x1b[0;35m " + std::string(name) +
         "hung up on BBS \x1b[0;1m" + std::string(count) + "\x1b[0;35m" + PlainSuffix(count) +
         Pad(name, count) + "\x1b[1;37m\xDB\x1b[47m      \x1b[30m\xB3 \xDB\x1b[40m";
}

// .MSG lines M10 to M14, before the entries.
inline std::vector<std::string> PlainPanelTop() {
  return {
      "  \xDB" + Run(74, '\xDF') + "\xDB",
      "  \xDB \xDA" + Run(70, '\xC4') + "  \xDB",
      std::string(kPanelLeft) + Run(56, '\xDF') + std::string(kPanelRight),
      std::string(kPanelLeft) + " Members who risk deletion for dropping carrier:" + Run(8, ' ') +
          std::string(kPanelRight),
      std::string(kPanelLeft) + Run(56, ' ') + std::string(kPanelRight),
  };
}

// .MSG lines F1 to F5, after the entries.
inline std::vector<std::string> PlainPanelBottom() {
  return {
      std::string(kPanelLeft) + Run(56, ' ') + std::string(kPanelRight),
      std::string(kPanelLeft) + Run(56, '\xDC') + std::string(kPanelRight),
      "  \xDB  " + Run(70, '\xC4') + "\xD9 \xDB",
      "  \xDB" + Run(74, '\xDC') + "\xDB",
      "@9",
  };
}

}  // namespace bulletin

// The lines of a text file, split at CR LF; `complete` tells whether the
// last line had its line end.
inline std::vector<std::string> SplitLines(std::string_view bytes, bool* complete = nullptr) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find("\r\n");
    if (end == std::string_view::npos) {
      lines.emplace_back(bytes);
      if (complete != nullptr) *complete = false;
      return lines;
    }
    lines.emplace_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 2);
  }
  if (complete != nullptr) *complete = true;
  return lines;
}

}  // namespace lc::test
