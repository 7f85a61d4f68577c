#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace lc {

// The bulletin banner's own texts, in code page 437. Each logo row is exactly
// kLogoColumns wide and the notice exactly kNoticeColumns, blank-filled, so
// that the frames around them keep their places.
inline constexpr std::size_t kLogoColumns = 34;
inline constexpr std::size_t kNoticeColumns = 39;

// "LINECUTTER" in double-stroke box glyphs:
//   ╥  ╥ ╓─╖ ╓─ ╓─ ╥ ╥ ─╥─ ─╥─ ╓─ ╓─╖
//   ║  ║ ║ ║ ╟─ ║  ║ ║  ║   ║  ╟─ ╟╥╜
//   ╙─ ╨ ╨ ╨ ╙─ ╙─ ╙─╜  ╨   ╨  ╙─ ╨╙─
inline constexpr std::array<std::string_view, 3> kLogoRows{
    "\xD2  \xD2 \xD6\xC4\xB7 \xD6\xC4 \xD6\xC4 \xD2 \xD2 \xC4\xD2\xC4 \xC4\xD2\xC4 \xD6\xC4 "
    "\xD6\xC4\xB7 ",
    "\xBA  \xBA \xBA \xBA \xC7\xC4 \xBA  \xBA \xBA  \xBA   \xBA  \xC7\xC4 \xC7\xD2\xBD ",
    "\xD3\xC4 \xD0 \xD0 \xD0 \xD3\xC4 \xD3\xC4 \xD3\xC4\xBD  \xD0   \xD0  \xD3\xC4 \xD0\xD3\xC4 ",
};

// Aligned with "Version" in the row above it.
inline constexpr std::string_view kNoticeText = "  Freeware from the Linecutter project ";

static_assert(kLogoRows[0].size() == kLogoColumns && kLogoRows[1].size() == kLogoColumns &&
              kLogoRows[2].size() == kLogoColumns);
static_assert(kNoticeText.size() == kNoticeColumns);

}  // namespace lc
