#include "scan/colour_codes.h"

namespace lc {

namespace {

constexpr char kControlC = '\x03';
constexpr char kCaret = '^';

bool IsCodeCharacter(char c) {
  return c == kCaret || c == kControlC;
}

}  // namespace

std::size_t StripColourCodesInto(std::string_view text, char* out, std::size_t limit) {
  std::size_t written = 0;
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size && written < limit; ++i) {
    const char c = text[i];
    if (IsCodeCharacter(c)) {
      ++i;  // the code's second character goes with it, whatever it is
      continue;
    }
    out[written++] = c;
  }
  return written;
}

std::string StripColourCodes(std::string_view text) {
  std::string result(text.size(), '\0');
  result.resize(StripColourCodesInto(text, result.data()));
  return result;
}

}  // namespace lc
