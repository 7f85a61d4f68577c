#include "console/framed_window.h"

namespace lc {

void FramedWindow(Console&, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t,
                  std::uint8_t, std::uint8_t, std::string_view) {}

}  // namespace lc
