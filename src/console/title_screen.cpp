#include "console/title_screen.h"

namespace lc {

const std::array<std::uint8_t, kTitleImageBytes>& TitleImage() {
  static constexpr std::array<std::uint8_t, kTitleImageBytes> kImage{};
  return kImage;
}

void ShowTitleScreen(Console&) {}

}  // namespace lc
