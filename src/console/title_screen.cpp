/*
 * Draws the backdrop first, then narrows the window to the progress panel and clears that alone.
 */
#include "console/title_screen.h"

#include <string>

#include "console/colours.h"

namespace lc {

namespace {

constexpr char kRule = '\xC4';  // ─
// Columns 3 to 78 inclusive: 78 - 3 + 1 = 76.
constexpr std::size_t kRuleLength = 76;

}  // namespace

void ShowTitleScreen(Console& console) {
  console.PutCells(TitleImage().data(), kTitleImageBytes);
  console.SetForeground(kBlue);
  console.MoveCursor(3, 21);
  console.WriteText(std::string(kRuleLength, kRule));
  console.SetWindow(ProgressPanel.left, ProgressPanel.top, ProgressPanel.right,
                    ProgressPanel.bottom);
  console.SetBackground(kBlue);
  console.ClearWindow();
}

}  // namespace lc
