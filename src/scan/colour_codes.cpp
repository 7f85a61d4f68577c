/*
 * Drops colour codes in one forward pass; the string version strips into a buffer as long as the
 * text, then cuts it to the count returned.
 */
#include "scan/colour_codes.h"

#include <algorithm>

#include "scan/log_bytes.h"

namespace lc {

std::size_t StripColourCodesInto(std::string_view text, char* out, std::size_t limit) {
  std::size_t written = 0;
  // A code character ending the text takes i past size(), which still ends the loop.
  for (std::size_t i = 0; i < text.size() && written < limit; ++i) {
    const char c = text[i];
    if (c == kCaret || c == kControlC) {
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
