#pragma once

#include <cstdint>

namespace lc {

// The sixteen text colours of the PC screen by their numbers. A foreground
// of 16 or more is that colour minus 16, blinking.
inline constexpr std::uint8_t kBlack = 0;
inline constexpr std::uint8_t kBlue = 1;
inline constexpr std::uint8_t kLightGrey = 7;
inline constexpr std::uint8_t kLightBlue = 9;
inline constexpr std::uint8_t kLightGreen = 10;
inline constexpr std::uint8_t kLightRed = 12;
inline constexpr std::uint8_t kYellow = 14;
inline constexpr std::uint8_t kWhite = 15;
inline constexpr std::uint8_t kBlink = 16;

}  // namespace lc
