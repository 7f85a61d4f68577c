/*
 * Writes a counted hang-up as one console line of three coloured pieces, adding no blank between
 * them.
 */
#include "scan/hangup_report.h"

#include "console/colours.h"

namespace lc {

void ReportHangup(Console& console, std::string_view user) {
  const Console::ColouredText line[] = {
      {kLightMagenta, "     =[> "}, {kLightCyan, user}, {kLightCyan, "hung up on the system!"}};
  console.WriteLineInColours(line);
}

}  // namespace lc
