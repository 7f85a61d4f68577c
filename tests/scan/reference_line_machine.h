#pragma once

// A plain, slow restatement of the log scan's line rules, one step after the
// other on a fresh string, for checking the fast ScanLine against it.

#include <cstddef>
#include <string>
#include <string_view>

namespace lc::test {

struct ReferenceScanState {
  bool userOnline = false;
  bool newUserFlag = false;
  std::string currentUser;
};

// Drops each "^" or 0x03 together with the character after it.
inline std::string ReferenceStrip(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '^' || text[i] == '\x03') {
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

// Returns true for a hang-up that counts.
inline bool ReferenceScanLine(ReferenceScanState& state, std::string_view raw) {
  std::string line = ReferenceStrip(raw.substr(0, 255));

  const std::size_t mark = line.find("--");
  if (mark != std::string::npos && mark + 2 < line.size() && line[mark + 2] == ' ') {
    const std::size_t nameStart = mark + 3;
    const std::size_t number = line.find('#');
    if (number != std::string::npos) {
      line.erase(number, 15);
    } else {
      const std::size_t nameEnd = line.rfind(" --");
      if (nameEnd != std::string::npos && nameEnd >= nameStart) line.erase(nameEnd + 1);
    }
    state.currentUser = nameStart < line.size() ? line.substr(nameStart, 20) : std::string();
    state.newUserFlag = false;
  }

  if (line == " *** NewUser ***") state.newUserFlag = true;

  if (line.size() >= 5 && line[3] == 'o' && line[4] == 'n') {
    state.userOnline = true;
  } else if (line.size() >= 6 && line[4] == 'f' && line[5] == 'f') {
    state.userOnline = false;
    state.newUserFlag = false;
  } else if (line == "-= Hung Up =-" && state.userOnline && !state.newUserFlag) {
    return true;
  }
  return false;
}

}  // namespace lc::test
