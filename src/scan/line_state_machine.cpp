#include "scan/line_state_machine.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "scan/colour_codes.h"

namespace lc {

namespace {

constexpr std::string_view kNewUserLine = " *** NewUser ***";
constexpr std::string_view kHangupLine = "-= Hung Up =-";
constexpr std::string_view kUserMark = "--";
constexpr std::string_view kNameEndMark = " --";
constexpr char kNumberMark = '#';
constexpr std::size_t kNumberCut = 15;

// The user-line step on the stripped line in `text` of `length` bytes. May
// shorten the line (the cut); returns its new length.
std::size_t TakeUserLine(ScanState& state, char* text, std::size_t length) {
  const std::string_view line(text, length);
  const std::size_t mark = line.find(kUserMark);
  if (mark == std::string_view::npos) return length;
  const std::size_t nameStart = mark + kUserMark.size() + 1;
  if (nameStart > length || line[mark + kUserMark.size()] != ' ') return length;

  const std::size_t number = line.find(kNumberMark);
  if (number != std::string_view::npos) {
    const std::size_t cutEnd = std::min(length, number + kNumberCut);
    std::memmove(text + number, text + cutEnd, length - cutEnd);
    length -= cutEnd - number;
  } else {
    // The BBS writes "<call> -- <name> -- Today <n>": cutting at the last
    // " --" keeps a name that itself holds " --" whole.
    const std::size_t nameEnd = line.rfind(kNameEndMark);
    if (nameEnd != std::string_view::npos && nameEnd >= nameStart) length = nameEnd;
  }

  if (nameStart < length) {
    state.currentUser.assign(text + nameStart, std::min(kUserNameLimit, length - nameStart));
  } else {
    state.currentUser.clear();
  }
  state.newUserFlag = false;
  return length;
}

// Steps 3 and 4 on the line after step 2.
bool TakeTests(ScanState& state, std::string_view text) {
  if (text == kNewUserLine) state.newUserFlag = true;

  if (text.size() >= 5 && text[3] == 'o' && text[4] == 'n') {
    state.userOnline = true;
  } else if (text.size() >= 6 && text[4] == 'f' && text[5] == 'f') {
    state.userOnline = false;
    state.newUserFlag = false;
  } else if (text == kHangupLine && state.userOnline && !state.newUserFlag) {
    return true;
  }
  return false;
}

}  // namespace

bool ScanLine(ScanState& state, std::string_view line) {
  line = line.substr(0, std::min(line.size(), kLogLineLimit));
  std::array<char, kLogLineLimit> buffer;

  // Removing colour codes adds no byte. So a line without "-" is neither a
  // user line nor the hang-up line, and of such a line the tests need only
  // the first six characters, unless they begin the new-user line: most log
  // lines are stripped no further than that.
  if (line.find('-') == std::string_view::npos) {
    constexpr std::size_t kTestedPrefix = 6;
    std::size_t length = StripColourCodesInto(line, buffer.data(), kTestedPrefix);
    // The first character alone decides for nearly every line, and reading
    // it alone keeps the test cheap right after the bytes were stored.
    if (length == kTestedPrefix && buffer[0] == kNewUserLine[0] &&
        std::string_view(buffer.data(), length) == kNewUserLine.substr(0, kTestedPrefix)) {
      length = StripColourCodesInto(line, buffer.data());
    }
    return TakeTests(state, std::string_view(buffer.data(), length));
  }

  std::size_t length = StripColourCodesInto(line, buffer.data());
  length = TakeUserLine(state, buffer.data(), length);
  return TakeTests(state, std::string_view(buffer.data(), length));
}

}  // namespace lc
