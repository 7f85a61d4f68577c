// A counted hang-up's line in the progress panel: "     =[> " in light
// magenta, the name and "hung up on the system!" in light cyan, on the
// panel's blue, with no blank put between the name and "hung up".
#include "scan/hangup_report.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/console_fixture.h"
#include "console/title_screen.h"
#include "support/screen_text.h"

namespace lc::test {
namespace {

constexpr std::uint8_t kMagentaOnBlue = 0x1D;
constexpr std::uint8_t kCyanOnBlue = 0x1B;
constexpr int kPanelWidth = ProgressPanel.right - ProgressPanel.left + 1;

class HangupReportTest : public ::testing::Test, protected ScriptedConsole {
 protected:
  HangupReportTest() {
    terminal.SetHeadless();
    console.StartConsole();
    console.SetWindow(ProgressPanel.left, ProgressPanel.top, ProgressPanel.right,
                      ProgressPanel.bottom);
    console.SetBackground(1);
    console.ClearWindow();
  }

  std::string PanelRow(int row) const {
    return RowText(console.Cells(), ProgressPanel.top + row - 1, ProgressPanel.left,
                   ProgressPanel.right);
  }
  static std::string Padded(std::string text) {
    text.resize(kPanelWidth, ' ');
    return text;
  }
};

// An empty name, one character, and names of 19 and 20 characters (a name
// that fits keeps the blank before " --"; a cut one has none).
TEST_F(HangupReportTest, WritesThePrefixTheNameAndTheSuffixInTheirColours) {
  for (const std::string_view name :
       {std::string_view(""), std::string_view("A"), std::string_view("EIGHTEEN CHARS ABC "),
        std::string_view("TWENTY CHARACTERS AB")}) {
    SCOPED_TRACE(std::string(name));
    const int row = console.Cursor().row - ProgressPanel.top + 1;
    ReportHangup(console, name);
    EXPECT_EQ(PanelRow(row), Padded("     =[> " + std::string(name) + "hung up on the system!"));
    const int left = ProgressPanel.left;
    for (int column = 0; column < 9; ++column) {
      EXPECT_EQ(console.At(left + column, ProgressPanel.top + row - 1).attribute, kMagentaOnBlue);
    }
    const int end = 9 + static_cast<int>(name.size()) + 22;
    for (int column = 9; column < end; ++column) {
      EXPECT_EQ(console.At(left + column, ProgressPanel.top + row - 1).attribute, kCyanOnBlue);
    }
    EXPECT_EQ(
        console.Cursor(),
        (CursorPosition{ProgressPanel.left, static_cast<std::uint8_t>(ProgressPanel.top + row)}));
    EXPECT_EQ(console.TextAttribute(), kCyanOnBlue);
  }
}

// Past the panel's bottom row every report scrolls it up by a row.
TEST_F(HangupReportTest, ScrollsThePanelOnceItIsFull) {
  const int rows = ProgressPanel.bottom - ProgressPanel.top + 1;
  for (int report = 0; report < rows + 2; ++report) {
    ReportHangup(console, std::string(1, static_cast<char>('A' + report)) + " ");
  }
  // Reports A to N; the panel shows D to N and the blank row for the next.
  for (int row = 1; row < rows; ++row) {
    EXPECT_EQ(PanelRow(row), Padded("     =[> " + std::string(1, static_cast<char>('A' + row + 2)) +
                                    " hung up on the system!"))
        << row;
  }
  EXPECT_EQ(PanelRow(rows), Padded(""));
}

}  // namespace
}  // namespace lc::test
