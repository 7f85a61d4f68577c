#ifdef LINECUTTER_HAVE_VTERM

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bulletin_fixture.h"
#include "support/vterm_screen.h"
#include "terminal/cp437.h"

namespace lc::test {
namespace {

// What a caller's terminal gets: the glyphs as UTF-8, control bytes (the
// escape, CR, LF) as they are.
std::string ForTerminal(const std::string& cp437) {
  std::string bytes;
  for (const char c : cp437) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x20) {
      bytes += c;
    } else {
      bytes += Cp437ToUtf8(byte);
    }
  }
  return bytes;
}

std::vector<std::string> Lines(const std::string& file) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(file.substr(start, end - start));
  }
  return lines;
}

// A .MSG line as a terminal row of 80 columns.
std::string AsRow(const std::string& line) {
  std::string row = ForTerminal(line);
  for (std::size_t column = line.size(); column < 80; ++column) row += ' ';
  return row;
}

// The .ANS draws an entry one column further right than the .MSG line and
// without the blank before the panel's right edge.
std::string ShiftedEntry(const std::string& msgLine) {
  const std::size_t rightPart = 11;  // " █      │ █"
  return msgLine.substr(0, 12) + " " + msgLine.substr(12, msgLine.size() - 12 - rightPart) +
         msgLine.substr(msgLine.size() - rightPart + 1);
}

constexpr int kAny = -1;

struct Colours {
  int foreground;  // or kAny
  int background;
};

class BulletinVtermTest : public BulletinFixture {
 public:
  // Draws the .ANS written for `tally` on a terminal tall enough not to scroll.
  void Draw(const std::string& tally) {
    WriteTally(tally);
    ASSERT_EQ(RunWriter(), std::nullopt);
    msg = Lines(Msg());
    screen = std::make_unique<VtermScreen>(static_cast<int>(msg.size()) + 1, 80);
    screen->Feed(ForTerminal(Ans()));
  }

  // The colours of cells `first` to `last` of `row`; brightness (bold) is
  // not part of what the emulator reports, so colours are compared as 0-7.
  void ExpectColours(int row, int first, int last, Colours colours, bool glyphsOnly = false) const {
    for (int column = first; column <= last; ++column) {
      const VtermCell cell = screen->At(column, row);
      if (glyphsOnly && cell.glyph == " ") continue;
      if (colours.foreground != kAny) {
        EXPECT_EQ(cell.foreground & 7, colours.foreground) << "row " << row << " column " << column;
      }
      EXPECT_EQ(cell.background & 7, colours.background) << "row " << row << " column " << column;
    }
  }

  std::vector<std::string> msg;
  std::unique_ptr<VtermScreen> screen;
};

TEST_F(BulletinVtermTest, AnsShowsTheMsgPictureRowForRow) {
  const std::vector<std::string> tallies{
      "",
      "Ann\r\n2\r\n",
      "Thirty Characters Name Exactly\r\n1\r\nThirty-one Characters Long Nam \r\n11\r\n"
      "\r\n1\r\nThirty-two Characters Long Name \r\n1\r\nBob\r\n\r\nCid\r\n01\r\nDee\r\n",
  };
  for (const std::string& tally : tallies) {
    SCOPED_TRACE(tally);
    Draw(tally);
    if (HasFatalFailure()) return;
    const std::size_t entries = msg.size() - 19;
    EXPECT_EQ(screen->RowText(1), std::string(80, ' ')) << "the screen is cleared after \"@!\"";
    for (std::size_t i = 1; i < msg.size(); ++i) {
      const bool entryRow = i >= 14 && i < 14 + entries;
      const std::string expected = AsRow(entryRow ? ShiftedEntry(msg[i]) : msg[i]);
      EXPECT_EQ(screen->RowText(static_cast<int>(i) + 1), expected) << "row " << i + 1;
    }
    EXPECT_EQ(screen->Cursor(), (CursorPosition{1, static_cast<std::uint8_t>(msg.size() + 1)}));
  }
}

TEST_F(BulletinVtermTest, AnsColoursTheFrameThePanelAndTheText) {
  constexpr int kBlack = 0, kBlue = 1, kCyan = 3, kMagenta = 5, kWhite = 7;
  Draw("Ann\r\n2\r\n");
  ASSERT_FALSE(HasFatalFailure());

  // The logo in blue on a white field from column 21 to 59; the notice white on blue.
  for (int row = 3; row <= 5; ++row) {
    ExpectColours(row, 21, 59, {kAny, kWhite});
    ExpectColours(row, 26, 59, {kBlue, kWhite}, true);
  }
  ExpectColours(8, 21, 59, {kWhite, kBlue});

  // The outer frame (bright) white on white, its right and bottom edges (bright) black.
  for (int row = 10; row <= 19; ++row) {
    ExpectColours(row, 3, 3, {kWhite, kWhite});
    ExpectColours(row, 78, 78, {kBlack, kWhite});
  }
  ExpectColours(10, 4, 77, {kWhite, kWhite});
  ExpectColours(18, 6, 76, {kBlack, kWhite});
  ExpectColours(19, 4, 77, {kBlack, kWhite});

  // The panel black, its top and left edges (bright) black, its bottom and
  // right edges (bright) white.
  ExpectColours(12, 13, 68, {kBlack, kBlack});
  ExpectColours(17, 13, 68, {kWhite, kBlack});
  for (int row = 12; row <= 17; ++row) {
    ExpectColours(row, 12, 12, {kBlack, kBlack});
    ExpectColours(row, 13, 68, {kAny, kBlack});
    ExpectColours(row, 69, 69, {kWhite, kBlack});
  }

  // The title cyan; the entry magenta with its count (bright) white.
  ExpectColours(13, 14, 60, {kCyan, kBlack});
  // "Ann" and its blank, "hung up on BBS ", the count, the suffix.
  ExpectColours(15, 15, 33, {kMagenta, kBlack});
  ExpectColours(15, 34, 34, {kWhite, kBlack});
  ExpectColours(15, 35, 42, {kMagenta, kBlack});
  EXPECT_EQ(screen->At(34, 15).glyph, "2");
}

}  // namespace
}  // namespace lc::test

#endif  // LINECUTTER_HAVE_VTERM
