#pragma once

#include <string>
#include <string_view>

namespace lc {

// The names of the files a run reads and writes besides the bulletin.
inline constexpr std::string_view kSettingsFileName = "LCUT.CFG";
inline constexpr std::string_view kTallyFileName = "LCUT.DAT";
inline constexpr std::string_view kBbsConfigFileName = "RENEGADE.DAT";

// "SYSOP.LOG" for log 0, "SYSOP" + index + ".LOG" for the older ones.
inline std::string LogFileName(int index) {
  if (index == 0) return "SYSOP.LOG";
  return "SYSOP" + std::to_string(index) + ".LOG";
}

}  // namespace lc
