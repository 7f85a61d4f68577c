#include "console/framed_window.h"

#include <algorithm>
#include <string>

namespace lc {

namespace {

constexpr char kShade = '\xB2';  // ▓
constexpr std::uint8_t kShadeAttribute = 0x08;
constexpr std::uint8_t kShadowColour = kDarkGrey;
constexpr char kTopLeft = '\xC9';      // ╔
constexpr char kTopRight = '\xBB';     // ╗
constexpr char kBottomLeft = '\xC8';   // ╚
constexpr char kBottomRight = '\xBC';  // ╝
constexpr char kHorizontal = '\xCD';   // ═
constexpr char kVertical = '\xBA';     // ║

// The top edge, exactly `width` characters with "╗" last. When width minus
// the title's length is even, the edge as composed would be one character
// too long: the character right after the left-hand run of "═" gives way,
// which is the first of the three spaces before a title (so the title stands
// centred between two spaces each side) or one "═" of an empty title's edge.
// A title longer than the frame allows is cut to fit.
std::string TopEdge(int width, std::string_view title) {
  title = title.substr(0, static_cast<std::size_t>(std::max(width - 6, 0)));
  const int length = static_cast<int>(title.size());
  const int run = std::max((width - length) / 2 - 3, 0);
  std::string edge(1, kTopLeft);
  edge.append(run, kHorizontal);
  if (title.empty()) {
    edge.append(5, kHorizontal);
  } else {
    edge.append("   ");
    edge.append(title);
    edge.append("  ");
  }
  edge.append(run, kHorizontal);
  edge.push_back(kTopRight);
  if ((width - length) % 2 == 0) edge.erase(1 + run, 1);
  if (static_cast<int>(edge.size()) > width) {
    edge.resize(static_cast<std::size_t>(std::max(width - 1, 0)));
    if (width >= 1) edge.push_back(kTopRight);
  }
  return edge;
}

}  // namespace

void FramedWindow(Console& console, std::uint8_t shadowStyle, ScreenRect box, ColourPair colours,
                  std::string_view title) {
  const auto [left, top, right, bottom] = box;
  // Computed in 8 bits on purpose: a left edge below 3 wraps to a rectangle
  // that SetWindow refuses.
  console.SetWindow(static_cast<std::uint8_t>(left - 2), static_cast<std::uint8_t>(top + 1),
                    static_cast<std::uint8_t>(right - 2), static_cast<std::uint8_t>(bottom + 1));
  if (shadowStyle == 1) {
    console.FillWindow(kShade, kShadeAttribute);
  } else {
    console.SetForeground(kShadowColour);
    console.SetBackground(kBlack);
    console.ClearWindow();
  }

  console.SetWindow(left, top, right, bottom);
  console.SetBackground(colours.background);
  console.SetForeground(colours.foreground);
  console.ClearWindow();

  const int width = right - left;
  const int lastRow = bottom - top + 1;
  console.MoveCursor(1, 1);
  console.WriteText(TopEdge(width, title));

  for (int row = 2; row < lastRow; ++row) {
    console.MoveCursor(1, static_cast<std::uint8_t>(row));
    console.WriteText(kVertical);
    console.MoveCursor(static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(row));
    console.WriteText(kVertical);
  }

  console.MoveCursor(1, static_cast<std::uint8_t>(lastRow));
  std::string edge(1, kBottomLeft);
  edge.append(static_cast<std::size_t>(std::max(width - 2, 0)), kHorizontal);
  edge.push_back(kBottomRight);
  console.WriteText(edge);

  console.MoveCursor(2, 2);
}

}  // namespace lc
